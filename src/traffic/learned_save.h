#pragma once
// Saving the learned park file of the park airport when it is left.
// (First version: the learned file is not written yet; the save only logs.)

namespace zeb {

// Writes the park airport's stands and settings into its learned file.
void lf_saveLearnedAirportFile();

}  // namespace zeb
