// The model and airline database as the download server's dbase.zip delivers it, the bytes of
// input/temp2.xml: reading it (with the decoders of its coded registrations, airlines and
// types) either fills the tables with usable values or refuses the file with one of the
// database's errors; nothing else may come out of it.
#include "models/model_database.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "support/fuzz_support.h"

using dvtn_fuzz::check;

namespace {

void lf_checkTables() {
    for (const auto& [type, half] : zeb::halfWingspans)
        check(std::isfinite(half) && half >= 0, "a half wing span that is not a finite length");
    for (const double half : zeb::categoryHalfWingspans)
        check(std::isfinite(half) && half >= 0, "a category's half span that is not a finite length");
    check(std::isfinite(zeb::maxHalfWingspan) && zeb::maxHalfWingspan >= 0, "largest half span not a finite length");
    for (const auto& group : zeb::similarGroups)
        check(std::is_sorted(group.begin(), group.end()), "a similar-types group not sorted");
    for (const auto& [reg, record] : zeb::dbaseRegcodes) {
        check(reg.empty() || zeb::gf_findRegcodeData(reg).has_value(), "a registration of the table is not found");
        (void)zeb::gf_modelCategory(record.type);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = dvtn_fuzz::writeInput("input/temp2.xml", dvtn_fuzz::asText(data, size));
    try {
        zeb::gf_readDbaseFile(file);
    } catch (const std::runtime_error&) {
        return 0;  // the database's errors, the decoders' and the file system's
    } catch (const std::out_of_range&) {
        return 0;  // a decoder's
    }
    lf_checkTables();
    return 0;
}
