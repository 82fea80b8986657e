#pragma once
// The live aircraft near one that holds at the end of its taxi track, found without a look
// through every record. When the feed pauses, the tracks of many taxiing aircraft end in the same
// tick and each asks whether another taxiing aircraft stands within reach; once such checks in
// a tick's loop over the aircraft have read the whole list a few times over, a grid of the
// records answers instead. The answer is the same: the grid only chooses which records the
// check reads, and the check itself reads each chosen record as it stands at that moment.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/util/geodesy.h"

namespace zeb {

struct LiveAc;

// A holding aircraft gives way to a taxiing one nearer than this factor x their two half spans.
inline constexpr double kTaxiReachFactor = 1.2;

// Records of a list of live aircraft in cells of a grid on the earth-centred unit vector of their
// positions. A pair within reach on the sphere is nearer still along the chord, so with a cell
// edge of at least the largest reach, every record within reach of a point lies in the 27 cells
// around the point's cell: the poles and the 180th meridian are ordinary places. A record whose
// position is no number or lies outside [-90, 90] x [-360, 360] degrees is in a short list of its
// own that every look reads. The records are named by their index (the list may grow and move).
class TaxiGrid {
  public:
    // True for a position the cells can hold.
    static bool ordinary(GeoPos p) { return p.lat >= -90 && p.lat <= 90 && p.lon >= -360 && p.lon <= 360; }

    // Indexes the records afresh, for reaches up to reachFactor x twice the largest half span
    // among them; false (nothing indexed) when that span is infinite.
    bool build(const std::vector<LiveAc>& records, double reachFactor);
    // Brings the entries of the records [from, to) to their present positions; false when one of
    // them has a half span beyond the largest the grid was built for.
    bool update(const std::vector<LiveAc>& records, std::size_t from, std::size_t to);
    // How many records the last build indexed.
    std::size_t builtCount() const { return builtCount_; }
    double largestHalfSpan() const { return largestHalfSpan_; }

    // Calls visit(index), until a call returns true, for the records that may stand within reach
    // of an aircraft of that half span at the ordinary position p: those in the 27 cells around
    // p's cell whose placed vector is near enough, and the odd ones. A record may be visited twice.
    template <class Visit>
    bool anyNear(GeoPos p, double halfSpan, Visit&& visit) const {
        Vector u;
        std::uint64_t cells[27];
        cellsAround(p, u, cells);
        const double limit = chordLimit(halfSpan);
        for (const std::uint64_t cell : cells)
            for (std::int32_t e = headOf(cell); e >= 0; e = entries_[static_cast<std::size_t>(e)].next) {
                const std::uint32_t r = entries_[static_cast<std::size_t>(e)].record;
                if (keys_[r] == cell && placedVectors_[r].within(u, limit) && visit(static_cast<std::size_t>(r)))
                    return true;
            }
        for (const std::uint32_t r : odd_)
            if (keys_[r] == kOdd && visit(static_cast<std::size_t>(r)))
                return true;
        return false;
    }

  private:
    static constexpr std::uint64_t kOdd = ~std::uint64_t{0};  // also an empty slot
    static constexpr std::uint64_t kNone = kOdd - 1;          // a record not yet placed
    struct Vector {
        double x = 0, y = 0, z = 0;
        bool within(const Vector& o, double limit) const {
            const double dx = x - o.x, dy = y - o.y, dz = z - o.z;
            return dx * dx + dy * dy + dz * dz <= limit * limit;
        }
    };
    struct Entry {
        std::uint32_t record;
        std::int32_t next;  // the next entry of the same cell, -1 at the end
    };

    std::uint64_t cellOf(const Vector& u) const;
    // kOdd for a position that is not ordinary.
    std::uint64_t cellOf(GeoPos p, Vector& u) const;
    void cellsAround(GeoPos p, Vector& u, std::uint64_t (&cells)[27]) const;
    // How far a placed vector may be from the vector of a position for the two to stand within
    // the reach of an aircraft of that half span.
    double chordLimit(double halfSpan) const;
    std::int32_t headOf(std::uint64_t cell) const;
    void place(std::uint32_t record, std::uint64_t cell, const Vector& u);
    void grow();

    double cellsPerUnit_ = 1;
    double reachFactor_ = 1;
    double largestHalfSpan_ = 0;
    std::size_t builtCount_ = 0;
    std::size_t usedSlots_ = 0;
    // Per record: its cell (kOdd for the odd list), the position it was placed at and its vector.
    std::vector<std::uint64_t> keys_;
    std::vector<GeoPos> placedAt_;
    std::vector<Vector> placedVectors_;
    // An open-addressing table of the cells (a power of two long) with the head of each cell's
    // entries; an entry whose record has since moved to another cell is skipped.
    std::vector<std::uint64_t> slotCells_;
    std::vector<std::int32_t> slotHeads_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> odd_;
};

// Opened for the tick's loop over liveAcs (ai_tick.cpp): while it is open and aiTick stays, the
// checks at the ends of taxi tracks may use the grid. It is built once the pass's walks through
// the list have read it four times over, and before each later check it brings up to date every
// record the loop has passed since the last check (a record changes its position in its own
// turn) and every record added since the build. Only the traffic manager's thread opens it and
// runs the checks.
class TaxiGridPass {
  public:
    TaxiGridPass();
    ~TaxiGridPass();
    TaxiGridPass(const TaxiGridPass&) = delete;
    TaxiGridPass& operator=(const TaxiGridPass&) = delete;
};

// The grid ready for the check of a, a record of liveAcs in the present pass; nullptr when the
// check should look through every record instead (no pass, too few records read by the pass's
// walks yet, a record outside the list or the loop's order, a position or half span the grid
// cannot take).
const TaxiGrid* gf_taxiGridFor(const LiveAc& a);
// A check of the present pass looked through the list and read that many records.
void gf_noteTaxiWalk(std::size_t recordsRead);

// Another taxiing aircraft in the simulator stands within reach of a (track_end.cpp): through the
// grid when gf_taxiGridFor gives one, else by a look through every record as
// gf_taxiingInTheWayByWalk does.
bool gf_taxiingInTheWay(const LiveAc& a);
bool gf_taxiingInTheWayByWalk(const LiveAc& a);

}  // namespace zeb
