#include "feed/feed_state.h"

namespace zeb {

std::atomic<double> latestFeedTime{0.0};
std::atomic<bool> rtProfessional{false};
std::atomic<bool> rtOnThisPc{false};
std::atomic<bool> readerErrorFlag{false};
std::atomic<bool> scanNowFlag{true};

}  // namespace zeb
