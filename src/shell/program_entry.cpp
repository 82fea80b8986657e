#include "shell/program_entry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/exit_restart.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/thread_registry.h"
#include "base/util/clocks.h"
#include "base/util/version.h"
#include "models/cfg_titles.h"
#include "platform/os/instance_lock.h"
#include "platform/os/stop_signals.h"
#include "platform/os/utf_convert.h"
#include "platform/sim/embedded_sim.h"
#include "shell/exit_sequence.h"
#include "shell/main_window.h"
#include "shell/traffic_run.h"
#include "shell/window_procedure.h"
#include "simlink/sim_connection.h"
#include "traffic/traffic_manager_calls.h"

namespace zeb {

namespace {

// The single-instance lock stands for the whole process: it is never given up, the end of the
// process releases it.
os::InstanceLock& lf_instanceLock() {
    static os::InstanceLock lock;
    return lock;
}

// The entry's own failures end the process with one line on stderr (and in Log.txt when it is
// open) and a non-zero exit code.
int lf_entryFailed(const std::exception& e) {
    gf_logHighlighted(fmt::format("{} cannot start: {}", programName, e.what()));
    std::fprintf(stderr, "%s cannot start: %s\n", std::string(programName).c_str(), e.what());
    return 1;
}

// After the message loop: the threads the program started end (the simulator link is stopped
// and joined), the end time is written and Log.txt closed. A thread still running after the
// bound is logged by name, and the process then ends at once, before any static object it might
// still use is destroyed.
int lf_endProcess(int code) {
    gf_requestSimClientStop();
    const std::vector<std::string> left = gf_waitForThreads(std::chrono::seconds(3));
    for (const std::string& name : left)
        gf_logHighlighted(fmt::format("Thread {} still runs at the end", name));
    if (left.empty() || std::find(left.begin(), left.end(), simClientThreadName) == left.end())
        gf_joinSimClient();
    gf_log(gf_utcTimeText(static_cast<std::int64_t>(std::time(nullptr))));
    gf_closeLog();
    if (!left.empty()) {
        std::fflush(nullptr);
        std::quick_exit(code);
    }
    return code;
}

// The UDP ports of the readers: RealTraffic's, unless DVTN_READER_PORTS names two others as
// "weather,traffic" (tests that run the program beside each other).
void lf_readReaderPorts() {
    const char* text = std::getenv("DVTN_READER_PORTS");
    if (!text)
        return;
    unsigned weather = 0, traffic = 0;
    if (std::sscanf(text, "%u,%u", &weather, &traffic) == 2 && weather > 0 && weather < 65536 && traffic > 0 &&
        traffic < 65536)
        readerPorts = {static_cast<std::uint16_t>(weather), static_cast<std::uint16_t>(traffic)};
}

}  // namespace

int gf_runApplication() {
    // The feed and the simulator link reach the traffic manager through the calls it installs.
    gf_installTrafficManagerCalls();
    // The window's title, which is also the name of its class.
    const std::u16string title = gf_utf8ToWide(std::string(programName));
    if (!initInstance(title)) {
        gf_log("initInstance failed");
        return 0;
    }
    // The settings folder: one level below the user's roaming folder, which exists.
    if (!std::filesystem::exists(appDataFolder()))
        std::filesystem::create_directory(appDataFolder());
    ui::Window* window = mainWindow.hwnd.load();
    gf_installExitSequence();
    lf_readReaderPorts();
    // Ctrl+C and SIGTERM count as the close button.
    os::StopSignals signals;
    signals.start([window] { window->requestClose(); });
    // Handled by the loop below, after the window has been shown and painted.
    window->post(startUpMessage);
    const int code = window->runMessageLoop();
    signals.stop();
    return lf_endProcess(code);
}

int gf_programMain(int, char**) {
    // A second instance ends at once, before it touches Log.txt.
    if (lf_instanceLock().acquire(instanceLockName) == os::InstanceLockResult::HeldElsewhere)
        return -1;
    // Before any other thread starts, so that every thread inherits it.
    os::StopSignals::block();
    try {
        gf_openLog();
        // The embedded simulator knows every title the livery scan stores.
        gf_setSimTitleReader(gf_addCfgTitles);
        return gf_runApplication();
    } catch (const std::exception& e) {
        return lf_entryFailed(e);
    }
}

}  // namespace zeb
