#pragma once
// The bytes of a zip archive made with the program's own zip writer, for the servers of tests.
#include <string>
#include <utility>
#include <vector>

namespace dvtn_test {

// Folders are added first (names without the trailing '/'), then the files in order.
std::string zipBytes(const std::vector<std::pair<std::string, std::string>>& files,
                     const std::vector<std::string>& folders = {});

}  // namespace dvtn_test
