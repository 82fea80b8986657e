#pragma once
// Log.txt: the program's one diagnostic record. One line per event, written by every thread under
// logMutex and flushed at once; the two previous runs stay in Log0.txt and Log00.txt.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/os/text_mode.h"

namespace zeb {

// The stream of Log.txt: closed until gf_openLog, closed again by gf_closeLog at the end of the
// run. Code that writes a line itself must hold logMutex, test is_open() under it, write the line
// (line ends inside it as os::toTextMode gives them) with logLineEnd and flush; gf_log does all
// of that.
extern std::ofstream& logStream;
// Taken around every write to logStream. Always the innermost lock: never take another mutex
// while holding it.
extern std::mutex logMutex;

// Log.txt is written in text mode, as the program's other text files: every line end is CR LF.
inline constexpr std::string_view logLineEnd = os::textLineEnd;

// Keeps two previous generations of a file: X0.ext := X.ext's old X0.ext copied to X00.ext, then
// X.ext copied to X0.ext. A name without an extension dot is left alone. Copy failures raise
// std::filesystem::filesystem_error.
void gf_backupFile(const std::filesystem::path& path);

// Rotates Log.txt in the working directory, opens it anew and writes the header line
// "<utc time> (utc) Dorvantine version <version> for MSFS 2020/2024". Raises
// SysErrorException 40 when the file cannot be opened, and the copy's error when the rotation
// fails.
void gf_openLog();

// Closes Log.txt under logMutex; later writers write nothing. Called at the very end of the run.
void gf_closeLog();

// True while Log.txt is open.
bool gf_logIsOpen();

// Line writers: one line each, flushed; nothing while Log.txt is not open. Line ends inside the
// text are written as CR LF too. Once a line cannot be written to the open file (a full disk),
// that line and every later one go to stderr instead, after a line that says so.
void gf_log(std::string_view text);
void gf_logLine(const std::string& text);
void gf_logHighlighted(std::string_view text);  // "===> " before the text
void gf_logIndented(std::string_view text);     // ten blanks before the text

// A line of stars framing a block in the log, optionally with a title in its middle:
// width + extra stars (rounded up to even), the title set in with a blank each side.
// A title too long for the stars is returned alone. Writes nothing itself.
std::string gf_bannerLine(std::int64_t width, std::int64_t extra, bool leadingNewline, bool trailingNewline,
                          const std::string& title);

}  // namespace zeb
