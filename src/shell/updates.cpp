#include "shell/updates.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/downloader.h"
#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/util/file_helpers.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"
#include "base/util/version.h"
#include "base/zip_archive.h"

namespace fs = std::filesystem;

namespace zeb {

namespace {

constexpr char lf_packageFolder[] = "myparvolan24";
constexpr char lf_packageZip[] = "my_parvolan2024.zip";

void lf_removeIfExists(const fs::path& file) {
    if (fs::exists(file))
        fs::remove(file);
}

// Writes the installer entry into install_new_version.exe; result is set only when the whole
// entry was written and the file closed. A partial installer is removed again.
void lf_unzipEntryToFile(const ZipArchive& archive, const ZipEntry& entry, const fs::path& zip, bool& result) {
    const fs::path& installer = installerFile();
    lf_removeIfExists(installer);
    int rc = zipWriteFailed;
    {
        std::ofstream out(installer, std::ios::binary | std::ios::trunc);
        if (out) {
            rc = archive.readContent(entry, out, zipStreamChunk);
            out.close();
            if (rc == 0 && !out)
                rc = zipWriteFailed;
        }
    }
    if (rc != 0) {
        gf_logHighlighted(fmt::format("unzipping error code : {}", rc));
        std::error_code ec;
        fs::remove(installer, ec);
        return;
    }
    gf_log(fmt::format("{} unzipped to {}", zip.string(), installer.string()));
    result = true;
}

bool lf_downloadInstaller(const Version& version) {
    const std::string zipName = fmt::format("setup_{}_d_v{}.zip", programName, version.text());
    const fs::path zip(zipName);
    bool result = false;
    {
        Downloader downloader;
        if (downloader.download(gf_serverBase() + "release/" + zipName, zip, true)) {
            gf_log(fmt::format("downloaded {}", zip.string()));
            ZipArchive archive(zip);
            if (!archive.open()) {
                gf_logHighlighted(fmt::format("could not open {}", zip.string()));
            } else {
                std::vector<ZipEntry> files;
                for (auto& entry : archive.entries()) {
                    if (!entry.isFolder())
                        files.push_back(std::move(entry));
                }
                // The installer zip holds exactly one file; anything else is not ours to run.
                if (files.size() == 1) {
                    lf_unzipEntryToFile(archive, files.front(), zip, result);
                } else {
                    gf_logHighlighted(
                        fmt::format("{} holds {} files instead of one installer", zip.string(), files.size()));
                }
                archive.close();
            }
        } else {
            gf_showMessage(fmt::format("Downloading program installer file version {} failed", version.text()), true);
        }
    }
    lf_removeIfExists(zip);
    return result;
}

// A package entry becomes a file only by its stem: letters, digits, '_' and '-'.
bool lf_isPlainStem(const std::string& stem) {
    return !stem.empty() && std::all_of(stem.begin(), stem.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Whether a package entry can become a file: no folder, and its stem is plain.
bool lf_isPackageFile(const ZipEntry& entry) {
    return !entry.isFolder() && lf_isPlainStem(fs::path(entry.name).stem().string());
}

// Writes one package entry into the package folder as <stem>.txt and counts it. False when the
// entry could not be read or written; a folder entry or a name that is no plain stem is skipped.
bool lf_unzipParvolanEntry(int& count, const ZipArchive& archive, const ZipEntry& entry) {
    if (entry.isFolder())
        return true;
    const std::string stem = fs::path(entry.name).stem().string();
    if (!lf_isPackageFile(entry)) {
        gf_logHighlighted(fmt::format("{}: entry \"{}\" skipped, not a plain file name", archive.path().string(),
                                      gf_escapeForLog(entry.name)));
        return true;
    }
    const fs::path target = myParvolanFolder() / (stem + ".txt");
    const auto text = archive.readText(entry);
    if (!text || !gf_writeText(*text, target, false)) {
        gf_logHighlighted(fmt::format("{}: entry \"{}\" could not be unpacked to {}", archive.path().string(),
                                      gf_escapeForLog(entry.name), target.string()));
        return false;
    }
    ++count;
    return true;
}

}  // namespace

void gf_checkProgramVersion() {
    Version server;
    {
        Downloader downloader;
        server = gf_downloadVersion(downloader, gf_serverBase() + "release/version.json");
    }
    if (server == Version()) {
        gf_logHighlighted("Program Version file not found?");
        return;
    }
    if (!(programVersion() < server))
        return;
    if (lf_downloadInstaller(server)) {
        // The folder the installer was really written to, whatever PROGRAM_INSTALL_PATH says.
        const fs::path installer = fs::absolute(installerFile());
        throw UserErrorException(
            99, fmt::format("New version {} available. Exit here, and run as administrator:   \"{}\"", server.text(),
                            installer.string()));
    }
    gf_showMessage("The downloading/unzipping of the new version failed? Try manually via marvostel website", true);
}

bool gf_updateMyParvolan() {
    Version server;
    {
        Downloader downloader;
        server = gf_downloadVersion(downloader, gf_serverBase() + lf_packageFolder + "/version.json");
    }
    if (server == Version()) {
        gf_logHighlighted("No myparvolan version info found at the DVTN server?");
        return false;
    }
    const Version local(MYPARVOLAN24_VERSION.getValue());
    const fs::path zip(lf_packageZip);
    const fs::path& folder = myParvolanFolder();
    bool result = false;
    if (local < server || !fs::exists(folder)) {
        Downloader downloader;
        if (downloader.download(gf_serverBase() + lf_packageFolder + "/" + lf_packageZip, zip, true)) {
            ZipArchive archive(zip);
            // The installed package is touched only once the new one is known to open.
            const auto entries = archive.open() ? archive.entries() : std::vector<ZipEntry>();
            if (!archive.isOpen()) {
                gf_logHighlighted(fmt::format("could not open {}", zip.string()));
            } else if (std::none_of(entries.begin(), entries.end(), lf_isPackageFile)) {
                // A package without a single file to unpack would only wipe the installed one.
                gf_logHighlighted(fmt::format("{} holds no airport files, myparvolan stays at version {}", zip.string(),
                                              local.text()));
                archive.close();
            } else {
                if (fs::exists(folder)) {
                    gf_removeFolderFiles(folder);
                } else {
                    fs::create_directories(folder);  // airports/ too, when it is missing
                }
                int count = 0;
                bool allWritten = true;
                for (const auto& entry : entries) {
                    if (!lf_unzipParvolanEntry(count, archive, entry))
                        allWritten = false;
                }
                archive.close();
                gf_showMessage(fmt::format("{} unzipped {} files", zip.string(), count), true);
                if (allWritten) {
                    MYPARVOLAN24_VERSION.setValue(server.text());
                    gf_showMessage(fmt::format("myparvolan has been updated to version {}", server.text()), true);
                    result = true;
                } else {
                    // The version stays, so the next start downloads the package again.
                    gf_logHighlighted(fmt::format("{} was not unpacked completely, myparvolan stays at version {}",
                                                  zip.string(), local.text()));
                }
            }
        }
    }
    lf_removeIfExists(zip);
    return result;
}

}  // namespace zeb
