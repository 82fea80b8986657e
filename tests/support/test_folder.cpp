/*
 * Gives a test its own root folder by changing process-wide state: the working directory and two
 * environment variables. The constructor saves the old state before changing it and the destructor
 * puts it back, so objects whose lifetimes overlap must end in reverse order.
 */
#include "support/test_folder.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace dvtn_test {

namespace {
// Copies the text, because the pointer from getenv may not survive a later setenv. The result
// keeps an unset variable apart from an empty one.
bool saveEnv(const char* name, std::string& out) {
    const char* v = std::getenv(name);
    if (v)
        out = v;
    return v != nullptr;
}
void restoreEnv(const char* name, bool had, const std::string& value) {
    if (had)
        ::setenv(name, value.c_str(), 1);
    else
        ::unsetenv(name);
}
}  // namespace

TestFolder::TestFolder() {
    std::random_device rd;
    std::ostringstream name;
    name << "dvtn-test-" << ::getpid() << '-' << std::hex << rd();
    root_ = fs::temp_directory_path() / name.str();
    fs::create_directories(root_);
    // canonical needs an existing path, hence the order. It resolves symbolic links in the
    // temporary path.
    root_ = fs::canonical(root_);
    fs::create_directories(appData());
    fs::create_directories(localAppData());
    previousCwd_ = fs::current_path();
    fs::current_path(root_);
    hadAppData_ = saveEnv("APPDATA", previousAppData_);
    hadLocalAppData_ = saveEnv("LOCALAPPDATA", previousLocalAppData_);
    ::setenv("APPDATA", appData().c_str(), 1);
    ::setenv("LOCALAPPDATA", localAppData().c_str(), 1);
}

TestFolder::~TestFolder() {
    // The error code overloads keep a failed clean-up from throwing out of the destructor. The
    // working directory moves back before the folder is deleted.
    std::error_code ec;
    fs::current_path(previousCwd_, ec);
    restoreEnv("APPDATA", hadAppData_, previousAppData_);
    restoreEnv("LOCALAPPDATA", hadLocalAppData_, previousLocalAppData_);
    fs::remove_all(root_, ec);
}

fs::path TestFolder::write(const fs::path& relative, const std::string& content) const {
    // An absolute argument replaces the root in this join, so callers may also pass full paths
    // built from path().
    fs::path full = root_ / relative;
    if (full.has_parent_path())
        fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << content;
    return full;
}

std::string TestFolder::read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> readLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // "a\r\n" gives "a". Blank lines are kept, and a line end at the end of the file adds no
        // extra line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

fs::path sourceDir() {
    const char* v = std::getenv("DVTN_SOURCE_DIR");
    // The fallback is the working directory at the time of the call, so the variable must be set
    // once a TestFolder has moved it.
    return v ? fs::path(v) : fs::current_path();
}

fs::path programPath() {
    return DVTN_PROGRAM_PATH;
}

}  // namespace dvtn_test
