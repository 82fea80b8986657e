#include "shell/message_line.h"

#include <atomic>

#include <fmt/format.h>

#include "shell/log.h"

// Until the main window draws them, the two lines exist only in Log.txt.
namespace zeb {

namespace {
std::atomic<bool> errorShown{false};
}

void gf_showMessage(std::string_view text, bool log) {
    if (errorShown.load()) return;
    if (log && !text.empty()) gf_log(text);
}

void gf_showError(std::string_view text) {
    errorShown.store(true);
    gf_log(fmt::format("Error {}", text));
}

void gf_clearMessage() { gf_showMessage({}, false); }

void gf_clearError() { errorShown.store(false); }

}  // namespace zeb
