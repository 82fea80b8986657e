#pragma once
// The message line and the error line at the bottom of the main window.
//
// One strip shows either the current message (lime strip) or, while one is set, the current
// error (red strip). An error hides every later message until gf_clearError: messages that
// arrive meanwhile are neither shown nor logged. A message clears itself 25 simulator seconds
// after it was shown (gf_tickMessageClock, once per second from the main loop).
//
// Every function here may be called from any thread: the texts are stored under the main
// window's messageMutex and the strip is invalidated; only the GUI thread draws.
#include <string_view>

namespace zeb {

// Shows text on the message line; logs it as a plain line when log is set and text is not
// empty. Does nothing at all while an error is shown.
void gf_showMessage(std::string_view text, bool log);

// Empties the message line (unless an error is shown).
void gf_clearMessage();

// Empties the message, shows text on the error line and logs "Error {}" with it.
void gf_showError(std::string_view text);

// Ends the error: the strip turns lime again and later messages show.
void gf_clearError();

// The message line's seconds clock, run once per simulator second by the main loop: counts the
// second, then clears a message shown 25 or more seconds ago.
void gf_tickMessageClock();

// A restart: both texts emptied, the seconds clock and the shown mark set to 0.
void gf_resetMessageLine();

}  // namespace zeb
