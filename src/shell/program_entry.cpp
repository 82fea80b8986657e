#include "shell/program_entry.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "base/exit_restart.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/util/version.h"
#include "platform/os/instance_lock.h"
#include "platform/os/utf_convert.h"
#include "shell/main_window.h"
#include "shell/window_procedure.h"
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

// Until the program's own exit sequence takes over, a requested exit ends the message loop once
// the delay has passed: the window saves its position, closes Log.txt and quits.
void lf_exitWithoutSequence(ExitReason reason, int delaySeconds) {
    gf_log(fmt::format("Exiting: {}", gf_exitReasonText(reason)));
    if (delaySeconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(delaySeconds));
    if (ui::Window* window = mainWindow.hwnd.load())
        window->post(kQuitMessage);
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
    gf_setExitSequence(lf_exitWithoutSequence);
    // Handled by the loop below, after the window has been shown and painted.
    window->post(kStartUpMessage);
    return window->runMessageLoop();
}

int gf_programMain(int, char**) {
    // A second instance ends at once, before it touches Log.txt.
    if (lf_instanceLock().acquire(instanceLockName) == os::InstanceLockResult::HeldElsewhere)
        return -1;
    try {
        gf_openLog();
        return gf_runApplication();
    } catch (const std::exception& e) {
        return lf_entryFailed(e);
    }
}

}  // namespace zeb
