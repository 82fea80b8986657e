#pragma once
// Every setting of the program, one global object each (the classes are in base/parameters.h,
// how to read and write a value from any thread is explained at its top).
//
// An object's `name` is its key in parameters.xml; the object is named by its key where the key
// is an identifier. The others: the three push buttons FLUSH_STATIC_BUTTON ("Flush static"),
// UNBLOCK_BUTTON ("Unblock") and REREAD_BUTTON ("Re-read"), whose names are their captions;
// the library folders lfolder0..lfolder9 are also reachable as libraryFolders[0..9].
//
// Window-bound settings carry their control id (0x8000 + n) and row; the window's rows are 119,
// 147, 175, 203, 231, 259 (257 for Unblock), 287, 315, 343 (341 for Re-read) and 369/371.
// "per airport" marks the settings that learned airport park files carry and apply again
// (without saving them into parameters.xml).
//
// Loaded from parameters.xml (gf_parameterLoadLists gives the lists and their order): every
// setting except ALL_INSTALL_PATH, CALLSIGN_2_OBJECTID, parking_percentage, MAX_FIT_FL, the meta
// item names and the buttons.
#include <array>
#include <vector>

#include "base/parameters.h"

namespace zeb {

// the program folder, stored at every start; used by the program update.
extern StringParameter PROGRAM_INSTALL_PATH;
// version of the installed my_parvolan airport package.
extern StringParameter MYPARVOLAN24_VERSION;
// simulator generation: on = Microsoft Flight Simulator 2020, off = 2024.
extern GuiBoolParameter MSFS_2020;
// edit field showing and taking the Community folder of the selected simulator (never saved).
extern GuiStringParameter ALL_INSTALL_PATH;
// install folder of Microsoft Flight Simulator 2024.
extern StringParameter MSFS_2024_INSTALL_PATH;
// install folder of Microsoft Flight Simulator 2020.
extern StringParameter MSFS_INSTALL_PATH;
// extra per-aircraft lines in Log.txt.
extern GuiBoolParameter LOG;
// radius in nm around the user aircraft within which live traffic is taken (per airport).
extern GuiNumParameter<int> LATERAL_RANGE;
// LATERAL_RANGE in nautical miles and in metres (nautical miles x metresPerNm), set with it by
// gf_setLateralRange (base/parameters_xml.h) and read by the traffic feed and the traffic
// manager on their threads. 40.0 and 74080 until the first load.
extern AtomicValue<double> lateralRangeNm;
extern AtomicValue<int> lateralRangeMetres;
// name of a meta item (base/xml_meta.h).
extern StringParameter author;
// name of a meta item.
extern StringParameter date;
// name of a meta item.
extern StringParameter version;
// name and value of a meta item.
extern StringParameter copyright;
// name of a meta item.
extern StringParameter MSFS;
// version of the program that last ran with this file.
extern StringParameter PROGRAM_VERSION;
// button: remove every static parked aircraft.
extern GuiButton FLUSH_STATIC_BUTTON;
// MAX_FIT shown in hours (MAX_FIT x 0.5 + 0.5); never loaded or saved itself.
extern GuiNumParameter<float> MAX_FIT_FL;
// maximum number of live AI aircraft in the simulator; -1 = no limit (per airport).
extern GuiNumParameter<int> MAX_LIVE;
// learn estimated (soft) stand use from live traffic (per airport).
extern GuiBoolParameter LEARN_SOFT;
// stand-use schedules ignore the day of the week (per airport).
extern GuiBoolParameter WEEK;
// widest time window, in half-hours, of the static parking fit search (per airport).
extern GuiNumParameter<int> MAX_FIT;
// percentage of the park airport's stands to fill; 30 at every start, never saved (per airport).
extern GuiNumParameter<int> parking_percentage;
// allow fake (estimated) stand use for static parking (per airport).
extern GuiBoolParameter PARK_FAKE;
// allow soft (estimated) stand use for static parking (per airport).
extern GuiBoolParameter PARK_SOFT;
// place static aircraft only once (per airport).
extern GuiBoolParameter INITIAL_LOAD_ONLY;
// compute LATERAL_RANGE automatically (per airport).
extern GuiBoolParameter AUTO_RANGE;
// distance in metres beyond which a holding live aircraft is removed.
extern NumParameter<int> HOLDING_THRESHOLD_METERS;
// longest time a live aircraft is held at the end of its track.
extern NumParameter<int> MAX_HOLDING_MINUTES;
// percentage of stands to fill instead of parking_percentage when not -1.
extern NumParameter<int> CUSTOM_PARKING_PERCENTAGE;
// kept in the file and logged; nothing else reads it.
extern NumParameter<int> LAST_EPOCH_TIME;
// randomise livery, stand and cabin-light choices.
extern BoolParameter RANDOM;
// TCP port of the server for the RealTraffic client.
extern StringParameter PORT_NUMBER;
// library folder of AI liveries (with lfolder1..lfolder9), scanned when LIG_AUTOMATIC is off; in the file only when
// set.
extern StringParameter lfolder0;
extern StringParameter lfolder1;
extern StringParameter lfolder2;
extern StringParameter lfolder3;
extern StringParameter lfolder4;
extern StringParameter lfolder5;
extern StringParameter lfolder6;
extern StringParameter lfolder7;
extern StringParameter lfolder8;
extern StringParameter lfolder9;
// scan the installed AI liveries at the next start; turned off after a scan.
extern GuiBoolParameter SCAN_LIVERIES;
// find the AI traffic packages in the Community folder instead of using lfolder0..lfolder9.
extern GuiBoolParameter LIG_AUTOMATIC;
// drop a livery when one of the same airline and type comes from an earlier folder.
extern GuiBoolParameter LIG_PRIORITIZE;
// order in which the AI traffic packages are searched.
extern GuiNumParameter<int> AI_PACKAGE_ORDER;
// skip liveries whose title ends with "-STUB".
extern GuiBoolParameter SUPPRESS_STUB;
// keep the main window above other windows.
extern GuiBoolParameter ALWAYS_ON_TOP;
// scan the add-on airports at the next start; turned off after a scan.
extern GuiBoolParameter SCAN_AIRPORTS;
// where the add-on airport scan asks the user to mail the zipped TBLO folder; "" names no address.
extern StringParameter SUPPORT_EMAIL;
// navigation lights of parked AI aircraft.
extern GuiBoolParameter NAV_LIGHTS_WHILE_PARKED;
// how far the livery matching steps may go, 4 being the most general.
extern GuiNumParameter<int> MATCHING_DEPTH;
// take live light aircraft into the simulator.
extern GuiBoolParameter LIGHT_AIRCRAFT;
// take live helicopters into the simulator.
extern GuiBoolParameter HELICOPTERS;
// take live high-performance aircraft into the simulator.
extern GuiBoolParameter HIGH_PERF_AIRCRAFT;
// mode for users of the Aerowinx simulator: no TCP link to RealTraffic.
extern GuiBoolParameter AEROWINX;
// re-create a live aircraft when its livery changes.
extern GuiBoolParameter GUID_CHANGES;
// altitude in feet above which the automatic range is 100 nm.
extern GuiNumParameter<int> AUTO_RANGE_ABOVE_HEIGHT;
// write Callsign2ObjectId.txt every 62 s with MSFS_2020 on.
extern GuiBoolParameter CALLSIGN_OBJECTIDS;
// callsign of a live aircraft that is never created.
extern GuiStringParameter BLOCK_CALLSIGN;
// button: stop blocking the BLOCK_CALLSIGN aircraft.
extern GuiButton UNBLOCK_BUTTON;
// edit field: callsign whose simulator object id is looked up (never saved).
extern GuiStringParameter CALLSIGN_2_OBJECTID;
// keep live aircraft from being created close in front of the user aircraft on a low approach.
extern GuiBoolParameter COLLISION_USER_AIR;
// keep live aircraft from being created on the ground close to the user aircraft on the ground.
extern GuiBoolParameter COLLISION_USER_GND;
// collision checks between live aircraft moving on the ground and static parked aircraft.
extern GuiBoolParameter COLLISION_LIVE_PARKED_GND;
// cap on the number of parked aircraft; -1 = no cap.
extern GuiNumParameter<int> CUSTOM_MAX_PARK;
// ICAO code of the destination park airport.
extern GuiStringParameter DESTINATION;
// distance in nm within which a park airport is in sight.
extern GuiNumParameter<int> AIRPORT_RANGE;
// highest user altitude in feet at which a park airport is in sight.
extern GuiNumParameter<int> AIRPORT_HEIGHT;
// pushbacks without a turn.
extern GuiBoolParameter STRAIGHT_PBS_ONLY;
// button: read the destination and park airport data again.
extern GuiButton REREAD_BUTTON;
// saved x position of the main window.
extern NumParameter<int> MAIN_WINDOW_X;
// saved y position of the main window.
extern NumParameter<int> MAIN_WINDOW_Y;
// base address of the download server, ending in "/downloads/": https, or file:// for a local
// mirror folder (base/downloader.h). The default points nowhere.
extern StringParameter DOWNLOAD_SERVER;

// The library folders lfolder0..lfolder9 in order.
extern const std::array<StringParameter*, 10> libraryFolders;

// The default value of the "copyright" meta item.
extern const char* const copyrightText;

// The settings read from parameters.xml, in the order of the file the program writes: plain
// switches, check boxes, plain numbers, edit numbers, texts (DESTINATION among them, read
// without refreshing its field), edit texts. Each setting is in exactly one list.
struct ParameterLoadLists {
    std::vector<BoolParameter*> plainSwitches;
    std::vector<GuiBoolParameter*> checkBoxes;
    std::vector<NumParameter<int>*> plainNumbers;
    std::vector<GuiNumParameter<int>*> editNumbers;
    std::vector<StringParameter*> texts;
    std::vector<GuiStringParameter*> editTexts;
};

// Builds the lists anew. A setting added later goes at the end of its list, so that an existing
// file only gains the new element at its end.
ParameterLoadLists gf_parameterLoadLists();

}  // namespace zeb
