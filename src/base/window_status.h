#pragma once
// The status board of the main window, as the subsystems write it: its regions and every status
// value it shows. The window itself (shell/main_window.h) paints them; this header needs only
// the window's handle, forward-declared.
//
// `mainWindow` holds the window's handle and every status value that the subsystems show in
// it. Other threads never draw: they store a value and invalidate the region that shows it, and
// the GUI thread repaints that region at its next WM_PAINT.
//
// How to write a status value from any thread:
//   - numbers and flags are atomics: store (relaxed is enough), then invalidate the region, e.g.
//       mainWindow.qnhShown.store(1013, std::memory_order_relaxed);
//       gf_invalidateRegion(WindowRegion::StatusBand);
//   - texts are assigned under `messageMutex`, then the region is invalidated; gf_setWindowText
//     does both:
//       gf_setWindowText(&MainWindow::userAcText, title, WindowRegion::StatusBand);
//   Never hold `messageMutex` while waiting for another thread.
//
// Who writes what (region to invalidate in brackets):
//   simulator link [StatusBand]: simConnected, simName (the simulator label), flightRunning (the
//     window's copy of simRunning), userAcText (the user-aircraft label, its title or
//     "Unknown (encrypted?) aircraft"), userModelKnown (the span-known mark: the user aircraft's
//     model and half wing span were recognised), userStand;
//   live traffic feed [StatusBand]: rtLinkUp, rtEditionText, qnhShown; and the two feed
//     statuses, which live beside the feed's state as zeb::trafficStatus and
//     zeb::weatherStatus (feed/feed_state.h, FeedStatus values).
//   airport parking data [ParkBand]: parkAirportName, parkPublisher, handmadeParkFile,
//     qualityText, standCount, parkTrafficWeek; [SettingsArea]: tbloAirportCount;
//   traffic manager [ParkBand]: parkIcaoText (the current park airport's icaoAndIata, empty when
//     none), reservedStandText, reservedStandFound, parkFileRead, softFitShown (softStaticsPlanned:
//     soft options are in the static plan), parkUpdates, maxParkCount, maxParkPercent, avgStaticHours
//     (avgStaticParkedHours), avgLiveParkedHours, parkedLiveCount,
//     parkedStaticCount; [SettingsArea]: minutesToRenewal, objectIdText (the object-id text
//     beside CALLSIGN_2_OBJECTID); [StatusBand]: liveCount;
//   shell [StatusBand]: liveryCount, parvolanCount, thirdpCount; trafficRunPending.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/ui/geometry.h"

namespace zeb {

namespace ui {
class Window;
}

// The fixed regions of the window's client area, filled and repainted one by one.
enum class WindowRegion { Header, StatusBand, SettingsArea, ParkBand, MessageStrip };

// Client rectangle of a region, left-top to right-bottom (right and bottom exclusive).
constexpr ui::Rect gf_regionRect(WindowRegion region) {
    switch (region) {
        case WindowRegion::Header:
            return {0, 0, 880, 28};
        case WindowRegion::StatusBand:
            return {0, 28, 880, 112};
        case WindowRegion::SettingsArea:
            return {0, 112, 880, 392};
        case WindowRegion::ParkBand:
            return {0, 392, 880, 448};
        case WindowRegion::MessageStrip:
            return {0, 448, 880, 476};
    }
    return {0, 0, 0, 0};
}

class MainWindow {
  public:
    MainWindow();
    virtual ~MainWindow() = default;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Guards messageText, errorText, messageShownAt, the status texts below and the painting of
    // the message strip. Always taken last (only the log's mutex may be taken inside it).
    std::mutex messageMutex;

    // The main window; null until it is created. Written once on the GUI thread before any
    // other thread starts.
    std::atomic<ui::Window*> hwnd{nullptr};

    // Message line and error line (under messageMutex).
    std::string messageText;
    std::string errorText;

    // Status texts (each under messageMutex).
    std::string userAcText;
    std::string parkAirportName;
    std::string parkPublisher;
    std::string qualityText;
    std::string simName;
    std::string rtEditionText;
    std::string userStand;
    std::string objectIdText;
    std::string parkIcaoText;
    std::string reservedStandText;

    // Status numbers and flags.
    std::atomic<float> avgStaticHours{-1.0f};
    std::atomic<float> avgLiveParkedHours{-1.0f};
    std::atomic<std::uint64_t> liveCount{0};
    std::atomic<std::uint64_t> parvolanCount{0};
    std::atomic<std::uint64_t> thirdpCount{0};
    std::atomic<std::uint64_t> liveryCount{0};
    std::atomic<std::uint64_t> parkedLiveCount{0};
    std::atomic<std::uint64_t> parkedStaticCount{0};
    std::atomic<std::uint64_t> standCount{0};
    const int parkRowY = 399;
    std::atomic<int> maxParkPercent{0};
    std::atomic<int> qnhShown{0};
    std::atomic<int> maxParkCount{0};
    std::atomic<int> minutesToRenewal{0};
    std::atomic<int> parkTrafficWeek{0};
    std::atomic<int> tbloAirportCount{0};
    // Seconds clock of the message line and the second the current message was shown (0: no
    // message waits to be cleared).
    std::atomic<std::uint32_t> messageSeconds{0};
    std::atomic<std::uint32_t> messageShownAt{0};
    std::atomic<int> parkUpdates{0};
    std::atomic<bool> handmadeParkFile{false};
    std::atomic<bool> trafficRunPending{true};
    std::atomic<bool> rtLinkUp{false};
    std::atomic<bool> parkFileRead{false};
    std::atomic<bool> simConnected{false};
    std::atomic<bool> flightRunning{false};
    std::atomic<bool> userModelKnown{true};
    std::atomic<bool> softFitShown{false};
    std::atomic<bool> reservedStandFound{false};
    std::atomic<bool> ready{false};
};

extern MainWindow mainWindow;

// Queues a repaint of one region (with background erase). Callable from any thread; does
// nothing before the window exists. Never waits for the GUI thread.
void gf_invalidateRegion(WindowRegion region);

// Assigns one status text of mainWindow under messageMutex and invalidates the region that
// shows it. Callable from any thread.
void gf_setWindowText(std::string MainWindow::*field, std::string text, WindowRegion region);

// Copy of one status text, taken under messageMutex.
std::string gf_windowText(std::string MainWindow::*field);

}  // namespace zeb
