/*
 * Turns Enter in an edit field into a checked and stored setting. The hooks made at the end of the
 * file catch the key and call the entry function for that kind of field, which clears the message
 * line, reads the control's text and converts and tests it before anything is stored. Rejected
 * input leaves the setting as it was. Fields are told apart by comparing addresses with the global
 * parameter objects, so a field with its own follow-up needs its own branch. Longer work is left
 * to the main loop, through atomic request flags that are raised after the new value is in place.
 */
#include "shell/edit_commands.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "airportdata/park_file_state.h"
#include "base/config_params.h"
#include "base/edit_fields.h"
#include "base/exit_restart.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/parameters_xml.h"
#include "base/util/string_helpers.h"
#include "base/util/version.h"
#include "base/window_status.h"
#include "platform/os/utf_convert.h"
#include "shell/controls.h"
#include "shell/run_requests.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_list.h"
#include "traffic/traffic_reset.h"

namespace fs = std::filesystem;

namespace zeb {

namespace {

// A typed number without digits.
struct InvalidNumber : std::invalid_argument {
    InvalidNumber() : std::invalid_argument("invalid input") {}
};

// Without a window the result is empty, which callers cannot tell from a field the user emptied.
// The limit counts UTF-16 units, not characters.
std::u16string lf_fieldText(std::uint16_t controlId, std::size_t maxUnits) {
    ui::Window* window = mainWindow.hwnd.load();
    if (!window)
        return {};
    std::u16string text = window->text(controlId);
    if (text.size() > maxUnits)
        text.resize(maxUnits);
    return text;
}

// Leading blanks skipped, an optional sign, then the number up to the first character that
// does not belong to it.
std::string_view lf_numberStart(const std::string& text) {
    // The view points into the caller's string, so that string has to outlive the result.
    std::string_view s(text);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r' ||
                          s.front() == '\v' || s.front() == '\f'))
        s.remove_prefix(1);
    // std::from_chars accepts a leading minus but not a plus, so "+5" would be rejected if the
    // sign stayed.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    return s;
}

int lf_parseInt(const std::string& text) {
    const std::string_view s = lf_numberStart(text);
    int v = 0;
    // Conversion stops at the first character that does not fit: "12abc" gives 12 and "3.7" gives
    // 3, while "abc" has no digits and counts as invalid. The locale plays no part.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::invalid_argument)
        throw InvalidNumber();
    if (r.ec == std::errc::result_out_of_range)
        throw std::out_of_range("out of range");
    return v;
}

float lf_parseFloat(const std::string& text) {
    const std::string_view s = lf_numberStart(text);
    float v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // std::from_chars also reads "inf" and "nan" as numbers; the finiteness test turns them into
    // invalid input before they can reach the limits. The decimal sign is a point, so "3,5" gives
    // 3.
    if (r.ec == std::errc::invalid_argument || (r.ec == std::errc() && !std::isfinite(v)))
        throw InvalidNumber();
    if (r.ec == std::errc::result_out_of_range)
        throw std::out_of_range("out of range");
    return v;
}

// Changes ASCII letters only. The bytes of longer UTF-8 characters lie outside a to z and pass
// through untouched.
std::string lf_capitals(std::string t) {
    for (char& c : t)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return t;
}

// The follow-up of a number field whose value was stored.
void lf_afterIntField(GuiNumParameter<int>& field, int before) {
    if (&field == &CUSTOM_MAX_PARK || &field == &parking_percentage) {
        lf_parkingChanged();
    } else if (&field == &LATERAL_RANGE) {
        apfSettingsChanged.store(true);
        gf_setLateralRange(LATERAL_RANGE.value);
    } else if (&field == &MAX_LIVE) {
        // With a park airport loaded the new limit counts as a change to that airport's settings;
        // otherwise it is kept as the user's own limit. The request to apply it is raised in both
        // cases.
        if (parkAirportLoaded.load())
            apfSettingsChanged.store(true);
        else
            userMaxLive.store(MAX_LIVE.value);
        applyMaxLiveRequest.store(true);
    } else if (&field == &MATCHING_DEPTH) {
        // The field already holds the new value here, hence the separate before. Going from 2 to 3
        // raises the request, going from 3 to 2 does not.
        if (MATCHING_DEPTH.value > before)
            clearNoLiveryRequest.store(true);
    }
}

void lf_enterBlockCallsign(const std::string& typed) {
    if (typed.empty()) {
        if (!BLOCK_CALLSIGN.value.empty())
            lf_unblockCallsign();
        return;
    }
    // The length is counted in bytes of the trimmed text, from 4 to 8 inclusive. The refresh below
    // puts the stored callsign back in place of the rejected one.
    if (typed.size() < 4 || typed.size() > 8) {
        gf_showMessage(fmt::format("callsign \"{}\" is not valid", typed), true);
        gf_refreshStringEdit(BLOCK_CALLSIGN);
        return;
    }
    const std::string t = lf_capitals(typed);
    if (BLOCK_CALLSIGN.value == t) {
        gf_showMessage(fmt::format("callsign \"{}\" was already set ...", t), true);
        gf_refreshStringEdit(BLOCK_CALLSIGN);
        return;
    }
    BLOCK_CALLSIGN.setValue(t);
    gf_refreshStringEdit(BLOCK_CALLSIGN);
    UNBLOCK_BUTTON.enable(true);
    gf_showMessage(fmt::format("live aircraft with callsign \"{}\" will be blocked", t), true);
    // Raised last, so that the main loop finds the new callsign when it sees the request.
    blockCallsignRequest.store(true);
}

void lf_enterDestination(const std::string& typed) {
    if (typed.empty()) {
        DESTINATION.setValue("");
        // Enabled while there is no destination; lf_setDestination disables it again.
        REREAD_BUTTON.enable(true);
        gf_showMessage("destination set to empty", true);
        return;
    }
    if (typed.size() != 4) {
        gf_showMessage(fmt::format("destination \"{}\" is not valid", typed), true);
        gf_refreshStringEdit(DESTINATION);
        return;
    }
    // Capitals come before the comparison, so "eddf" typed over a stored "EDDF" is answered as
    // already set and needs no lookup.
    const std::string t = lf_capitals(typed);
    if (DESTINATION.value == t) {
        gf_showMessage(fmt::format("destination \"{}\" was already set ...", t), true);
        gf_refreshStringEdit(DESTINATION);
        return;
    }
    // The lookup comes before anything is stored, so an unknown code leaves the old destination in
    // force and the refresh shows it again.
    const std::optional<Airport> airport = gf_findAirport(t);
    if (!airport) {
        gf_showMessage(fmt::format("destination \"{}\" is unknown ...", t), true);
        gf_refreshStringEdit(DESTINATION);
        return;
    }
    lf_setDestination(t, *airport, false);
}

void lf_enterCallsignToFind(const std::string& typed) {
    if (!typed.empty()) {
        // There is no test for an unchanged callsign: entering the same one again starts a new
        // search. Emptying the field only clears the value and raises no request.
        CALLSIGN_2_OBJECTID.value = lf_capitals(typed);
        gf_refreshStringEdit(CALLSIGN_2_OBJECTID);
        findCallsignRequest.store(true);
    } else if (!CALLSIGN_2_OBJECTID.value.empty()) {
        CALLSIGN_2_OBJECTID.value = "";
        gf_refreshStringEdit(CALLSIGN_2_OBJECTID);
    }
}

// Existence through an error code: a query that fails counts as "does not exist".
bool lf_exists(const fs::path& p) {
    std::error_code ec;
    const bool e = fs::exists(p, ec);
    return e && !ec;
}

}  // namespace

std::string lf_readEditText(std::uint16_t controlId) {
    try {
        return gf_trim(gf_wideToUtf8(lf_fieldText(controlId, 2047)));
    } catch (const std::exception& e) {
        gf_log(e.what());
        return {};
    }
}

bool lf_processTbInt(GuiNumParameter<int>& field) {
    std::string text;
    try {
        text = gf_wideToUtf8(lf_fieldText(field.controlId, 511));
    } catch (const std::exception& e) {
        gf_log(e.what());
        gf_refreshIntEdit(field);
        return false;
    }
    bool stored = false;
    try {
        if (!text.empty()) {
            // The text is not trimmed on this path, so a field holding just a blank is not empty:
            // it fails here as invalid input instead of taking the default.
            const int v = lf_parseInt(text);
            // The typed number is compared before the limits apply. With a stored 100 that is also
            // the upper limit, typing 150 counts as a change, is clamped to 100 and returns true.
            if (v == field.value) {
                gf_showMessage(fmt::format("Same {} value {}, no changes made", field.name, v), true);
            } else {
                field.setClamped(v);
                if (&field != &parking_percentage)
                    field.save();
                stored = true;
            }
        } else if (&field == &parking_percentage) {
            // Emptying this field means zero, not the default that the other number fields fall
            // back to.
            field.value = 0;
            stored = true;
        } else {
            field.setClamped(field.defaultValue);
            field.save();
            stored = true;
        }
        if (stored)
            gf_showMessage(fmt::format("The new {} is {}", field.name, field.value.load()), false);
    } catch (const InvalidNumber&) {
        // Has to stand before the general handler, since InvalidNumber is a std::exception too. A
        // number too large for int lands in the general one and is logged.
        gf_showMessage(fmt::format("invalid input: {}", text), true);
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{}: {}, h={} ", "lf_processTbInt", e.what(), text));
    }
    // Runs after success and failure alike, so the field shows the value in force: the clamped
    // one, or the old one after a rejection.
    gf_refreshIntEdit(field);
    return stored;
}

bool lf_processTbFloat() {
    GuiNumParameter<float>& field = MAX_FIT_FL;
    std::string text;
    try {
        text = gf_wideToUtf8(lf_fieldText(field.controlId, 511));
    } catch (const std::exception& e) {
        gf_log(e.what());
        gf_refreshFloatEdit(field);
        return false;
    }
    bool stored = false;
    try {
        if (!text.empty()) {
            const float v = lf_parseFloat(text);
            if (v == field.value) {
                gf_showMessage(fmt::format("Same {} value {}, no changes made", field.name, v), true);
            } else {
                field.setClamped(v);
                // MAX_FIT holds the same setting as a whole number of half steps, and the float is
                // derived back from it, which snaps the input to halves. Within the limits, 3.3
                // gives lround(6.6) = 7, so MAX_FIT is 6 and the field becomes 6 * 0.5 + 0.5 =
                // 3.5; 3.2 gives 5 and 3.0. MAX_FIT is the one saved here.
                MAX_FIT.setClamped(static_cast<int>(std::lround(2.0f * field.value.load())) - 1);
                MAX_FIT.save();
                field.setClamped(static_cast<float>(MAX_FIT.value) * 0.5f + 0.5f);
                stored = true;
            }
        } else {
            // Both defaults are taken as they stand, without the conversion above, so they have to
            // agree by the same relation: the float is half of MAX_FIT plus 0.5.
            field.setClamped(field.defaultValue);
            MAX_FIT.setClamped(MAX_FIT.defaultValue);
            MAX_FIT.save();
            stored = true;
        }
        if (stored)
            gf_showMessage(fmt::format("The new {} is {:.1F}", field.name, field.value.load()), false);
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}, h={} ", "lf_processTbFloat", e.what(), text));
    }
    gf_refreshFloatEdit(field);
    return stored;
}

void lf_enterIntField(GuiNumParameter<int>& field) {
    gf_clearMessage();
    // Copied now because lf_processTbInt overwrites the field.
    const int before = field.value;
    if (lf_processTbInt(field))
        lf_afterIntField(field, before);
}

void lf_enterMaxFitField() {
    gf_clearMessage();
    // Without a park airport Enter does no more than clear the message line; the typed text stays
    // in the field.
    if (!parkAirportLoaded.load())
        return;
    if (lf_processTbFloat())
        lf_parkingChanged();
}

void lf_enterTextField(GuiStringParameter& field) {
    gf_clearMessage();
    const std::string t = lf_readEditText(field.controlId);
    if (&field == &BLOCK_CALLSIGN)
        lf_enterBlockCallsign(t);
    else if (&field == &DESTINATION)
        lf_enterDestination(t);
    else if (&field == &CALLSIGN_2_OBJECTID)
        lf_enterCallsignToFind(t);
    else if (&field == &ALL_INSTALL_PATH)
        lf_newSimPath(MSFS_2020.value ? MSFS_INSTALL_PATH : MSFS_2024_INSTALL_PATH, t);
}

void lf_newSimPath(StringParameter& target, const std::string& text) {
    gf_clearError();
    gf_clearMessage();
    if (text.empty()) {
        if (!target.value.empty())
            target.setValue("");
        return;
    }
    fs::path p(text);
    // A path ending in a separator has an empty last part, which would fail the comparison of the
    // folder name below. "D:\Sim\Community\" becomes "D:\Sim\Community".
    if (!p.has_filename() && p.has_parent_path())
        p = p.parent_path();  // a trailing separator
    if (p == communityFolderName) {
        // The bare name: the Community folder of the working directory.
        std::error_code ec;
        // A bare name has an empty parent path, and the parent is what gets stored at the end, so
        // the name is made absolute first.
        const fs::path absolute = fs::absolute(p, ec);
        if (!ec)
            p = absolute;
    }
    if (!lf_exists(p)) {
        gf_showMessage(fmt::format("This install path does not exist: {}", text), true);
        return;
    }
    // Two forms are accepted, and both store the folder that holds Community: for "D:\Sim" the
    // text as typed, for "D:\Sim\Community" its parent.
    if (p.stem() != communityFolderName) {
        if (lf_exists(p / communityFolderName)) {
            target.setValue(text);
            lf_restartForPath();
        } else {
            gf_showMessage("This path exists but is not a path to Community ...", true);
        }
        return;
    }
    target.setValue(p.parent_path().string());
    lf_restartForPath();
}

void lf_restartForPath() {
    gf_showMessage(fmt::format("Community path found, {} will restart ...", programName), true);
    // RestartIpp keeps the two scan settings, whereas a plain Restart turns them off in
    // lf_resetForRestart.
    gf_requestExit(ExitReason::RestartIpp, 3);
}

void lf_unblockCallsign() {
    // Copied before the value is cleared, because the message still names the old callsign.
    const std::string old = BLOCK_CALLSIGN.getValue();
    if (old.empty())
        return;
    BLOCK_CALLSIGN.setValue("");
    gf_refreshStringEdit(BLOCK_CALLSIGN);
    UNBLOCK_BUTTON.enable(false);
    gf_showMessage(fmt::format("no more blocking of live aircraft \"{}\"", old), true);
    // The same request as for a new block; the callsign, now empty, tells the two apart.
    blockCallsignRequest.store(true);
}

void lf_setDestination(const std::string& icao, const Airport& airport, bool direct) {
    DESTINATION.setValue(icao);
    gf_refreshStringEdit(DESTINATION);
    gf_showMessage(fmt::format("New destination: {}", icao), true);
    const GeoPos pos{airport.lat, airport.lon};
    if (direct)
        gf_moveParkAirportToFront(icao, pos);
    else
        gf_handOverDestination({icao, pos});
    REREAD_BUTTON.enable(false);
}

namespace {

template <typename Enter>
ui::KeyHook lf_enterHook(GuiControl& field, Enter enter) {
    // The hook keeps a reference to the field, so the field must outlive it. previousProc is
    // looked up at each key press and may therefore be set after the hook was made.
    return [&field, enter](const ui::KeyPress& key) {
        if (key.key != ui::Key::Enter)
            return field.previousProc ? field.previousProc(key) : false;
        try {
            enter();
        } catch (const std::exception& e) {
            gf_logHighlighted(fmt::format("{}: {}", "Enter", e.what()));
        } catch (...) {
            gf_logHighlighted("Enter: unknown exception");
        }
        // Reports Enter as handled even when the entry function threw, so the key does not reach
        // the control.
        return true;
    };
}

}  // namespace

ui::KeyHook gf_intEditProc(GuiNumParameter<int>& field) {
    return lf_enterHook(field, [&field] { lf_enterIntField(field); });
}

ui::KeyHook gf_textEditProc(GuiStringParameter& field) {
    return lf_enterHook(field, [&field] { lf_enterTextField(field); });
}

ui::KeyHook gf_maxFitEditProc() {
    return lf_enterHook(MAX_FIT_FL, [] { lf_enterMaxFitField(); });
}

}  // namespace zeb
