/*
 * Turns semicolon-separated text files into rows of trimmed fields and turns single fields into
 * numbers. readTable cuts each line with split, which cleans each item with trim, and it stores
 * the file name and line number in the row. Because the row carries its place, fail can name it in
 * a SourceError long after the file was read.
 */
#include "source_table.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace datatool {

[[noreturn]] void fail(const Row& row, const std::string& what) {
    throw SourceError(fmt::format("{}:{}: {}", row.file, row.line, what));
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, separator))
        items.push_back(trim(item));
    // getline yields nothing after a final separator, so "a;" would give one item; this adds the
    // second, empty one. Empty text gives no items.
    if (!text.empty() && text.back() == separator)
        items.emplace_back();
    return items;
}

// The rows of a source table: blank lines and lines beginning with '#' are skipped; a row has
// minFields to maxFields fields separated by ';' (missing trailing fields read as empty).
std::vector<Row> readTable(const fs::path& sources, const std::string& name, std::size_t minFields,
                           std::size_t maxFields) {
    std::ifstream in(sources / name);
    if (!in)
        throw SourceError(fmt::format("cannot read {}", (sources / name).string()));
    std::vector<Row> rows;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Counted before skipping, so messages show the line an editor shows.
        ++number;
        const std::string line = trim(text);
        if (line.empty() || line.front() == '#')
            continue;
        Row row{name, number, split(line, ';')};
        if (row.fields.size() < minFields || row.fields.size() > maxFields) {
            fail(row, fmt::format("{} fields, expected {} to {}", row.fields.size(), minFields, maxFields));
        }
        // With limits 2 and 4, "a;b" becomes four fields, so callers can index up to maxFields - 1
        // unchecked.
        row.fields.resize(maxFields);
        rows.push_back(std::move(row));
    }
    return rows;
}

double number(const Row& row, std::size_t field) {
    const std::string& text = row.fields.at(field);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // The end pointer rejects trailing text such as "12x", errno rejects out-of-range values, and
    // value != value holds only for NaN.
    if (text.empty() || errno != 0 || *end != '\0' || value != value)
        fail(row, fmt::format("\"{}\" is no number", text));
    return value;
}

}  // namespace datatool
