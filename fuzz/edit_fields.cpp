// The window's edit fields as a user types into them: any UTF-16 text and Enter into one field of
// a headless main window. The first byte chooses the field (and whether a park airport is
// loaded, which opens the time-window field); the rest is the text, two bytes a UTF-16 unit.
// Nothing may escape the key hook, every number stays within its limits, and parameters.xml
// stays loadable.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <pugixml.hpp>
#include <stdlib.h>
#include <unistd.h>

#include "airportdata/airport_table.h"
#include "airportdata/park_file_state.h"
#include "base/config_params.h"
#include "base/exit_restart.h"
#include "base/parameters_xml.h"
#include "base/window_status.h"
#include "platform/ui/window.h"
#include "shell/controls.h"
#include "support/fuzz_support.h"

namespace {

using namespace zeb;

// The settings folders below a folder of the run's own, removed when the process ends. The
// working directory stays, so that libFuzzer finds its corpus folders given relative to it.
struct RunFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("dvtn-fuzz-edit-" + std::to_string(getpid()));
    RunFolder() {
        std::filesystem::create_directories(path / "Roaming" / "Dorvantine");
        std::filesystem::create_directories(path / "Local");
        setenv("APPDATA", (path / "Roaming").c_str(), 1);
        setenv("LOCALAPPDATA", (path / "Local").c_str(), 1);
    }
    ~RunFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct Setup {
    RunFolder folder;
    std::unique_ptr<ui::Window> window;
    Setup() {
        ui::WindowOptions options;
        options.display = ui::DisplayMode::Headless;
        window = ui::Window::create(options);
        mainWindow.hwnd.store(window.get());
        lf_createControls(*window);
        // A restart asked for by a field is only noted.
        gf_setExitSequence([](ExitReason, int) {});
        airportTable = {Airport{"EDDF", "FRA", 50.03, 8.57, 364}};
    }
};

GuiControl* const fields[] = {&AI_PACKAGE_ORDER,    &MATCHING_DEPTH, &LATERAL_RANGE,    &AUTO_RANGE_ABOVE_HEIGHT,
                              &CUSTOM_MAX_PARK,     &MAX_LIVE,       &AIRPORT_RANGE,    &AIRPORT_HEIGHT,
                              &parking_percentage,  &MAX_FIT_FL,     &ALL_INSTALL_PATH, &BLOCK_CALLSIGN,
                              &CALLSIGN_2_OBJECTID, &DESTINATION};

template <typename T>
void lf_checkLimits(const NumParameter<T>& p) {
    const T v = p.value;
    dvtn_fuzz::check(v >= p.minValue && v <= p.maxValue, "a number outside its limits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size == 0)
        return 0;
    ui::Window& window = *setup.window;
    GuiControl& field = *fields[data[0] % std::size(fields)];
    parkAirportLoaded.store((data[0] & 0x80) != 0);
    std::u16string text;
    for (std::size_t i = 1; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    exitingFlag.store(false);
    field.enable(true);
    window.setText(field.controlId, text);
    window.setFocus(field.controlId);
    window.pressKey(ui::Key::Enter);
    window.pumpUntilIdle();

    for (const auto* p : {&AI_PACKAGE_ORDER, &MATCHING_DEPTH, &LATERAL_RANGE, &AUTO_RANGE_ABOVE_HEIGHT,
                          &CUSTOM_MAX_PARK, &MAX_LIVE, &AIRPORT_RANGE, &AIRPORT_HEIGHT, &parking_percentage, &MAX_FIT})
        lf_checkLimits(*p);
    lf_checkLimits(MAX_FIT_FL);
    const float fit = MAX_FIT_FL.value;
    dvtn_fuzz::check(fit * 2 == static_cast<float>(static_cast<int>(fit * 2)), "a time window off the half hours");
    if (std::filesystem::exists(gf_parametersFile())) {
        pugi::xml_document doc;
        dvtn_fuzz::check(static_cast<bool>(doc.load_file(gf_parametersFile().c_str())), "parameters.xml unloadable");
    }
    return 0;
}
