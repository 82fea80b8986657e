// The data-package update on the bytes of my_parvolan2024.zip as the download server gives them
// (a local mirror folder here, whose version file is always newer): whatever the zip holds, the
// update never throws, removes the downloaded zip, writes no file but
// airports/my_parvolan/<plain name>.txt, and takes the server's version only when it unpacked
// the package.
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/config_params.h"
#include "shell/updates.h"
#include "support/fuzz_support.h"

namespace fs = std::filesystem;
using dvtn_fuzz::check;

namespace {

constexpr const char* serverVersion = "99.0.0";

bool lf_isPlainStem(const std::string& stem) {
    if (stem.empty())
        return false;
    for (const char c : stem) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

// Every file below the work folder is the mirror's, a setting's, or a package file.
void lf_checkFiles() {
    const fs::path& root = dvtn_fuzz::workFolder();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path relative = entry.path().lexically_relative(root);
        const std::string top = relative.begin()->string();
        if (top == "server" || top == "AppData" || entry.is_directory())
            continue;
        check(relative.parent_path() == fs::path("airports") / "my_parvolan",
              "a file written outside the package folder: " + relative.string());
        check(relative.extension() == ".txt" && lf_isPlainStem(relative.stem().string()),
              "a package file without a plain name: " + relative.string());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const dvtn_fuzz::InWorkFolder inWorkFolder;
    const fs::path server = dvtn_fuzz::workFolder() / "server";
    static const bool ready = [&] {
        dvtn_fuzz::writeInput(server / "myparvolan24" / "version.json", serverVersion);
        zeb::DOWNLOAD_SERVER.value = "file://" + server.string() + "/";
        return true;
    }();
    (void)ready;
    dvtn_fuzz::writeInput(server / "myparvolan24" / "my_parvolan2024.zip", dvtn_fuzz::asText(data, size));
    // A first install (no airports folder yet) and an update of an installed package, by turns.
    std::error_code ec;
    fs::remove_all("airports", ec);
    if (size % 2 == 1)
        fs::create_directories(fs::path("airports") / "my_parvolan");
    zeb::MYPARVOLAN24_VERSION.value = "1.0.0";

    const bool updated = zeb::gf_updateMyParvolan();
    check(!fs::exists("my_parvolan2024.zip"), "the downloaded zip is left behind");
    check((zeb::MYPARVOLAN24_VERSION.getValue() == serverVersion) == updated,
          "the package version does not follow the update's result");
    lf_checkFiles();
    return 0;
}
