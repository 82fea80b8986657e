#pragma once
// The start-up's update checks against the download server: the program's own version (a newer
// one is downloaded as an installer for the user to run) and the version of the airport data
// package (a newer one is unpacked into airports/my_parvolan).
namespace zeb {

// Compares the program's version with the server's "release/version.json". When the server's
// is newer and its installer could be unpacked into install_new_version.exe, throws
// UserErrorException 99 telling the user to run it; when that failed, says so on the message
// line and returns, and the start-up goes on with the running version.
void gf_checkProgramVersion();

// Installs the data package when the server's version is newer than MYPARVOLAN24_VERSION or
// the package folder is missing. True when the package was downloaded and every file of it
// unpacked (MYPARVOLAN24_VERSION is then the server's version).
bool gf_updateMyParvolan();

}  // namespace zeb
