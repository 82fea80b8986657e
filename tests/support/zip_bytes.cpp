/*
 * Packs names and texts into a zip through a temporary file that is read back and deleted, and can
 * then spoil one entry in the finished bytes.
 */
#include "support/zip_bytes.h"

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "base/zip_archive.h"
#include "support/test_folder.h"

namespace dvtn_test {

std::string zipBytes(const std::vector<std::pair<std::string, std::string>>& files,
                     const std::vector<std::string>& folders) {
    const auto file =
        std::filesystem::temp_directory_path() / ("dvtn-zip-" + std::to_string(std::random_device()()) + ".zip");
    {
        zeb::ZipWriter w(file);
        for (const auto& f : folders)
            EXPECT_TRUE(w.addFolder(f));
        for (const auto& [name, text] : files)
            EXPECT_TRUE(w.addFile(name, text));
        EXPECT_TRUE(w.commit());
    }
    // The writer's block has ended, so its destructor has run before the file is read.
    std::string bytes = TestFolder::read(file);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return bytes;
}

std::string damageEntry(std::string bytes, const std::string& name) {
    // The first occurrence of the name is in the entry's local header, right before its data.
    const auto at = bytes.find(name);
    EXPECT_NE(at, std::string::npos) << name;
    const auto pos = at + name.size() + 12;
    // The xor with a non-zero value changes each byte it touches, here the 13th to 20th after the
    // name.
    for (std::size_t i = pos; i < pos + 8 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    return bytes;
}

}  // namespace dvtn_test
