#pragma once
// The airport data of the sample server: the airport table (input/airports_msfs.xml and
// airports_msfs_names.xml) and the archived airport park files under MSFS/ and MSFS2024/archive/,
// written with the program's own park file writer.
#include <filesystem>

#include "server_builder.h"

namespace datatool {

// Adds the archived park files (by their server path) to server and the two airport table files
// (by their name in the input folder) to input; throws SourceError.
void buildAirportTexts(const std::filesystem::path& sources, ServerTexts& server, ServerTexts& input);

// Reads every archived park file of an existing server folder with the program's reader: its
// meta block, its altitude and its stands (no id twice, as many as "num_parkpos" says). Prints
// each problem; returns how many there were.
int checkArchive(const ServerTexts& existing);

}  // namespace datatool
