#pragma once
// The main window's controls: one child control per window-bound setting and the three push
// buttons, created when the window is, and what a click on each of them does. A click saves
// the setting at once and then, depending on the setting, shows a hint, enables or disables
// other controls, hands work to the main loop through an atomic request, or requests a restart.
// Everything runs on the GUI thread, which never waits for another thread.
#include <cstdint>

#include "platform/ui/window.h"

namespace zeb {

// Creates every control in the table's order (check boxes marked from their values, edit fields
// and buttons disabled until the start-up enables them), then repaints the settings area.
void lf_createControls(ui::Window& window);

// A click on a check box or button; false when the id is none of them. The settings area is
// repainted in every case.
bool lf_HandleWMCOMMAND(ui::Window& window, std::uint16_t id);

// The follow-up of a change to the static parking's settings: with a park airport loaded, its
// learned file is marked for saving and the main loop renews the parking at its next 15-second
// step ("... will respond in n seconds ...").
void lf_parkingChanged();

}  // namespace zeb
