#pragma once

namespace zeb {

// The name of the single-instance lock.
inline constexpr char instanceLockName[] = "Local\\$Dorvantine$";

// The program's entry: takes the single-instance lock (a second instance returns -1 at once),
// opens Log.txt and runs the application. Its own failures (Log.txt cannot be written, the
// settings folder cannot be made) print one line to stderr and return 1. No command line is
// read.
int gf_programMain(int argc, char** argv);

// Creates the main window, makes the settings folder when it is missing, posts the start-up
// message and runs the message loop; returns the loop's exit code (systemErrorExitCode when the
// run ended in a system error, else 0), or 0 when the window cannot be created. Raises
// std::filesystem::filesystem_error when the settings folder cannot be made.
int gf_runApplication();

}  // namespace zeb
