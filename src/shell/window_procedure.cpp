#include "shell/window_procedure.h"

#include <ctime>

#include <fmt/format.h>

#include "base/exit_restart.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/util/clocks.h"
#include "base/util/version.h"
#include "shell/main_window.h"

namespace zeb {

namespace {

void lf_onStartUp() {
    // The start-up thread is not part of the program yet: the message only marks the moment at
    // which it would begin, after the window has been shown and painted.
    gf_log("Start-up would begin now (no start-up thread in this build)");
}

void lf_onQuit(ui::Window& window) {
    gf_saveWindowPosition(window.rect());
    gf_log(gf_utcTimeText(static_cast<std::int64_t>(std::time(nullptr))));
    gf_closeLog();
    window.postQuit(0);
}

}  // namespace

void gf_installWindowProcedure(ui::Window& window) {
    window.setPaintHandler([](ui::Canvas& canvas) { gf_paintWindow(canvas); });
    window.setCloseHandler([] {
        gf_showMessage(fmt::format("Close window button clicked, closing {} ...", programName), false);
        gf_requestExit(ExitReason::UserClosedSim, 0);
    });
    // The controls' commands: every click repaints the settings area, whose labels follow the
    // settings.
    window.setCommandHandler([](ui::ControlId) { gf_invalidateRegion(WindowRegion::SettingsArea); });
    window.setMessageHandler([&window](unsigned code, std::uintptr_t, std::intptr_t) {
        if (code == kStartUpMessage)
            lf_onStartUp();
        else if (code == kQuitMessage)
            lf_onQuit(window);
    });
}

}  // namespace zeb
