#pragma once
// The quality factors of a stand list: how well its real and soft weekly use is known.
#include <vector>

#include "airportdata/apf_data.h"

namespace zeb {

// Over the given stands: {-1, -1} when no stand has an option; otherwise, per group, the average
// over all stands of min(20 n, 4000) + 10000 + 100 d + 12.5 h + 2 min(p, 600) x 0.00625 (n options,
// d distinct weekdays, h distinct half-hours, p half-hours summed; options with serial 0 left
// out; a stand without options of the group adds 0), rounded and limited to 0..100.
QualityFactors gf_qualityFactor(const std::vector<Stand>& stands);
// Over the stand list.
QualityFactors gf_qualityFactor();

}  // namespace zeb
