/*
 * Turns the title and model replies into the window's aircraft text and the half wing span that
 * other threads read under userAcMutex. The model text is rewritten to a type, the type is looked
 * up in the model database, and a type without a usable span can still be deduced from the title.
 * The title therefore has to arrive before the model, since both the rewrite rules and the
 * deduction read userAcTitle. When nothing fits, the largest half span is stored.
 */
#include "simlink/user_aircraft_ident.h"

#include <stdexcept>

#include <fmt/format.h>

#include "base/errors.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/util/geodesy.h"
#include "base/window_status.h"
#include "models/aircraft_identity.h"
#include "models/model_database.h"
#include "simlink/sim_link_internal.h"
#include "simlink/user_aircraft.h"

namespace zeb {

std::string userAcTitle;
std::optional<double> userHalfWingSpan;

namespace {

void lf_storeSpan(double span) {
    std::lock_guard lock(userAcMutex);
    userHalfWingSpan = span;
}

void lf_showSpanKnown(bool known) {
    mainWindow.userModelKnown.store(known);
    gf_invalidateRegion(WindowRegion::StatusBand);
}

// The rewrite rules from the ATC MODEL text to an ICAO type, first match wins.
std::string lf_rewriteModel(const std::string& model) {
    if (model == "A350-900")
        return "A359";
    if (model == "N738B")
        return "B38M";
    if (model == "777")
        return "772";
    if (model == "A330-200 (RR)")
        return "A332";
    if (const auto p = model.find(".0.text"); p != std::string::npos) {
        // Fewer than 4 characters before the marker cannot be a type: the caller turns this into
        // the "no aircraft selected" error.
        if (p < 4)
            throw std::out_of_range("too few characters before the model marker");
        // Tries the longest type first, so that a four-character type is not cut to a shorter one.
        // "XB738.0.text" has the marker at 5 and gives "B738", then "738", then "38", until one
        // has a span. If none has, the whole text is returned, and its length makes the caller
        // take the maximum span.
        for (std::size_t n : {4, 3, 2}) {
            const std::string type = model.substr(p - n, n);
            if (gf_halfWingspan(type) != 0)
                return type;
        }
        return model;
    }
    // Needs at least two characters after the prefix: "$$:B738" gives "B738", while "$$:A" stays
    // as it is.
    if (model.starts_with("$$:") && model.size() >= 5)
        return model.substr(3);
    // This text does not tell the variants apart, so the title decides; without a matching title
    // "737" itself is looked up.
    if (model == "737") {
        if (userAcTitle.find("DG 737-800") != std::string::npos)
            return "B738";
        if (userAcTitle.find("DG 737-700") != std::string::npos)
            return "B737";
        if (userAcTitle.find("DG 737-600") != std::string::npos)
            return "B736";
        if (userAcTitle.find("DG 737-900") != std::string::npos)
            return "B739";
    }
    return model;
}

void lf_identifyModel(const std::string& raw) {
    gf_logIndented(fmt::format("model raw: {} ", raw));
    std::string model = lf_rewriteModel(raw);
    std::string line = "SimConnect: User aircraft model: " + model;
    // These are given the span of an E190 and shown as known, without a database lookup of their
    // own text.
    if (model.find("camerapod") != std::string::npos || model.find("Crew Vessel") != std::string::npos) {
        lf_storeSpan(gf_halfWingspan("E190"));
        lf_showSpanKnown(true);
        return;
    }
    // A text longer than four characters is not looked up as a type. The maximum doubles as the
    // mark for "not found", which the test below relies on.
    const double span = model.size() <= 4 ? gf_halfWingspan(model) : maxHalfWingspan;
    lf_storeSpan(span);
    // Appends to line as it stands at the call, so the deduction below must replace line before it
    // calls this.
    auto known = [&](double s) {
        lf_showSpanKnown(true);
        line += fmt::format(", half wing span: {:.1F} meter", s * metresPerNm);
    };
    if (span != maxHalfWingspan) {
        known(span);
    } else {
        bool deduced = false;
        // The names compared are 13 characters long, and the type starts at offset 9: "Aerosoft
        // A320 ..." gives "A320".
        if (userAcTitle.size() >= 13) {
            const std::string head = userAcTitle.substr(0, 13);
            for (const char* t : {"Aerosoft A319", "Aerosoft A320", "Aerosoft A321"}) {
                if (head != t)
                    continue;
                model = head.substr(9);
                line = "SimConnect: User aircraft model deduced from title: " + model;
                const double s = gf_halfWingspan(model);
                if (s != 0) {
                    lf_storeSpan(s);
                    known(s);
                    deduced = true;
                } else {
                    lf_storeSpan(maxHalfWingspan);
                }
                break;
            }
        }
        if (!deduced) {
            lf_showSpanKnown(false);
            gf_showMessage("User aircraft wing span unknown, max is taken instead, please report in my Forum!", true);
        }
    }
    // Uses the deduced type when the title supplied one, since model was replaced above.
    line += fmt::format(", category: {}", gf_categoryName(gf_modelCategory(model)));
    gf_logIndented(line);
}

}  // namespace

std::string gf_cutUtf8(const std::string& text, std::size_t max) {
    if (text.size() <= max)
        return text;
    // text[n] is the first byte to be dropped. With max 48 and a two-byte character at bytes 47
    // and 48, byte 48 is a continuation byte, so n steps back to 47 and the whole character goes.
    std::size_t n = max;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that would be cut.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

void gf_onUserAcTitle(const std::string& text) {
    // Cut before the comparison: userAcTitle holds the cut form, and a longer raw title would
    // differ from it at every reply.
    const std::string title = gf_cutUtf8(text, userTitleMaxBytes);
    if (title.empty()) {
        gf_log("! title of your ac is empty?");
        return;
    }
    if (title == userAcTitle)
        return;
    gf_setWindowText(&MainWindow::userAcText, title, WindowRegion::StatusBand);
    userAcTitle = title;
    gf_logIndented("SimConnect: User aircraft title: " + title);
}

void gf_onUserAcModel(const std::string& model) {
    if (model.empty()) {
        gf_setWindowText(&MainWindow::userAcText, "Unknown (encrypted?) aircraft", WindowRegion::StatusBand);
        gf_showMessage("171: No model info from your user aircraft received in SimConnect, CRJ7 is taken instead",
                       true);
        const double crj7 = gf_halfWingspan("CRJ7");
        // A zero span means the database has no CRJ7; the maximum then stands in, so zero is never
        // stored here.
        lf_storeSpan(crj7 != 0 ? crj7 : maxHalfWingspan);
        return;
    }
    try {
        lf_identifyModel(model);
    } catch (const UserErrorException&) {
        throw;
    } catch (...) {
        throw UserErrorException(73, "It looks like you have not selected an aircraft as user vehicle");
    }
}

}  // namespace zeb
