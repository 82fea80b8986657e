#pragma once
// The window's message line and error line, as other threads reach them.
#include <string_view>

namespace zeb {

// Shows a text on the message line, and logs it when log is set and the text is not empty.
// Ignored (neither shown nor logged) while an error is shown. An empty text clears the line.
void gf_showMessage(std::string_view text, bool log);
// Shows a text on the error line (clearing the message line) and logs "Error <text>".
void gf_showError(std::string_view text);
// gf_showMessage with an empty text.
void gf_clearMessage();
// Clears the error line; messages are shown again.
void gf_clearError();

}  // namespace zeb
