/*
 * Checks how the data folders follow from environment variables, and how text is converted between
 * LF and CR LF line ends.
 */
#include "platform/os/user_folders.h"

#include <cstdlib>

#include "platform/os/text_mode.h"
#include "support/test_folder.h"

namespace {
// Null removes the variable while "" sets it to empty; the cases need both, since an empty value
// must count like a missing one.
void lf_set(const char* name, const char* value) {
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}
}  // namespace

using UserFoldersTest = dvtn_test::FolderTest;

TEST_F(UserFoldersTest, EnvironmentFirstThenTheXdgDataFolder) {
    struct Case {
        const char *appData, *localAppData, *xdg, *home;
        std::filesystem::path roaming, local;
    };
    // In the fourth case the empty XDG value falls through to /h/.local/share for roaming, while
    // local keeps its own /l.
    const Case cases[] = {
        {"/r", "/l", "/x", "/h", "/r", "/l"},
        {nullptr, nullptr, "/x", "/h", "/x", "/x"},
        {"", "", nullptr, "/h", "/h/.local/share", "/h/.local/share"},
        {nullptr, "/l", "", "/h", "/h/.local/share", "/l"},
        {nullptr, nullptr, nullptr, nullptr, "", ""},
    };
    const char* savedHome = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards the pointer only
    // tells whether HOME was set.
    const std::string home = savedHome ? savedHome : "";
    for (const auto& c : cases) {
        lf_set("APPDATA", c.appData);
        lf_set("LOCALAPPDATA", c.localAppData);
        lf_set("XDG_DATA_HOME", c.xdg);
        lf_set("HOME", c.home);
        EXPECT_EQ(zeb::os::roamingDataFolder(), c.roaming);
        EXPECT_EQ(zeb::os::localDataFolder(), c.local);
    }
    lf_set("HOME", savedHome ? home.c_str() : nullptr);
}

TEST(TextModeTest, WritersUseCrLfAndReadersDropTheCrOfCrLf) {
    EXPECT_EQ(zeb::os::toTextMode("a\nb\r\nc\n\n"), "a\r\nb\r\nc\r\n\r\n");
    EXPECT_EQ(zeb::os::toTextMode("\n"), "\r\n");
    std::istringstream in("a\r\nb\rc\n\r\n d\r");
    std::vector<std::string> lines;
    std::string line;
    while (zeb::os::getTextLine(in, line))
        lines.push_back(line);
    // The CR inside "b\rc" stays, and so does the last one, as no LF follows it.
    const std::vector<std::string> expected = {"a", "b\rc", "", " d\r"};
    EXPECT_EQ(lines, expected);
}
