#include "shell/window_procedure.h"

#include <fmt/format.h>

#include "base/exit_restart.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/util/version.h"
#include "shell/controls.h"
#include "shell/main_window.h"
#include "shell/startup_thread.h"

namespace zeb {

namespace {

// The end of the program: the window's position is saved and the message loop ends with the
// exit code of the run's end; the entry then waits for the program's threads, writes the end
// time and closes Log.txt.
void lf_onQuit(ui::Window& window) {
    gf_saveWindowPosition(window.rect());
    window.postQuit(gf_exitCode(exitReason.load()));
}

}  // namespace

void gf_installWindowProcedure(ui::Window& window) {
    window.setPaintHandler([](ui::Canvas& canvas) { gf_paintWindow(canvas); });
    window.setCloseHandler([] {
        gf_showMessage(fmt::format("Close window button clicked, closing {} ...", programName), false);
        gf_requestExit(ExitReason::UserClosedSim, 0);
    });
    lf_createControls(window);
    // The controls' commands: every click repaints the settings area, whose labels follow the
    // settings.
    window.setCommandHandler([&window](ui::ControlId id) { lf_HandleWMCOMMAND(window, id); });
    window.setMessageHandler([&window](unsigned code, std::uintptr_t, std::intptr_t) {
        if (code == startUpMessage)
            gf_startStartUpThread();
        else if (code == quitMessage)
            lf_onQuit(window);
    });
}

}  // namespace zeb
