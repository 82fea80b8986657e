#pragma once
// What Enter does in the main window's edit fields: the text is read, tested, clamped or
// rejected, stored, saved (parking_percentage, ALL_INSTALL_PATH and CALLSIGN_2_OBJECTID are not),
// answered on the message line and written back into the field, and then the setting's own
// follow-up runs (a hand-over to the main loop, a restart). Nothing a user types escapes the key
// hook: every failure is answered on the message line or in Log.txt.
#include <cstdint>
#include <string>

#include "airportdata/airport_table.h"
#include "base/parameters.h"
#include "platform/ui/ui_types.h"

namespace zeb {

// The key hooks installed on the fields: Enter commits the field (and never reaches it); every
// other key goes to the hook the field had before.
ui::KeyHook gf_intEditProc(GuiNumParameter<int>& field);
ui::KeyHook gf_textEditProc(GuiStringParameter& field);
ui::KeyHook gf_maxFitEditProc();

// What Enter does in each kind of field (GUI thread), also called by the tests directly.
void lf_enterIntField(GuiNumParameter<int>& field);
void lf_enterTextField(GuiStringParameter& field);
void lf_enterMaxFitField();

// The number processing: true when a value was stored (a typed number other than the stored
// one, even when the limits give the stored one back, or an empty field).
bool lf_processTbInt(GuiNumParameter<int>& field);
bool lf_processTbFloat();
// The field's text as UTF-8, trimmed of blanks, at most 2047 characters read; a text that cannot
// be converted is logged and read as empty.
std::string lf_readEditText(std::uint16_t controlId);

// A typed install path for target (MSFS_INSTALL_PATH or MSFS_2024_INSTALL_PATH).
void lf_newSimPath(StringParameter& target, const std::string& text);
// "Community path found, ... will restart ...", then the restart.
void lf_restartForPath();
// Ends the blocking of BLOCK_CALLSIGN (also the Unblock button).
void lf_unblockCallsign();

// Makes icao the destination: saved, shown, "New destination: {}" (logged), handed to the
// traffic manager (directly when no main loop runs yet, from the start-up thread; else through
// the main loop), and the Re-read button disabled.
void lf_setDestination(const std::string& icao, const Airport& airport, bool direct);

}  // namespace zeb
