// datatool build SOURCES OUT [INPUT]   writes the download server's files into OUT and the airport
//                                      table into INPUT (default: OUT/../input)
// datatool check SOURCES OUT [INPUT]   exit status 0 when OUT and INPUT hold what SOURCES give and
//                                      every archived park file reads with the program's reader;
//                                      else lists the differences
#include <cstdio>
#include <exception>
#include <set>
#include <string>

#include <fmt/format.h>

#include "airport_builder.h"
#include "server_builder.h"

namespace {

// Differences between what the sources give and a folder's files; only the files the tool makes
// (or zips it makes) count.
int compare(const datatool::ServerTexts& texts, const datatool::ServerTexts& existing) {
    int differences = 0;
    for (const auto& [name, text] : texts) {
        auto it = existing.find(name);
        if (it == existing.end()) {
            fmt::print(stderr, "missing: {}\n", name);
            ++differences;
        } else if (it->second != text) {
            fmt::print(stderr, "differs: {}\n", name);
            ++differences;
        }
    }
    std::set<std::string> made;
    for (const auto& [name, text] : texts)
        made.insert(name.substr(0, name.find(':')));
    for (const auto& [name, text] : existing) {
        if (made.count(name.substr(0, name.find(':'))) && !texts.count(name)) {
            fmt::print(stderr, "not made by the sources: {}\n", name);
            ++differences;
        }
    }
    return differences;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 || (std::string(argv[1]) != "build" && std::string(argv[1]) != "check")) {
        fmt::print(stderr, "usage: datatool build|check SOURCES OUT [INPUT]\n");
        return 2;
    }
    const std::filesystem::path out = argv[3];
    const std::filesystem::path input = argc == 5 ? std::filesystem::path(argv[4]) : out.parent_path() / "input";
    try {
        auto texts = datatool::buildServerTexts(argv[2]);
        datatool::ServerTexts inputTexts;
        datatool::buildAirportTexts(argv[2], texts, inputTexts);
        if (std::string(argv[1]) == "build") {
            datatool::writeServer(texts, out);
            datatool::writeServer(inputTexts, input);
            fmt::print("{} files written to {}, {} to {}\n", texts.size(), out.string(), inputTexts.size(),
                       input.string());
            return 0;
        }
        const auto existing = datatool::readServer(out);
        int differences = compare(texts, existing) + compare(inputTexts, datatool::readServer(input));
        differences += datatool::checkArchive(existing);
        if (differences > 0) {
            fmt::print(stderr, "{} difference(s); run: datatool build {} {} {}\n", differences, argv[2], out.string(),
                       input.string());
            return 1;
        }
        fmt::print("{} and {} are up to date\n", out.string(), input.string());
        return 0;
    } catch (const std::exception& e) {
        fmt::print(stderr, "datatool: {}\n", e.what());
        return 1;
    }
}
