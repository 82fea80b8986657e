// The main window's repaint: the whole client area, and one counter (the live aircraft count of
// the status band, 78 x 16 pixels), whose cost should follow its area. Headless by default; with
// DVTN_BENCH_DISPLAY=x11 (and DISPLAY naming an X server) the window is a real one and every
// repaint waits until the server shows it, so the presenter's conversion is counted too.
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "feed/feed_state.h"
#include "platform/ui/window.h"
#include "shell/main_window.h"

namespace {

constexpr zeb::ui::Rect counter = zeb::ui::Rect::fromSize(642, 91, 78, 16);

// Every status the window shows is set, so a full repaint draws all its texts.
void lf_fillStatus() {
    using zeb::MainWindow;
    using zeb::WindowRegion;
    zeb::MainWindow& w = zeb::mainWindow;
    w.simConnected.store(true);
    w.flightRunning.store(true);
    w.rtLinkUp.store(true);
    w.trafficRunPending.store(false);
    zeb::trafficStatus.store(zeb::FeedStatus::Receiving);
    zeb::weatherStatus.store(zeb::FeedStatus::Receiving);
    w.qnhShown.store(1013);
    w.liveCount.store(42);
    w.liveryCount.store(1234);
    w.parvolanCount.store(310);
    w.thirdpCount.store(77);
    w.parkFileRead.store(true);
    w.parkUpdates.store(12);
    w.standCount.store(317);
    w.parkedLiveCount.store(9);
    w.parkedStaticCount.store(88);
    w.maxParkCount.store(95);
    w.maxParkPercent.store(30);
    w.avgLiveParkedHours.store(10.5f);
    w.avgStaticHours.store(3.0f);
    const std::pair<std::string MainWindow::*, const char*> texts[] = {
        {&MainWindow::simName, "MSFS 2024"},
        {&MainWindow::userStand, "V155"},
        {&MainWindow::userAcText, "Airbus A320neo Lufthansa"},
        {&MainWindow::rtEditionText, "RT9 edition: professional"},
        {&MainWindow::parkIcaoText, "EDDF (FRA)"},
        {&MainWindow::parkAirportName, "Frankfurt Main"},
        {&MainWindow::parkPublisher, "stock"},
        {&MainWindow::qualityText, "80/45"},
        {&MainWindow::reservedStandText, "V155"},
        {&MainWindow::messageText, "Traffic injection running, 42 aircraft in the simulator"},
    };
    for (const auto& [field, text] : texts)
        zeb::gf_setWindowText(field, text, WindowRegion::Header);
}

std::unique_ptr<zeb::ui::Window> lf_window(std::string* error) {
    zeb::ui::WindowOptions options;
    options.caption = u"Dorvantine";
    options.rect = zeb::ui::Rect::fromSize(0, 0, zeb::clientWidth, zeb::clientHeight);
    const char* mode = std::getenv("DVTN_BENCH_DISPLAY");
    options.display =
        mode && std::string_view(mode) == "x11" ? zeb::ui::DisplayMode::X11 : zeb::ui::DisplayMode::Headless;
    auto window = zeb::ui::Window::create(options, error);
    if (!window)
        return window;
    window->setPaintHandler([](zeb::ui::Canvas& canvas) { zeb::gf_paintWindow(canvas); });
    lf_fillStatus();
    window->pumpUntilIdle();
    window->waitUntilShown();
    return window;
}

void lf_repaint(benchmark::State& state, const zeb::ui::Rect& area) {
    std::string error;
    auto window = lf_window(&error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        window->invalidate(area);
        window->pumpUntilIdle();
        window->waitUntilShown();
    }
    state.counters["pixels"] = static_cast<double>(area.width() * area.height());
}

void BM_FullRepaint(benchmark::State& state) {
    lf_repaint(state, zeb::ui::Rect{0, 0, zeb::clientWidth, zeb::clientHeight});
}

void BM_CounterRepaint(benchmark::State& state) {
    lf_repaint(state, counter);
}

}  // namespace

BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CounterRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();
