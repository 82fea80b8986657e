#pragma once
// Saving what was learned at the park airport when it is left: its learned file, a park file in
// the learned form that holds only what the airport's own file does not (learned options,
// hand-made stands, changed radii and cargo marks, the per-airport settings). Main loop thread.

namespace zeb {

// Writes the park airport's learned file where the park file reader looked for it
// (apfLearnedPath), making its folder when missing, and shows "... saved with N updates" or
// "... did not succeed" (also when the reader refused the path). learnedUpdates and
// apfSettingsChanged are cleared either way. A folder that cannot be made throws the file-system
// error.
void lf_saveLearnedAirportFile();

}  // namespace zeb
