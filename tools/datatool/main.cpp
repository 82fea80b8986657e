// datatool build SOURCES OUT   writes the download server's files into OUT
// datatool check SOURCES OUT   exit status 0 when OUT holds what SOURCES give, else lists the differences
#include <cstdio>
#include <exception>
#include <set>
#include <string>

#include <fmt/format.h>

#include "server_builder.h"

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "build" && std::string(argv[1]) != "check")) {
        fmt::print(stderr, "usage: datatool build|check SOURCES OUT\n");
        return 2;
    }
    try {
        const auto texts = datatool::buildServerTexts(argv[2]);
        if (std::string(argv[1]) == "build") {
            datatool::writeServer(texts, argv[3]);
            fmt::print("{} files written to {}\n", texts.size(), argv[3]);
            return 0;
        }
        const auto existing = datatool::readServer(argv[3]);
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
        // Other files of the server folder (the airport archive) are not the tool's business.
        std::set<std::string> made;
        for (const auto& [name, text] : texts)
            made.insert(name.substr(0, name.find(':')));
        for (const auto& [name, text] : existing) {
            if (made.count(name.substr(0, name.find(':'))) && !texts.count(name)) {
                fmt::print(stderr, "not made by the sources: {}\n", name);
                ++differences;
            }
        }
        if (differences > 0) {
            fmt::print(stderr, "{} difference(s); run: datatool build {} {}\n", differences, argv[2], argv[3]);
            return 1;
        }
        fmt::print("{} is up to date\n", argv[3]);
        return 0;
    } catch (const std::exception& e) {
        fmt::print(stderr, "datatool: {}\n", e.what());
        return 1;
    }
}
