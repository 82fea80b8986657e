#pragma once
// The program's exception types and the one routine through which the bodies of the long-running
// threads turn any exception into what the user sees.
#include <stdexcept>
#include <string>
#include <string_view>

namespace zeb {

// An error the user must act on (a wrong setting, a missing folder, an unreadable file).
// what() is "<code>: <message>", or the message alone for code 99. The code is not kept.
class UserErrorException : public std::runtime_error {
  public:
    UserErrorException(int code, const std::string& message);
};

// An internal or system failure. what() is "sys error <code>: <message>".
class SysErrorException : public std::runtime_error {
  public:
    SysErrorException(int code, const std::string& message);
};

// Must be called from inside a catch handler: rethrows the exception in flight and reports it.
//  - UserErrorException: shown on the error line; nothing else.
//  - fmt::format_error: "std::format error: <text>" on the error line; nothing else.
//  - any other std::exception: "<functionName>: <text>" on the error line, then an exit with
//    SYSTEM ERROR.
//  - anything else: "Unknown exception" on the error line.
// Never lets an exception escape.
void gf_reportException(std::string_view functionName) noexcept;

}  // namespace zeb
