#pragma once
// What the files of the liveries module share and nothing outside it sees: the record of one
// installed livery, the list of the current scan or load, the owning table of the livery index
// and the steps that build the index. Only src/models files, their tests and benchmarks include
// this header.
//
// Threads: the scan workers make records through gf_makeLiveryData (seenTitles under its shards'
// mutexes); everything else here runs on the start-up thread while no traffic runs.
#include <array>
#include <cstdint>
#include <memory_resource>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "models/livery_index.h"
#include "models/regcodes.h"
#include "models/title_view.h"

namespace zeb {

// One installed AI livery: one [fltsim.N] section that passed every check of the scan. The empty
// record (empty airline) stands for "no livery" and is never added to a list.
struct LiveryData {
    std::string airline;           // ICAO airline code, "ZZZ" without airline, "PVT" private
    std::string type;              // ICAO type designator
    std::string title;             // the name under which the simulator creates the aircraft
    std::string atcId;             // registration code; empty when none
    std::int32_t folderIndex = 0;  // liveries folder counted from 1; 0 when read from the file
    bool cargo = false;

    // Equal when title, airline, type, atcId and cargo are equal; folderIndex takes no part.
    friend bool operator==(const LiveryData& a, const LiveryData& b) {
        return a.title == b.title && a.airline == b.airline && a.type == b.type && a.atcId == b.atcId &&
               a.cargo == b.cargo;
    }
    // Ordered by airline, type, title, bytes compared as unsigned characters.
    friend bool operator<(const LiveryData& a, const LiveryData& b) {
        if (const int c = a.airline.compare(b.airline); c != 0)
            return c < 0;
        if (const int c = a.type.compare(b.type); c != 0)
            return c < 0;
        return a.title.compare(b.title) < 0;
    }
};

// The titles made into records during the current scan. The workers of a scan claim titles many
// at once: the titles are kept in shards by their hash, each under its own mutex, so two claims
// seldom wait for each other, and each shard keeps its texts in blocks that clear() frees at once.
class TitleClaims {
  public:
    TitleClaims() = default;
    TitleClaims(const TitleClaims&) = delete;
    TitleClaims& operator=(const TitleClaims&) = delete;
    // True when the title was not claimed before (it is claimed now).
    bool claim(std::string_view title);
    bool contains(std::string_view title) const;
    std::size_t size() const;
    // Forgets every title; no claim may run at the same time.
    void clear();

  private:
    struct Shard {
        mutable std::mutex mutex;
        std::pmr::monotonic_buffer_resource texts;                 // guarded by mutex
        std::pmr::unordered_set<std::string_view> titles{&texts};  // guarded by mutex
    };
    static constexpr std::size_t shardCount = 64;
    Shard& shardOf(std::string_view title) const;
    mutable std::array<Shard, shardCount> shards_;
};
extern TitleClaims seenTitles;

// The only way a scan makes a record: claims the title in seenTitles and returns the record
// (cargo when passenger is 0), or the empty record when the title was already claimed.
LiveryData gf_makeLiveryData(std::int32_t folderIndex, std::string airline, std::string type, int passenger,
                             std::string title, std::string atcId);

// The liveries of the current scan or load, sorted by airline, type and title before the index
// is built from them; emptied once the index owns the titles.
extern std::vector<LiveryData> scannedLiveries;

// One livery in the index: the owner of its title text.
struct LiveryEntry {
    std::string title;
    bool cargo = false;
};
// airline -> type -> entries in the order of the sorted livery list. Only airlines and types
// with liveries are keys. The entries never move between the end of lf_buildAirlineIndex and
// gf_clearLiveryTables: every TitleView points into them.
using TypeEntries = std::unordered_map<std::string, std::vector<LiveryEntry>, TextHash, TextEqual>;
extern std::unordered_map<std::string, TypeEntries, TextHash, TextEqual> airlineIndex;

// The steps of the index build, in the order lf_buildLiveryIndex runs them.
void lf_buildAirlineIndex(const std::vector<LiveryData>& liveries);
void lf_splitAirlineIndex();
void lf_addInlineRegcodes(const std::vector<LiveryData>& liveries);
void lf_processOfflineRegcodes();
void lf_buildModelTables();
void lf_logGenericLiveries();
void lf_categoryStatistics(std::int32_t category);

// Builds the whole index from the sorted scannedLiveries: the livery count, the airline index
// and its split, the in-line and offline registration codes, the model tables, the similar
// types, the generic liveries and the category statistics; sets liveriesProcessedFlag. The
// list is left as it was (its owner frees it once the index is built).
void lf_buildLiveryIndex();

// The view of the installed title with this text; empty when it is not installed. With a title
// installed under two airlines, the airline the index's walk meets first wins.
TitleView lf_findInstalledTitle(std::string_view title);

// Before a scan: the titles of don't-use entries of VAV-regcodes.xml and the user's files.
void lf_readDontUseTitles();

// One regcodes line of a file (exposed for the fuzz target); false when it had an error.
bool lf_parseRegcodesLine(const std::filesystem::path& file, const std::string& line,
                          std::vector<RegcodeEntry>& entries);

}  // namespace zeb
