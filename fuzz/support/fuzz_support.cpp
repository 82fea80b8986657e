/*
 * Gives a fuzz target its private folder and feeds it input there. The first call for the folder
 * creates it and points the settings variables into it, and later calls return the same path.
 * Relative input files land below that folder whatever the working directory is, and a failed
 * write ends the run through the same check the targets use.
 */
#include "support/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace dvtn_fuzz {

namespace {

fs::path lf_makeWorkFolder() {
    // In memory where there is a memory file system: a file replaced on ext4 is flushed to disk
    // at its close, which would slow the targets that write their input down to a crawl.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                            : fs::temp_directory_path();
    std::string pattern = (base / "dvtn-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X in place, so the pattern must be a writable string and holds the
    // real path only afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    const fs::path root(pattern);
    fs::create_directories(root / "AppData" / "Roaming" / "Dorvantine");
    fs::create_directories(root / "AppData" / "Local");
    setenv("APPDATA", (root / "AppData" / "Roaming").c_str(), 1);
    setenv("LOCALAPPDATA", (root / "AppData" / "Local").c_str(), 1);
    return root;
}

void lf_removeWorkFolder() {
    std::error_code ec;
    fs::remove_all(workFolder(), ec);
}

}  // namespace

const fs::path& workFolder() {
    static const fs::path root = [] {
        fs::path r = lf_makeWorkFolder();
        std::atexit(lf_removeWorkFolder);
        return r;
    }();
    return root;
}

InWorkFolder::InWorkFolder() : previous_(fs::current_path()) {
    fs::current_path(workFolder());
}

InWorkFolder::~InWorkFolder() {
    fs::current_path(previous_);
}

fs::path writeInput(const fs::path& file, std::string_view bytes) {
    const fs::path path = file.is_absolute() ? file : workFolder() / file;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the disk only at the close, so the stream is checked after it; a
    // full disk would otherwise go unnoticed.
    out.close();
    check(static_cast<bool>(out), "writing the input file failed");
    return path;
}

std::vector<std::string_view> splitPieces(std::string_view input) {
    if (input.empty())
        return {input};
    // Capped by the bytes that follow, so both substr calls stay in range.
    const std::size_t cuts = std::min<std::size_t>(static_cast<unsigned char>(input[0]) % 8, input.size() - 1);
    const std::string_view places = input.substr(1, cuts);
    const std::string_view rest = input.substr(1 + cuts);
    std::vector<std::size_t> at;
    for (const char c : places)
        at.push_back(rest.size() * static_cast<unsigned char>(c) / 256);
    std::sort(at.begin(), at.end());
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (const std::size_t cut : at) {
        // Skips a cut at 0 or a repeated one, which would give an empty piece.
        if (cut > start) {
            pieces.push_back(rest.substr(start, cut - start));
            start = cut;
        }
    }
    if (start < rest.size() || pieces.empty())
        pieces.push_back(rest.substr(start));
    return pieces;
}

void check(bool ok, std::string_view what) {
    if (ok)
        return;
    // A string_view need not end in a NUL, hence the explicit length.
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace dvtn_fuzz
