#pragma once
// Builds the download server's files from the plain source tables (see data/server-sources).
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace datatool {

// A source line that cannot be used: the file, its line number and what is wrong.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The generated files, by their path relative to the server folder. Zips are given as the
// text of each entry, "<zip path>:<entry name>", so two builds compare without time stamps.
using ServerTexts = std::map<std::string, std::string>;

// Reads the sources and returns every generated text; throws SourceError.
ServerTexts buildServerTexts(const std::filesystem::path& sources);
// Writes the generated files below out (folders created); throws SourceError or
// std::runtime_error when a file cannot be written.
void writeServer(const ServerTexts& texts, const std::filesystem::path& out);
// The texts of an existing server folder, in the form buildServerTexts gives them.
ServerTexts readServer(const std::filesystem::path& out);

}  // namespace datatool
