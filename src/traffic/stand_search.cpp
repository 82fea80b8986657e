#include "traffic/stand_search.h"

#include "simlink/user_aircraft.h"

namespace zeb {

namespace {
constexpr double standNearNm = 0.029697624190064796;  // 55 m
GeoPos cachedPos;
std::string cachedId;
}  // namespace

std::string gf_findStandNear(const GeoPos& pos) {
    std::lock_guard lock(standListMutex);
    if (standList.empty() || !userOnGround)
        return "";
    if (pos.lat == cachedPos.lat && pos.lon == cachedPos.lon)
        return cachedId;
    double nearest = 900;
    std::string id;
    for (const Stand& s : standList) {
        const double d = gf_distanceNm(pos, s.pos());
        if (d <= standNearNm && d < nearest) {
            nearest = d;
            id = s.id;
        }
    }
    cachedPos = pos;
    cachedId = id;
    return id;
}

}  // namespace zeb
