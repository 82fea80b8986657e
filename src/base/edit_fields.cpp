// Edit-field write-back: the setting's value shown again in its field. The control repaints
// itself at the window's next paint.
#include "base/edit_fields.h"

#include <fmt/format.h>

#include "base/log.h"
#include "base/util/clocks.h"
#include "base/window_status.h"
#include "platform/os/utf_convert.h"
#include "platform/ui/window.h"

namespace zeb {

namespace {

void lf_setEditText(const GuiControl& field, const std::string& text) {
    try {
        field.setControlText(gf_utf8ToWide(text));
        gf_invalidateRegion(WindowRegion::SettingsArea);
    } catch (const std::exception& e) {
        gf_log(e.what());
    }
}

}  // namespace

void gf_refreshIntEdit(GuiNumParameter<int>& field) {
    lf_setEditText(field, fmt::format("{}", field.value.load()));
}

void gf_refreshFloatEdit(GuiNumParameter<float>& field) {
    lf_setEditText(field, gf_hoursText(field.value));
}

void gf_refreshStringEdit(GuiStringParameter& field) {
    lf_setEditText(field, field.getValue());
}

void gf_clearEdit(std::uint16_t controlId) {
    if (ui::Window* window = mainWindow.hwnd.load())
        window->setText(controlId, u"");
}

}  // namespace zeb
