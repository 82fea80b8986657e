#pragma once
// The bytes of a zip archive made with the program's own zip writer, for the servers of tests.
#include <string>
#include <utility>
#include <vector>

namespace dvtn_test {

// Folders are added first (names without the trailing '/'), then the files in order.
std::string zipBytes(const std::vector<std::pair<std::string, std::string>>& files,
                     const std::vector<std::string>& folders = {});

// The bytes with the compressed data of the named entry damaged; the directory stays intact, so
// the archive opens and lists the entry, but reading it fails. The entry's content should be a
// few kilobytes, so that its compressed data reaches past the damaged bytes.
std::string damageEntry(std::string bytes, const std::string& name);

}  // namespace dvtn_test
