#include "base/window_status.h"

#include "platform/ui/window.h"

namespace zeb {

MainWindow mainWindow;

MainWindow::MainWindow() {
    // Every field has its initial value from its declaration; `ready` tells initInstance that
    // the object is complete.
    ready.store(true);
}

void gf_invalidateRegion(WindowRegion region) {
    if (ui::Window* window = mainWindow.hwnd.load(std::memory_order_acquire))
        window->invalidate(gf_regionRect(region));
}

void gf_setWindowText(std::string MainWindow::*field, std::string text, WindowRegion region) {
    {
        std::lock_guard lock(mainWindow.messageMutex);
        mainWindow.*field = std::move(text);
    }
    gf_invalidateRegion(region);
}

std::string gf_windowText(std::string MainWindow::*field) {
    std::lock_guard lock(mainWindow.messageMutex);
    return mainWindow.*field;
}

}  // namespace zeb
