#pragma once
// What the fuzz targets share: a private working folder for the whole run, input bytes as a
// file or as pieces, and a check that reports a broken promise as a crash libFuzzer records.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dvtn_fuzz {

// A fresh folder in /dev/shm (else below the temporary folder), made at the first call: APPDATA and LOCALAPPDATA
// point at its AppData/Roaming and AppData/Local, and the settings folder
// AppData/Roaming/Dorvantine exists. Removed when the process exits.
const std::filesystem::path& workFolder();

// The work folder as the working directory (the program folder) while the object lives. The
// working directory is given back after every input, since libFuzzer names its corpus and
// artifact files relative to it.
class InWorkFolder {
  public:
    InWorkFolder();
    ~InWorkFolder();
    InWorkFolder(const InWorkFolder&) = delete;
    InWorkFolder& operator=(const InWorkFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

// The input as text.
inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes the bytes to a file (relative paths below the work folder; parent folders made) and
// returns its path.
std::filesystem::path writeInput(const std::filesystem::path& file, std::string_view bytes);

// Splits an input into pieces for a reader that gets its bytes in parts: the first byte (when
// there is one) gives the number of cuts (at most 7), the next bytes their places (each a byte,
// scaled to the rest); the rest of the input is cut there. No piece is empty except the only
// piece of an empty rest.
std::vector<std::string_view> splitPieces(std::string_view input);

// Ends the run as a crash (abort) with the text on stderr when ok is false.
void check(bool ok, std::string_view what);

}  // namespace dvtn_fuzz
