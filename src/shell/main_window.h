#pragma once
// The program's one top-level window: a status board and control panel of 880 x 516 pixels.
//
// The status values it shows, and how other threads write them, are in base/window_status.h.
#include <string>

#include "base/window_status.h"
#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

namespace zeb {

// The window is 880 x 516 pixels with its caption; its client area holds the five regions.
inline constexpr int windowWidth = 880;
inline constexpr int windowHeight = 516;
inline constexpr int clientWidth = 880;
inline constexpr int clientHeight = 476;

// Creates and shows the main window at the saved MAIN_WINDOW_X, MAIN_WINDOW_Y (a saved value at
// a limit is reset to its default and saved) with the window procedure installed; title is the
// caption. False when the window object never became ready or the window cannot be made.
// GUI thread, once.
bool initInstance(const std::u16string& title);

// The whole painting of the window (the window procedure's paint handler). GUI thread.
void gf_paintWindow(ui::Canvas& canvas);

// Recounts the aircraft shown in the window and repaints what changed: the live aircraft in the
// simulator that are not parked (status band), the parked live and static aircraft (park band).
// Once a second on the main loop thread, which owns the lists it counts.
void gf_refreshCounters();

// Saves the window's position when the program quits: the left and top edges of rect, clamped
// to the limits; an edge at a limit (a window minimised or moved off every screen) keeps the
// previously saved value.
void gf_saveWindowPosition(const ui::Rect& rect);

}  // namespace zeb
