#include "traffic/taxi_grid.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"

namespace zeb {

namespace {

constexpr double kCellBias = 1 << 20;              // 21 bits a coordinate
constexpr double kSmallestCell = 1.0 / (1 << 19);  // about 12 m; |u| / edge <= 2^19
// How far the fast sine and cosine below may be from the true ones, with a wide margin (their
// series stop below 1e-11 on a quarter turn), and so how far each coordinate of a unit vector.
constexpr double kVectorError = 1e-10;
// How far (along the unit vector) a record may move from where it was placed before it is placed
// again: about 2.5 m, more than an aircraft flies in one tick.
constexpr double kMoveSlack = 4e-7;
// How many times over the walks of a pass read the list before the grid is built.
constexpr std::size_t kWalksBeforeGrid = 4;

std::uint64_t lf_cellKey(std::int64_t x, std::int64_t y, std::int64_t z) {
    return static_cast<std::uint64_t>(x) | static_cast<std::uint64_t>(y) << 21 | static_cast<std::uint64_t>(z) << 42;
}

std::size_t lf_slotOf(std::uint64_t cell, std::size_t slots) {
    return static_cast<std::size_t>((cell * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

// The sine and cosine of x, |x| <= 7, within kVectorError: the series of a quarter turn around
// the nearest multiple of pi / 2, quicker than the library for the few digits the cells need.
void lf_sinCos(double x, double& sine, double& cosine) {
    constexpr double roundingShift = 6755399441055744.0;  // 1.5 x 2^52: adding it rounds to an integer
    const double k = (x * (2 / pi) + roundingShift) - roundingShift;
    const double r = x - k * (pi / 2);
    const double r2 = r * r;
    const double s =
        r *
        (1 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 + r2 * (-1.0 / 39916800))))));
    const double c =
        1 + r2 * (-0.5 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 +
                                                r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 + r2 * (1.0 / 479001600))))));
    switch (static_cast<std::int64_t>(k) & 3) {
        case 0:
            sine = s, cosine = c;
            break;
        case 1:
            sine = c, cosine = -s;
            break;
        case 2:
            sine = -s, cosine = -c;
            break;
        default:
            sine = -c, cosine = s;
            break;
    }
}

// The unit vector of the ordinary position p. The angles are those gf_distanceNm computes with,
// so that its haversine and the chord between two such vectors agree to rounding.
template <class Vector>
void lf_unitVector(GeoPos p, Vector& u) {
    double sinPhi = 0, cosPhi = 0, sinLambda = 0, cosLambda = 0;
    lf_sinCos(p.lat * degToRad, sinPhi, cosPhi);
    lf_sinCos(p.lon * degToRad, sinLambda, cosLambda);
    u = {cosPhi * cosLambda, cosPhi * sinLambda, sinPhi};
}

// The cell coordinates of a unit vector, biased to stay positive so that the conversion floors.
template <class Vector>
void lf_cellCoords(const Vector& u, double cellsPerUnit, std::int64_t (&c)[3]) {
    c[0] = static_cast<std::int64_t>(u.x * cellsPerUnit + kCellBias);
    c[1] = static_cast<std::int64_t>(u.y * cellsPerUnit + kCellBias);
    c[2] = static_cast<std::int64_t>(u.z * cellsPerUnit + kCellBias);
}

// An upper bound of the chord between the unit vectors of a and b: the path along a's parallel
// and then b's meridian is no shorter than the great circle, and the chord is shorter still.
double lf_moveBound(GeoPos a, GeoPos b) {
    return (std::fabs(a.lat - b.lat) + std::fabs(a.lon - b.lon)) * degToRad * (1 + 1e-9);
}

}  // namespace

std::uint64_t TaxiGrid::cellOf(const Vector& u) const {
    std::int64_t c[3];
    lf_cellCoords(u, cellsPerUnit_, c);
    return lf_cellKey(c[0], c[1], c[2]);
}

std::uint64_t TaxiGrid::cellOf(GeoPos p, Vector& u) const {
    if (!ordinary(p))
        return kOdd;
    lf_unitVector(p, u);
    return cellOf(u);
}

void TaxiGrid::cellsAround(GeoPos p, Vector& u, std::uint64_t (&cells)[27]) const {
    lf_unitVector(p, u);
    std::int64_t c[3];
    lf_cellCoords(u, cellsPerUnit_, c);
    std::size_t n = 0;
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dz = -1; dz <= 1; ++dz)
                cells[n++] = lf_cellKey(c[0] + dx, c[1] + dy, c[2] + dz);
}

// Two positions whose distance is at most the reach are at most 2 sin(reach / D) <= 2 reach / D
// apart along the chord; the margin covers the rounding of both ways of measuring. A coordinate of
// a placed vector may be off by the error of the fast sine and the slack of a move.
double TaxiGrid::chordLimit(double halfSpan) const {
    const double chord = 2 * (reachFactor_ * (halfSpan + largestHalfSpan_)) / earthDiameterNm;
    return (chord + 4 * kVectorError + kMoveSlack) * (1 + 1e-6) + 1e-12;
}

std::int32_t TaxiGrid::headOf(std::uint64_t cell) const {
    for (std::size_t s = lf_slotOf(cell, slotCells_.size());; s = (s + 1) & (slotCells_.size() - 1)) {
        if (slotCells_[s] == cell)
            return slotHeads_[s];
        if (slotCells_[s] == kOdd)
            return -1;
    }
}

void TaxiGrid::place(std::uint32_t record, std::uint64_t cell, const Vector& u) {
    keys_[record] = cell;
    placedVectors_[record] = u;
    if (cell == kOdd) {
        odd_.push_back(record);
        return;
    }
    if ((usedSlots_ + 1) * 2 > slotCells_.size())
        grow();
    std::size_t s = lf_slotOf(cell, slotCells_.size());
    while (slotCells_[s] != cell && slotCells_[s] != kOdd)
        s = (s + 1) & (slotCells_.size() - 1);
    if (slotCells_[s] == kOdd) {
        slotCells_[s] = cell;
        slotHeads_[s] = -1;
        ++usedSlots_;
    }
    entries_.push_back({record, slotHeads_[s]});
    slotHeads_[s] = static_cast<std::int32_t>(entries_.size() - 1);
}

// A table twice as long, filled again from the records' present cells (the entries left behind
// by moves are dropped).
void TaxiGrid::grow() {
    std::size_t slots = std::max<std::size_t>(64, slotCells_.size() * 2);
    while (slots < keys_.size() * 2 + 2)
        slots *= 2;
    slotCells_.assign(slots, kOdd);
    slotHeads_.assign(slots, -1);
    entries_.clear();
    odd_.clear();
    usedSlots_ = 0;
    for (std::size_t r = 0; r < keys_.size(); ++r)
        if (keys_[r] != kNone)
            place(static_cast<std::uint32_t>(r), keys_[r], placedVectors_[r]);
}

bool TaxiGrid::build(const std::vector<LiveAc>& records, double reachFactor) {
    keys_.clear();
    placedAt_.clear();
    placedVectors_.clear();
    slotCells_.clear();
    slotHeads_.clear();
    entries_.clear();
    odd_.clear();
    usedSlots_ = 0;
    builtCount_ = 0;
    largestHalfSpan_ = 0;
    // One pass over the records, which the tick has left in the caches or not, asking for their
    // lines a few records ahead: the positions, their vectors and the largest half span.
    constexpr std::size_t kAhead = 6;
    builtCount_ = records.size();
    keys_.resize(builtCount_);
    placedAt_.resize(builtCount_);
    placedVectors_.resize(builtCount_);
    for (std::size_t r = 0; r < builtCount_; ++r) {
        if (r + kAhead < builtCount_) {
            __builtin_prefetch(&records[r + kAhead].halfSpan);
            __builtin_prefetch(&records[r + kAhead].lat);
        }
        const LiveAc& a = records[r];
        if (a.halfSpan > largestHalfSpan_)
            largestHalfSpan_ = a.halfSpan;
        placedAt_[r] = a.pose();
        keys_[r] = ordinary(placedAt_[r]) ? kNone : kOdd;
        if (keys_[r] == kNone)
            lf_unitVector(placedAt_[r], placedVectors_[r]);
    }
    if (!std::isfinite(largestHalfSpan_)) {
        builtCount_ = 0;
        return false;
    }
    reachFactor_ = reachFactor;
    const double edge = std::clamp(chordLimit(largestHalfSpan_), kSmallestCell, 4.0);
    cellsPerUnit_ = 1 / edge;
    std::size_t slots = 64;
    while (slots < builtCount_ * 2 + 2)
        slots *= 2;
    slotCells_.assign(slots, kOdd);
    slotHeads_.assign(slots, -1);
    for (std::size_t r = 0; r < builtCount_; ++r)
        place(static_cast<std::uint32_t>(r), keys_[r] == kOdd ? kOdd : cellOf(placedVectors_[r]), placedVectors_[r]);
    return true;
}

bool TaxiGrid::update(const std::vector<LiveAc>& records, std::size_t from, std::size_t to) {
    for (std::size_t r = from; r < to; ++r) {
        const LiveAc& a = records[r];
        if (a.halfSpan > largestHalfSpan_)
            return false;
        const GeoPos p = a.pose();
        if (r >= keys_.size()) {
            keys_.resize(r + 1, kNone);
            placedAt_.resize(r + 1);
            placedVectors_.resize(r + 1);
        } else if (keys_[r] != kOdd && keys_[r] != kNone && lf_moveBound(p, placedAt_[r]) <= kMoveSlack) {
            continue;
        }
        placedAt_[r] = p;
        Vector u;
        const std::uint64_t cell = cellOf(p, u);
        if (cell == keys_[r])
            placedVectors_[r] = u;
        else
            place(static_cast<std::uint32_t>(r), cell, u);
    }
    return true;
}

namespace {

// The pass of the tick's loop; the traffic manager's thread alone reads and writes it.
struct GridPass {
    bool open = false;
    bool built = false;
    bool usable = true;
    std::int32_t tick = 0;
    std::size_t walked = 0;  // records read by this pass's walks through the list
    std::size_t next = 0;    // the records before it are up to date in the grid
};

GridPass pass;
TaxiGrid grid;

}  // namespace

TaxiGridPass::TaxiGridPass() {
    pass = GridPass{};
    pass.open = true;
    pass.tick = aiTick.load();
}

TaxiGridPass::~TaxiGridPass() {
    pass = GridPass{};
}

void gf_noteTaxiWalk(std::size_t recordsRead) {
    if (pass.open)
        pass.walked += recordsRead;
}

const TaxiGrid* gf_taxiGridFor(const LiveAc& a) {
    if (!pass.open || !pass.usable || aiTick.load() != pass.tick || liveAcs.empty())
        return nullptr;
    const std::less<const LiveAc*> before;
    if (before(&a, liveAcs.data()) || !before(&a, liveAcs.data() + liveAcs.size()))
        return nullptr;
    const auto self = static_cast<std::size_t>(&a - liveAcs.data());
    // The checks walk through the list until they have read it a few times over, about what a
    // build costs: a tick with a few checks costs what it always did, one with many at most that
    // much more than with a grid from its first check.
    if (!pass.built && pass.walked < kWalksBeforeGrid * liveAcs.size())
        return nullptr;
    if (!pass.built) {
        pass.built = true;
        pass.usable = grid.build(liveAcs, kTaxiReachFactor);
    } else if (self < pass.next) {
        pass.usable = false;
    } else {
        // The records the loop has passed since the last check, and those added since the build.
        pass.usable = grid.update(liveAcs, pass.next, self) && grid.update(liveAcs, grid.builtCount(), liveAcs.size());
    }
    pass.next = self;
    if (!pass.usable || !(a.halfSpan <= grid.largestHalfSpan()) || !TaxiGrid::ordinary(a.pose()))
        return nullptr;
    return &grid;
}

}  // namespace zeb
