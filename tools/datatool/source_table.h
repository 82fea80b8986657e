#pragma once
// The plain source tables of data/server-sources: one row a line, fields separated by ';'.
#include <filesystem>
#include <string>
#include <vector>

#include "server_builder.h"

namespace datatool {

struct Row {
    std::string file;
    int line = 0;
    std::vector<std::string> fields;
};

// Throws SourceError naming the row's file and line.
[[noreturn]] void fail(const Row& row, const std::string& what);
std::string trim(const std::string& s);
// The items between separators, each trimmed; a separator at the end gives an empty last item.
std::vector<std::string> split(const std::string& text, char separator);
// The rows of a source table: blank lines and lines beginning with '#' are skipped; a row has
// minFields to maxFields fields (missing trailing fields read as empty).
std::vector<Row> readTable(const std::filesystem::path& sources, const std::string& name, std::size_t minFields,
                           std::size_t maxFields);
// A number of a row's field; fails the row when the text is not one whole number.
double number(const Row& row, std::size_t field);

}  // namespace datatool
