// The settings table: every setting with its key, default, limits and control.
#include "base/config_params.h"

#include "base/util/geodesy.h"

namespace zeb {

// Objects in one file are built in the order written here, before main.
const char* const copyrightText = "Copyright (c) the Dorvantine developers. All rights reserved.";

// The arguments run key, default, then the lower and upper limit for numbers, then the control
// values for the Gui kinds. A setting defined here must also be entered in the matching list of
// gf_parameterLoadLists if it is to be handled through those lists.
StringParameter PROGRAM_INSTALL_PATH("PROGRAM_INSTALL_PATH", "");
StringParameter MYPARVOLAN24_VERSION("MYPARVOLAN24_VERSION", "");
GuiBoolParameter MSFS_2020("MSFS_2020", true, 32790, 119);
GuiStringParameter ALL_INSTALL_PATH("ALL_INSTALL_PATH", "", 32788, 119);
StringParameter MSFS_2024_INSTALL_PATH("MSFS_2024_INSTALL_PATH", "");
StringParameter MSFS_INSTALL_PATH("MSFS_INSTALL_PATH", "");
GuiBoolParameter LOG("LOG", true, 32779, 147);
// The limits 2 to 100 enclose every range gf_autoRangeFor can return (10 to 40, and 100), so
// narrowing them would clash with the automatic choice.
GuiNumParameter<int> LATERAL_RANGE("LATERAL_RANGE", 40, 2, 100, 32818, 231);
// This and the next value are derived from LATERAL_RANGE and start from its default of 40, written
// out again here. Changing that default means changing both, or the three disagree until the range
// is next set.
AtomicValue<double> lateralRangeNm{40.0};
// 40 nautical miles of 1852 m are 74080 m; the cast drops any fraction of a metre.
AtomicValue<int> lateralRangeMetres{static_cast<int>(40 * metresPerNm)};
StringParameter author("author", "");
StringParameter date("date", "");
StringParameter version("version", "");
// Unlike its neighbours this one starts with a text. It, author, date, version and MSFS are in
// none of the load lists below.
StringParameter copyright("copyright", copyrightText);
StringParameter MSFS("MSFS", "");
StringParameter PROGRAM_VERSION("PROGRAM_VERSION", "");
GuiButton FLUSH_STATIC_BUTTON("Flush static", 32858, 369);
// The default is also the upper limit. This is a float setting, and editNumbers below holds only
// int ones.
GuiNumParameter<float> MAX_FIT_FL("MAX_FIT_FL", 24.0f, 0.5f, 24.0f, 32855, 371);
// The default -1 is also the lower limit, so raising that limit to 0 would put the default out of
// range. The same holds for CUSTOM_PARKING_PERCENTAGE and CUSTOM_MAX_PARK.
GuiNumParameter<int> MAX_LIVE("MAX_LIVE", -1, -1, 300, 32821, 315);
GuiBoolParameter LEARN_SOFT("LEARN_SOFT", true, 32777, 175);
GuiBoolParameter WEEK("WEEK", false, 32854, 371);
GuiNumParameter<int> MAX_FIT("MAX_FIT", 47, 0, 47, 32853, 371);
GuiNumParameter<int> parking_percentage("parking_percentage", 30, 0, 100, 32848, 371);
GuiBoolParameter PARK_FAKE("PARK_FAKE", false, 32852, 371);
GuiBoolParameter PARK_SOFT("PARK_SOFT", true, 32851, 371);
GuiBoolParameter INITIAL_LOAD_ONLY("INITIAL_LOAD_ONLY", false, 32850, 371);
// autoRange10 becomes true only while this is on and the chosen range is 10.
GuiBoolParameter AUTO_RANGE("AUTO_RANGE", true, 32819, 231);
NumParameter<int> HOLDING_THRESHOLD_METERS("HOLDING_THRESHOLD_METERS", 250, 10, 4000);
NumParameter<int> MAX_HOLDING_MINUTES("MAX_HOLDING_MINUTES", 20, 1, 60);
NumParameter<int> CUSTOM_PARKING_PERCENTAGE("CUSTOM_PARKING_PERCENTAGE", -1, -1, 100);
// The upper limit is the largest 32-bit signed int, so it excludes no positive value.
NumParameter<int> LAST_EPOCH_TIME("LAST_EPOCH_TIME", 0, 0, 2147483647);
BoolParameter RANDOM("RANDOM", true);
// Kept as text, so no numeric limits are given and it is listed with the texts.
StringParameter PORT_NUMBER("PORT_NUMBER", "10747");
// Each folder is a setting with its own key. The ten also appear in libraryFolders and in the
// texts list, so adding or removing one means changing all three places and the array size.
StringParameter lfolder0("lfolder0", "");
StringParameter lfolder1("lfolder1", "");
StringParameter lfolder2("lfolder2", "");
StringParameter lfolder3("lfolder3", "");
StringParameter lfolder4("lfolder4", "");
StringParameter lfolder5("lfolder5", "");
StringParameter lfolder6("lfolder6", "");
StringParameter lfolder7("lfolder7", "");
StringParameter lfolder8("lfolder8", "");
StringParameter lfolder9("lfolder9", "");
GuiBoolParameter SCAN_LIVERIES("SCAN_LIVERIES", true, 32797, 147);
GuiBoolParameter LIG_AUTOMATIC("LIG_AUTOMATIC", true, 32798, 147);
GuiBoolParameter LIG_PRIORITIZE("LIG_PRIORITIZE", false, 32799, 147);
GuiNumParameter<int> AI_PACKAGE_ORDER("AI_PACKAGE_ORDER", 1, 1, 6, 32800, 147);
GuiBoolParameter SUPPRESS_STUB("SUPPRESS_STUB", true, 32801, 147);
GuiBoolParameter ALWAYS_ON_TOP("ALWAYS_ON_TOP", false, 32771, 147);
GuiBoolParameter SCAN_AIRPORTS("SCAN_AIRPORTS", true, 32802, 175);
StringParameter SUPPORT_EMAIL("SUPPORT_EMAIL", "");
GuiBoolParameter NAV_LIGHTS_WHILE_PARKED("NAV_LIGHTS_WHILE_PARKED", true, 32778, 175);
GuiNumParameter<int> MATCHING_DEPTH("MATCHING_DEPTH", 4, 1, 4, 32808, 203);
GuiBoolParameter LIGHT_AIRCRAFT("LIGHT_AIRCRAFT", true, 32809, 203);
GuiBoolParameter HELICOPTERS("HELICOPTERS", true, 32810, 203);
GuiBoolParameter HIGH_PERF_AIRCRAFT("HIGH_PERF_AIRCRAFT", true, 32811, 203);
GuiBoolParameter AEROWINX("AEROWINX", false, 32775, 203);
GuiBoolParameter GUID_CHANGES("GUID_CHANGES", true, 32773, 203);
// In feet, with the default at the upper limit: at 35000 ft gf_autoRangeFor gives 40 nm, since
// 35000 is not above 49000. Lowered to 30000, the same flight gets 100 nm.
GuiNumParameter<int> AUTO_RANGE_ABOVE_HEIGHT("AUTO_RANGE_ABOVE_HEIGHT", 49000, 18000, 49000, 32820, 231);
GuiBoolParameter CALLSIGN_OBJECTIDS("CALLSIGN_OBJECTIDS", false, 32822, 231);
GuiStringParameter BLOCK_CALLSIGN("BLOCK_CALLSIGN", "", 32828, 259);
GuiButton UNBLOCK_BUTTON("Unblock", 32829, 257);
GuiStringParameter CALLSIGN_2_OBJECTID("CALLSIGN_2_OBJECTID", "", 32774, 259);
GuiBoolParameter COLLISION_USER_AIR("COLLISION_USER_AIR", true, 32833, 287);
GuiBoolParameter COLLISION_USER_GND("COLLISION_USER_GND", true, 32834, 287);
GuiBoolParameter COLLISION_LIVE_PARKED_GND("COLLISION_LIVE_PARKED_GND", false, 32835, 287);
GuiNumParameter<int> CUSTOM_MAX_PARK("CUSTOM_MAX_PARK", -1, -1, 500, 32865, 315);
GuiStringParameter DESTINATION("DESTINATION", "", 32840, 343);
GuiNumParameter<int> AIRPORT_RANGE("AIRPORT_RANGE", 20, 8, 30, 32841, 343);
// Up to this altitude the distance to the park airport decides the range. The limits let it exceed
// AUTO_RANGE_ABOVE_HEIGHT, which is tested first: with 30000 here and 20000 there, 25000 ft gives
// 100 nm and the fixed 40 nm altitude band disappears.
GuiNumParameter<int> AIRPORT_HEIGHT("AIRPORT_HEIGHT", 18000, 2000, 45000, 32842, 343);
GuiBoolParameter STRAIGHT_PBS_ONLY("STRAIGHT_PBS_ONLY", false, 32856, 315);
GuiButton REREAD_BUTTON("Re-read", 32838, 341);
// Negative positions are allowed because a monitor left of or above the primary one has negative
// desktop coordinates.
NumParameter<int> MAIN_WINDOW_X("MAIN_WINDOW_X", 400, -30000, 30000);
NumParameter<int> MAIN_WINDOW_Y("MAIN_WINDOW_Y", 20, -30000, 30000);
StringParameter DOWNLOAD_SERVER("DOWNLOAD_SERVER", "https://downloads.dorvantine.invalid/downloads/");

// Index k holds lfolder k. The array is const but the settings are not, so a change made through a
// pointer reaches the setting itself.
const std::array<StringParameter*, 10> libraryFolders = {&lfolder0, &lfolder1, &lfolder2, &lfolder3, &lfolder4,
                                                         &lfolder5, &lfolder6, &lfolder7, &lfolder8, &lfolder9};

// Sorts the settings by kind, with or without a control, into fresh lists of pointers to the
// objects above. Whatever is done through a list therefore acts on the settings themselves.
ParameterLoadLists gf_parameterLoadLists() {
    ParameterLoadLists lists;
    lists.plainSwitches = {&RANDOM};
    // Holds each GuiBoolParameter defined above, in an order of its own; RANDOM, the one switch
    // without a control, is kept apart.
    lists.checkBoxes = {&AEROWINX,
                        &MSFS_2020,
                        &CALLSIGN_OBJECTIDS,
                        &COLLISION_USER_AIR,
                        &COLLISION_USER_GND,
                        &COLLISION_LIVE_PARKED_GND,
                        &SUPPRESS_STUB,
                        &LOG,
                        &ALWAYS_ON_TOP,
                        &SCAN_LIVERIES,
                        &LIG_AUTOMATIC,
                        &LIG_PRIORITIZE,
                        &SCAN_AIRPORTS,
                        &LIGHT_AIRCRAFT,
                        &HELICOPTERS,
                        &HIGH_PERF_AIRCRAFT,
                        &NAV_LIGHTS_WHILE_PARKED,
                        &AUTO_RANGE,
                        &LEARN_SOFT,
                        &STRAIGHT_PBS_ONLY,
                        &PARK_SOFT,
                        &PARK_FAKE,
                        &WEEK,
                        &INITIAL_LOAD_ONLY,
                        &GUID_CHANGES};
    // Holds the NumParameter settings, which have limits but no control.
    lists.plainNumbers = {&CUSTOM_PARKING_PERCENTAGE, &MAIN_WINDOW_X,      &MAIN_WINDOW_Y, &LAST_EPOCH_TIME,
                          &HOLDING_THRESHOLD_METERS,  &MAX_HOLDING_MINUTES};
    // parking_percentage has a control and limits too but is not entered here;
    // CUSTOM_PARKING_PERCENTAGE is, among the plain numbers.
    lists.editNumbers = {&MATCHING_DEPTH, &LATERAL_RANGE,  &MAX_FIT,         &AUTO_RANGE_ABOVE_HEIGHT, &MAX_LIVE,
                         &AIRPORT_RANGE,  &AIRPORT_HEIGHT, &CUSTOM_MAX_PARK, &AI_PACKAGE_ORDER};
    // DESTINATION has a control yet stands among these texts, not in editTexts.
    lists.texts = {&PROGRAM_VERSION,
                   &MSFS_INSTALL_PATH,
                   &SUPPORT_EMAIL,
                   &PORT_NUMBER,
                   &lfolder0,
                   &lfolder1,
                   &lfolder2,
                   &lfolder3,
                   &lfolder4,
                   &lfolder5,
                   &lfolder6,
                   &lfolder7,
                   &lfolder8,
                   &lfolder9,
                   &PROGRAM_INSTALL_PATH,
                   &MYPARVOLAN24_VERSION,
                   &MSFS_2024_INSTALL_PATH,
                   &DESTINATION,
                   &DOWNLOAD_SERVER};
    // Texts added by later features go here, at the end of the list.
    lists.editTexts = {&BLOCK_CALLSIGN};
    // The pointers stay valid after the return, because the settings live as long as the program.
    return lists;
}

}  // namespace zeb
