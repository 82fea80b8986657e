#include "base/message_line.h"

#include <fmt/format.h>

#include "base/log.h"
#include "base/window_status.h"

namespace zeb {

namespace {

// A message counts as shown from its own second; 0 is kept for "nothing to clear".
std::uint32_t lf_shownMark(std::uint32_t seconds) {
    return seconds == 0 ? 1u : seconds;
}

}  // namespace

void gf_showMessage(std::string_view text, bool log) {
    MainWindow& w = mainWindow;
    std::lock_guard lock(w.messageMutex);
    if (!w.errorText.empty())
        return;
    w.messageText = text;
    w.messageShownAt.store(text.empty() ? 0u : lf_shownMark(w.messageSeconds.load(std::memory_order_relaxed)),
                           std::memory_order_relaxed);
    if (log && !text.empty())
        gf_log(text);
    gf_invalidateRegion(WindowRegion::MessageStrip);
}

void gf_clearMessage() {
    gf_showMessage("", true);
}

void gf_showError(std::string_view text) {
    MainWindow& w = mainWindow;
    std::lock_guard lock(w.messageMutex);
    w.messageText.clear();
    w.messageShownAt.store(0, std::memory_order_relaxed);
    w.errorText = text;
    gf_log(fmt::format("Error {}", text));
    gf_invalidateRegion(WindowRegion::MessageStrip);
}

void gf_clearError() {
    MainWindow& w = mainWindow;
    std::lock_guard lock(w.messageMutex);
    w.errorText.clear();
    gf_invalidateRegion(WindowRegion::MessageStrip);
}

void gf_tickMessageClock() {
    MainWindow& w = mainWindow;
    const std::uint32_t now = w.messageSeconds.fetch_add(1, std::memory_order_relaxed) + 1;
    // The test and the clearing are one step under the mutex, so that a message shown by
    // another thread in between is not cleared early.
    std::lock_guard lock(w.messageMutex);
    const std::uint32_t shownAt = w.messageShownAt.load(std::memory_order_relaxed);
    if (shownAt == 0 || now - shownAt < 25 || !w.errorText.empty())
        return;
    w.messageText.clear();
    w.messageShownAt.store(0, std::memory_order_relaxed);
    gf_invalidateRegion(WindowRegion::MessageStrip);
}

void gf_resetMessageLine() {
    MainWindow& w = mainWindow;
    std::lock_guard lock(w.messageMutex);
    w.messageText.clear();
    w.errorText.clear();
    w.messageSeconds.store(0, std::memory_order_relaxed);
    w.messageShownAt.store(0, std::memory_order_relaxed);
    gf_invalidateRegion(WindowRegion::MessageStrip);
}

}  // namespace zeb
