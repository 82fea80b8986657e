#include "base/log.h"

#include <cstdio>
#include <ctime>

#include <fmt/format.h>

#include "base/errors.h"
#include "base/util/clocks.h"
#include "base/util/version.h"

namespace fs = std::filesystem;

namespace zeb {

namespace {

// Built on first use, so that a line logged from any static initialiser finds the stream.
std::ofstream& lf_stream() {
    static std::ofstream stream;
    return stream;
}

constexpr std::string_view highlightPrefix = "===> ";
constexpr std::string_view indentPrefix = "          ";

// Set (under logMutex) once a line could not be written to Log.txt, a full disk for one: from
// then on the lines go to stderr, so that what the program says, its errors first, still
// reaches someone. Cleared when Log.txt is opened.
bool linesOnStderr = false;

void lf_writeToStderr(std::string_view prefix, std::string_view text) {
    // An empty view may hold no pointer at all: nothing is handed to fwrite for it.
    for (std::string_view part : {prefix, text}) {
        if (!part.empty())
            std::fwrite(part.data(), 1, part.size(), stderr);
    }
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// One line to the open Log.txt, flushed; to stderr when the file cannot take it. Under logMutex.
void lf_putLine(std::ofstream& out, std::string_view prefix, std::string_view text) {
    if (!linesOnStderr) {
        out << prefix;
        if (text.find('\n') == std::string_view::npos)
            out << text;
        else
            out << os::toTextMode(text);
        out << logLineEnd;
        out.flush();
        if (out)
            return;
        linesOnStderr = true;
        lf_writeToStderr({}, "Log.txt cannot be written, its lines follow here:");
    }
    lf_writeToStderr(prefix, text);
}

void lf_writeLine(std::string_view prefix, std::string_view text) {
    std::lock_guard lock(logMutex);
    std::ofstream& out = lf_stream();
    // Tested under the mutex, so that a close on another thread cannot come between the test and
    // the write.
    if (!out.is_open())
        return;
    lf_putLine(out, prefix, text);
}

}  // namespace

std::ofstream& logStream = lf_stream();
std::mutex logMutex;

void gf_backupFile(const fs::path& path) {
    // The generation number goes before the extension of the file name itself; a dot in a
    // folder name does not count.
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return;
    const fs::path name1 = path.parent_path() / (name.substr(0, dot) + "0" + name.substr(dot));
    const fs::path name2 = path.parent_path() / (name.substr(0, dot) + "00" + name.substr(dot));
    if (fs::exists(name1))
        fs::copy_file(name1, name2, fs::copy_options::overwrite_existing);
    if (fs::exists(path))
        fs::copy_file(path, name1, fs::copy_options::overwrite_existing);
}

void gf_openLog() {
    const fs::path logFile = "Log.txt";
    gf_backupFile(logFile);
    const std::string header = fmt::format("{} (utc) {} version {} for {}", gf_utcTimeText(std::time(nullptr)),
                                           programName, programVersion().text(), "MSFS 2020/2024");
    std::lock_guard lock(logMutex);
    std::ofstream& out = lf_stream();
    if (out.is_open())
        out.close();
    out.clear();
    out.open(logFile, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open())
        throw SysErrorException(40, "Failed to write file " + logFile.string());
    linesOnStderr = false;
    lf_putLine(out, {}, header);
}

void gf_closeLog() {
    std::lock_guard lock(logMutex);
    std::ofstream& out = lf_stream();
    if (out.is_open())
        out.close();
}

bool gf_logIsOpen() {
    std::lock_guard lock(logMutex);
    return lf_stream().is_open();
}

void gf_log(std::string_view text) {
    lf_writeLine({}, text);
}
void gf_logLine(const std::string& text) {
    lf_writeLine({}, text);
}
void gf_logHighlighted(std::string_view text) {
    lf_writeLine(highlightPrefix, text);
}
void gf_logIndented(std::string_view text) {
    lf_writeLine(indentPrefix, text);
}

std::string gf_bannerLine(std::int64_t width, std::int64_t extra, bool leadingNewline, bool trailingNewline,
                          const std::string& title) {
    std::int64_t n = width + extra;
    if (n % 2 != 0)
        ++n;
    std::string result = leadingNewline ? "\n" : "";
    const auto titleLength = static_cast<std::int64_t>(title.size());
    if (title.empty()) {
        if (n > 0)
            result.append(static_cast<std::size_t>(n), '*');
    } else if (n > titleLength + 2) {
        const std::string stars(static_cast<std::size_t>(n / 2 - 1), '*');
        result += stars + " " + title + " " + stars;
    } else {
        result += title;
    }
    if (trailingNewline)
        result += "\n";
    return result;
}

}  // namespace zeb
