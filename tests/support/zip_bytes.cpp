#include "support/zip_bytes.h"

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "shell/zip_archive.h"
#include "support/test_folder.h"

namespace dvtn_test {

std::string zipBytes(const std::vector<std::pair<std::string, std::string>>& files,
                     const std::vector<std::string>& folders) {
    const auto file = std::filesystem::temp_directory_path() / ("dvtn-zip-" + std::to_string(std::random_device()()) + ".zip");
    {
        zeb::ZipWriter w(file);
        for (const auto& f : folders) EXPECT_TRUE(w.addFolder(f));
        for (const auto& [name, text] : files) EXPECT_TRUE(w.addFile(name, text));
        EXPECT_TRUE(w.commit());
    }
    std::string bytes = TestFolder::read(file);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return bytes;
}

}  // namespace dvtn_test
