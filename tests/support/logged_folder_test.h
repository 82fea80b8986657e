#pragma once
// A FolderTest with Log.txt open in its folder, for tests that check what the program logs.
#include <string>
#include <vector>

#include "base/log.h"
#include "support/test_folder.h"

namespace dvtn_test {

class LoggedFolderTest : public FolderTest {
  protected:
    void SetUp() override { zeb::gf_openLog(); }
    void TearDown() override { zeb::gf_closeLog(); }
    // The lines logged so far, without the header line.
    std::vector<std::string> logLines() const {
        auto lines = readLines(folder.path() / "Log.txt");
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }
};

}  // namespace dvtn_test
