// The zip wrapper on any file, as a download gives it: open, list, read every entry whole and
// streamed. A broken archive may fail to open or to read, but never beyond the caps, and what
// reads whole reads the same streamed.
#include "base/zip_archive.h"

#include <cstdint>
#include <sstream>
#include <string>

#include "support/fuzz_support.h"

using dvtn_fuzz::check;

namespace {
// Small caps, so a forged size is met quickly and a run stays within its memory.
constexpr std::uint64_t cap = 1 << 20;
constexpr std::size_t chunk = 4096;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zeb::ZipArchive archive(dvtn_fuzz::writeInput("input.zip", dvtn_fuzz::asText(data, size)));
    if (!archive.open()) {
        check(!archive.openError().empty(), "a failed open without its error text");
        check(archive.entries().empty(), "entries of an archive that did not open");
        return 0;
    }
    for (const zeb::ZipEntry& entry : archive.entries()) {
        const auto text = archive.readText(entry, cap);
        if (text)
            check(text->size() <= cap && text->size() == entry.size, "an entry read whole of another size");
        std::ostringstream out;
        const int rc = archive.readContent(entry, out, chunk, cap);
        check(rc <= 0 && rc >= zeb::zipShort, "streaming gave no known result");
        check(out.str().size() <= cap + chunk, "streaming wrote past the cap");
        if (text && rc == 0)
            check(out.str() == *text, "an entry streams differently from its whole read");
    }
    archive.close();
    return 0;
}
