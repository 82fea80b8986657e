/*
 * Builds the texts of the program's two exception types and turns an exception in flight into a
 * message for the user. User errors and format errors are only shown, while other standard
 * exceptions also request a program exit.
 */
#include "base/errors.h"

#include <new>

#include <fmt/format.h>

#include "base/exit_restart.h"
#include "base/message_line.h"

namespace zeb {

namespace {
std::string lf_userErrorText(int code, const std::string& message) {
    if (code == 99)
        return message;
    return fmt::format("{}: {}", code, message);
}

// The message goes out before the exit is requested, and the exit gets a delay of 0.
void lf_reportSystemError(std::string_view functionName, const char* what) {
    gf_showError(fmt::format("{}: {}", functionName, what));
    gf_requestExit(ExitReason::SystemError, 0);
}
}  // namespace

UserErrorException::UserErrorException(int code, const std::string& message)
    : std::runtime_error(lf_userErrorText(code, message)) {}

SysErrorException::SysErrorException(int code, const std::string& message)
    : std::runtime_error(fmt::format("sys error {}: {}", code, message)) {}

void gf_reportException(std::string_view functionName) noexcept {
    try {
        try {
            // Rethrows the exception being handled so the clauses below can sort it by type.
            // Outside a catch handler this would call std::terminate.
            throw;
        } catch (const UserErrorException& e) {
            gf_showError(e.what());
        } catch (const fmt::format_error& e) {
            // fmt::format_error derives from std::runtime_error, as UserErrorException does, so
            // both clauses must stay above that one or they would cause an exit.
            gf_showError(std::string("std::format error: ") + e.what());
        } catch (const std::bad_alloc& e) {
            lf_reportSystemError(functionName, e.what());
        } catch (const std::out_of_range& e) {
            lf_reportSystemError(functionName, e.what());
        } catch (const std::runtime_error& e) {
            lf_reportSystemError(functionName, e.what());
        } catch (const std::exception& e) {
            lf_reportSystemError(functionName, e.what());
        } catch (...) {
            gf_showError("Unknown exception");
        }
    } catch (...) {
        // Reporting itself failed (for example out of memory while building the text): there is
        // nothing left to show it with.
    }
}

}  // namespace zeb
