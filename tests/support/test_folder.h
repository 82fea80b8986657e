#pragma once
// A fresh folder for one test: the process's working directory moves into it and the settings
// folders (APPDATA, LOCALAPPDATA) point at subfolders of it, as the program expects them on a
// user's machine. Everything is restored and the folder removed when the object goes away.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace dvtn_test {

class TestFolder {
  public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path appData() const { return root_ / "AppData" / "Roaming"; }
    std::filesystem::path localAppData() const { return root_ / "AppData" / "Local"; }

    // Writes a file below the folder (parents created), returns its full path.
    std::filesystem::path write(const std::filesystem::path& relative, const std::string& content) const;
    // Reads a whole file as bytes; empty when it cannot be read.
    static std::string read(const std::filesystem::path& file);

  private:
    std::filesystem::path root_;
    std::filesystem::path previousCwd_;
    std::string previousAppData_, previousLocalAppData_;
    bool hadAppData_ = false, hadLocalAppData_ = false;
};

// A test fixture whose every test runs in its own TestFolder.
class FolderTest : public ::testing::Test {
  protected:
    TestFolder folder;
};

// Reads a text file as lines, without their line ends (LF or CR LF); empty when it cannot be read.
std::vector<std::string> readLines(const std::filesystem::path& file);

// The source tree (for fixtures under data/ or tests/), from the build's environment.
std::filesystem::path sourceDir();

// The program's executable of this build.
std::filesystem::path programPath();

}  // namespace dvtn_test
