#pragma once
// The main window's procedure: what the window does with painting, its close button, clicks
// on its controls and the program's own messages.
#include "platform/ui/window.h"

namespace zeb {

// Posted by the entry (and by a restart) once the window exists: begin the start-up.
inline constexpr unsigned startUpMessage = ui::appMessageBase + 1;
// Posted by the exit sequence when the program ends: save the window position and end the
// message loop with 0 (the entry then ends the process).
inline constexpr unsigned quitMessage = ui::appMessageBase + 2;

// Installs the window procedure's handlers on the main window. GUI thread, before the loop.
void gf_installWindowProcedure(ui::Window& window);

}  // namespace zeb
