#pragma once
// The livery scan's tests: the small model database of the livery tests with airlines and
// registrations, the scan's lists emptied around each test, and aircraft.cfg writers.
#include <string>
#include <vector>

#include "base/worker_slots.h"
#include "livery_test_support.h"
#include "models/livery_scan_internal.h"

namespace dvtn_test {

class LiveryScanTest : public LiveryTest {
  protected:
    void SetUp() override {
        LiveryTest::SetUp();
        zeb::icaoAirlines = {"DLH", "BAW", "ZZZ", "PVT", "ABC", "KLM", "EZY"};
        zeb::dbaseRegcodes = {{"D-AIAB", {"DLH", "A320", "", false}},
                              {"G-EUUA", {"BAW", "A319", "EZY", true}},
                              {"D-EFGH", {"", "C172", "", false}},
                              {"N12", {"PVT", "C172", "", false}}};
        zeb::gf_listShortPvtRegcodes();
        zeb::modelFixes.clear();
        zeb::SUPPRESS_STUB.value = true;
        zeb::gf_resetLiveryScanState();
        zeb::scannedLiveries.clear();
        zeb::workerLimit.store(4);
    }
    void TearDown() override {
        zeb::gf_resetLiveryScanState();
        zeb::scannedLiveries.clear();
        LiveryTest::TearDown();
    }
    // One section's lines, its header first.
    static std::vector<std::string> section(std::vector<std::string> keys, std::string header = "[fltsim.0]") {
        keys.insert(keys.begin(), std::move(header));
        return keys;
    }
};

}  // namespace dvtn_test
