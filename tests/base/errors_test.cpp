/*
 * Checks the texts of the two exception types and what gf_reportException does with an exception
 * caught at the end of a thread. Each test throws through lf_report and then looks at the log, the
 * exit flag and the exit reason. System errors and other standard exceptions ask the program to
 * exit; user, format and unknown errors are only shown.
 */
#include "base/errors.h"

#include <new>
#include <vector>

#include <fmt/format.h>

#include "base/exit_restart.h"
#include "base/log.h"
#include "base/message_line.h"
#include "support/logged_folder_test.h"

// The code is put before the text, except that user error 99 shows the text alone.
TEST(ErrorTypesTest, TextsCarryTheCode) {
    EXPECT_STREQ(zeb::UserErrorException(99, "plain").what(), "plain");
    EXPECT_STREQ(zeb::UserErrorException(41, "abc").what(), "41: abc");
    EXPECT_STREQ(zeb::SysErrorException(23, "x").what(), "sys error 23: x");
}

namespace {
// Reports the exception that throwIt raises, as a thread body's catch-all does.
template <typename F>
void lf_report(F throwIt, std::string_view name = "mainLoop") {
    // gf_reportException gets only the name and finds the exception itself, so it has to be called
    // inside the catch block, while the exception is still current.
    try {
        throwIt();
    } catch (...) {
        zeb::gf_reportException(name);
    }
}

}  // namespace

class ReportExceptionTest : public dvtn_test::LoggedFolderTest {};

TEST_F(ReportExceptionTest, SystemErrorIsShownWithTheNameAndRequestsSystemErrorExit) {
    lf_report([] { throw zeb::SysErrorException(23, "x"); });
    EXPECT_TRUE(zeb::exitingFlag.load());
    EXPECT_EQ(zeb::exitReason.load(), zeb::ExitReason::SystemError);
    const std::vector<std::string> expected = {"Error mainLoop: sys error 23: x", "Exiting: SYSTEM ERROR"};
    EXPECT_EQ(logLines(), expected);
}

TEST_F(ReportExceptionTest, OtherStandardExceptionsAlsoRequestSystemError) {
    struct Case {
        void (*throwIt)();
        std::string text;
    };
    const std::vector<Case> cases = {
        {[] { throw std::bad_alloc(); }, "FinalExit: std::bad_alloc"},
        {[] { throw std::out_of_range("oor"); }, "FinalExit: oor"},
        {[] { throw std::logic_error("logic"); }, "FinalExit: logic"},
    };
    for (const auto& c : cases) {
        // Both are reset so that each case proves its own exit request and starts with no error
        // shown.
        zeb::exitingFlag = false;
        zeb::gf_clearError();
        lf_report(c.throwIt, "FinalExit");
        EXPECT_TRUE(zeb::exitingFlag.load()) << c.text;
    }
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines[2 * i], "Error " + cases[i].text);
}

// The thread's name is left out of these lines, unlike for system errors. No error is cleared in
// between, so a new error is logged even while another is shown.
TEST_F(ReportExceptionTest, UserFormatAndUnknownErrorsAreShownWithoutExit) {
    lf_report([] { throw zeb::UserErrorException(41, "abc"); });
    lf_report([] { throw fmt::format_error("bad format text"); });
    lf_report([] { throw 7; });
    EXPECT_FALSE(zeb::exitingFlag.load());
    EXPECT_EQ(zeb::exitReason.load(), zeb::ExitReason::NotYetSet);
    const std::vector<std::string> expected = {"Error 41: abc", "Error std::format error: bad format text",
                                               "Error Unknown exception"};
    EXPECT_EQ(logLines(), expected);
}
