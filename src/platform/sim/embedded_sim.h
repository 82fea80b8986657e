#pragma once
// The embedded simulator: the simulator that stands behind the simulator interface
// (platform/sim/sim_api.h) on this platform. It keeps one user aircraft and the AI objects its
// clients create, evaluates the data definitions its clients register, and answers requests,
// events and exceptions only through dispatch, the way the real simulator does.
//
// Time moves in simulator ticks, one per frame at the configured frame rate. In stepped mode
// (tests) time moves only through advance(); in real-time mode (the running program) every
// dispatch call and every wait for a message brings the simulator up to the steady clock (a wait
// sleeps until the next tick is due), and the objects' state is written to a file once a second.
// A message put into a connection's inbox wakes the client waiting for it.
//
// The running program configures it from a scenario file in the program folder (see
// gf_loadSimScenario); tests configure and script it in-process.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/sim/sim_api.h"

namespace zeb {

// Light bits of the light-state mask.
inline constexpr std::int64_t SIM_LIGHT_NAV = 0x0001;
inline constexpr std::int64_t SIM_LIGHT_BEACON = 0x0002;
inline constexpr std::int64_t SIM_LIGHT_LANDING = 0x0004;
inline constexpr std::int64_t SIM_LIGHT_TAXI = 0x0008;
inline constexpr std::int64_t SIM_LIGHT_STROBE = 0x0010;
inline constexpr std::int64_t SIM_LIGHT_LOGO = 0x0100;
inline constexpr std::int64_t SIM_LIGHT_CABIN = 0x0200;

// One object of the simulator: the user aircraft or an AI object. Positions in degrees,
// attitude in radians, altitudes in feet, speeds in knots (vertical speed in feet per second).
struct EmbeddedObject {
    std::uint32_t objectId = 0;
    SimObjectType type = SimObjectType::Aircraft;
    bool user = false;
    SimHandle creator = 0;  // the connection that created it; 0 for the simulator's own objects
    std::string title;
    std::string atcId;
    std::string atcModel;
    double latitude = 0, longitude = 0, altitudeFt = 0;
    double pitchRad = 0, bankRad = 0, headingRad = 0;
    double verticalSpeedFps = 0, trueAirspeedKt = 0, groundSpeedKt = 0;
    bool onGround = true;  // scripted for the user aircraft, derived from the height for AI objects
    std::int64_t lightStates = 0;
    // Systems as the client events last set them.
    std::uint32_t gear = 1, flaps = 0, throttle = 0, spoilers = 0;
    bool enginesRunning = false;
    double spoilersHandlePct = 0, throttleLever1Pct = 0, throttleLever2Pct = 0;
    bool freezeLatLon = false, freezeAltitude = false, freezeAttitude = false;
    int releaseCount = 0;  // AI control releases received
    // The flight plan loaded for the object.
    std::string flightPlanType, departure, destination;
    double staticCgFt = 9.0, staticPitchRad = 0.01;
};

struct EmbeddedSimConfig {
    // Application name and version of the OPEN message: "KittyHawk" for the 2020 generation,
    // "SunRise" for 2024 (see forGeneration); any other text for tests.
    std::string applicationName = "KittyHawk";
    std::uint32_t versionMajor = 11, versionMinor = 0, buildMajor = 282174, buildMinor = 999;
    float frameRate = 30;
    double terrainElevationFt = 0;      // flat terrain everywhere
    std::set<std::string> knownTitles;  // the containers an AI object can be created from
    bool steppedTime = true;
    bool running = true;        // the simulator accepts connections
    bool flightRunning = true;  // a flight runs ("Sim" state 1)
    // A silent simulator: connections open and calls are taken, but dispatch hands nothing over
    // (the messages wait), as a simulator does that hangs.
    bool silent = false;
    EmbeddedObject user;                       // the user aircraft (its objectId is the user object id)
    std::int64_t zuluEpochStart = 1704110400;  // simulator UTC at time 0, seconds since 1970
    std::filesystem::path stateFile;           // written once a simulator second when not empty
    std::string flightFileName = "flights\\current.flt";
    bool recordCalls = true;  // keep the call log (tests); the running program keeps none
    // The simulator wakes a client that waits for its next message; false: it cannot, and a
    // waiting client is told to poll instead (SimWait::Unsupported).
    bool signalsMessages = true;
    // The scenario file this configuration came from. In real-time mode the simulator looks at it
    // once a second and, when it changed, takes its user aircraft, frame rate, terrain and titles:
    // a person can move or teleport the user aircraft while the program runs.
    std::filesystem::path scenarioFile;
    double staticCgFt = 9.0, staticPitchRad = 0.01;  // of every AI object

    static EmbeddedSimConfig forGeneration(int generation);  // 2020 or 2024
};

// The calls of the interface, as recorded in the call log.
enum class SimCall : std::uint8_t {
    Open,
    Close,
    SubscribeToSystemEvent,
    UnsubscribeFromSystemEvent,
    SetSystemEventState,
    AddToDataDefinition,
    ClearDataDefinition,
    MapClientEventToSimEvent,
    AddClientEventToNotificationGroup,
    SetNotificationGroupPriority,
    RequestDataOnSimObject,
    RequestDataOnSimObjectType,
    SetDataOnSimObject,
    TransmitClientEvent,
    AICreateNonATCAircraft,
    AIRemoveObject,
    AIReleaseControl,
    AISetAircraftFlightPlan,
    GetLastSentPacketId,
    Count
};

// One call as the simulator received it: the arguments the call has, by name; the others stay 0
// or empty.
struct SimCallRecord {
    SimHandle handle = 0;
    SimCall call = SimCall::Open;
    std::uint32_t sendId = 0;                     // packet id, 0 for calls that send no packet
    std::uint32_t eventId = 0;                    // a system or client event
    std::uint32_t groupId = 0;                    // a notification group
    bool maskable = false;                        // AddClientEventToNotificationGroup
    std::uint32_t priority = 0;                   // SetNotificationGroupPriority
    std::uint32_t defineId = 0;                   // a data definition
    SimDataType dataType = SimDataType::Invalid;  // AddToDataDefinition
    std::uint32_t requestId = 0;
    std::uint32_t objectId = 0;
    SimPeriod period = SimPeriod::Never;           // RequestDataOnSimObject
    std::uint32_t radiusMeters = 0;                // RequestDataOnSimObjectType
    std::uint32_t unitSize = 0;                    // SetDataOnSimObject
    std::uint32_t data = 0;                        // TransmitClientEvent
    std::uint32_t lastSentId = 0;                  // GetLastSentPacketId: the packet id it gave
    SimEventState eventState = SimEventState::On;  // SetSystemEventState
    // Open: the client's name; SubscribeToSystemEvent, MapClientEventToSimEvent: the event's
    // name; AddToDataDefinition: the variable.
    std::string name{};
    std::string unit{};                 // AddToDataDefinition
    std::string title{}, tailNumber{};  // AICreateNonATCAircraft
    std::string path{};                 // AISetAircraftFlightPlan
    SimCode result = SIM_OK;
};

class EmbeddedSim {
  public:
    EmbeddedSim();
    ~EmbeddedSim();
    EmbeddedSim(const EmbeddedSim&) = delete;
    EmbeddedSim& operator=(const EmbeddedSim&) = delete;

    // Starts the simulator anew from the configuration: connections, objects, requests and the
    // call log are dropped, time returns to 0.
    void configure(const EmbeddedSimConfig& config);
    bool configured() const;

    // --- scripting ---
    // Moves time on by ms milliseconds (ticks at the frame rate happen on the way).
    void advance(int ms);
    std::uint64_t timeMs() const;
    // The simulator application starts (accepts connections) / quits (QUIT to every connection,
    // which then fails every request).
    void start();
    void quit();
    // Loads a flight with the given user aircraft: "Sim" state 1 and, when a flight was already
    // running, the FlightLoaded file-name event.
    void loadFlight(const EmbeddedObject& user);
    // The flight ends: "Sim" state 0, the user aircraft back at 0, 0.
    void endFlight();
    void setUser(const EmbeddedObject& user);  // changes the user aircraft in place
    void setUserPosition(double latitude, double longitude);
    void setFrameRate(float frameRate);
    void pauseFrames(bool paused);  // no Frame events while paused; other work goes on
    void setTerrainElevation(double feet);
    void setApplicationName(const std::string& name);  // for the next connections
    void addKnownTitle(const std::string& title);
    void refuseCreations(int count);  // the next count creations fail
    // The next count calls of that kind return SIM_FAIL without any effect.
    void failCalls(SimCall call, int count);
    // An exception message to every open connection.
    void injectException(SimException code, std::uint32_t sendId, std::uint32_t index);
    // A bare message with an arbitrary id to every open connection.
    void injectMessage(std::uint32_t id);
    // An object the simulator itself adds (other traffic); returns its object id.
    std::uint32_t addOwnObject(const EmbeddedObject& object);
    void removeOwnObject(std::uint32_t objectId);

    // --- inspection ---
    EmbeddedObject user() const;
    std::vector<EmbeddedObject> aiObjects() const;
    std::optional<EmbeddedObject> aiObject(std::uint32_t objectId) const;
    std::optional<EmbeddedObject> aiObjectByAtcId(const std::string& atcId) const;
    std::vector<SimCallRecord> callLog() const;
    void clearCallLog();
    std::size_t openConnections() const;
    std::size_t waitingMessages() const;  // over every connection
    // Calls of callDispatch since the last configure, on every connection.
    std::uint64_t dispatchCalls() const;
    // No message waits, no dispatch procedure is running and no client has a wake of its wait
    // to take or to act on (a client that took one is idle again once it waits again): the
    // client has handled everything.
    bool idle() const;
    bool flightRunning() const;
    void writeStateFile(const std::filesystem::path& file) const;

    // --- the interface (sim_api.cpp forwards here) ---
    SimCode open(SimHandle& handle, const char* name, std::uint32_t configIndex);
    SimCode close(SimHandle handle);  // the AI objects the connection created leave with it
    SimCode callDispatch(SimHandle handle, SimDispatchProc proc, void* context);
    SimWait waitForMessage(SimHandle handle, std::chrono::milliseconds timeout, std::stop_token stop);
    SimCode wakeWait(SimHandle handle);  // not recorded: nothing goes to the simulator
    SimCode subscribeToSystemEvent(SimHandle handle, std::uint32_t eventId, const char* name);
    SimCode unsubscribeFromSystemEvent(SimHandle handle, std::uint32_t eventId);
    SimCode setSystemEventState(SimHandle handle, std::uint32_t eventId, SimEventState state);
    SimCode addToDataDefinition(SimHandle handle, std::uint32_t defineId, const char* datumName, const char* unitsName,
                                SimDataType type);
    SimCode clearDataDefinition(SimHandle handle, std::uint32_t defineId);
    SimCode mapClientEventToSimEvent(SimHandle handle, std::uint32_t eventId, const char* eventName);
    SimCode addClientEventToNotificationGroup(SimHandle handle, std::uint32_t groupId, std::uint32_t eventId,
                                              bool maskable);
    SimCode setNotificationGroupPriority(SimHandle handle, std::uint32_t groupId, std::uint32_t priority);
    SimCode requestDataOnSimObject(SimHandle handle, std::uint32_t requestId, std::uint32_t defineId,
                                   std::uint32_t objectId, SimPeriod period);
    SimCode requestDataOnSimObjectType(SimHandle handle, std::uint32_t requestId, std::uint32_t defineId,
                                       std::uint32_t radiusMeters, SimObjectType type);
    SimCode setDataOnSimObject(SimHandle handle, std::uint32_t defineId, std::uint32_t objectId,
                               std::uint32_t arrayCount, std::uint32_t unitSize, const void* data);
    SimCode transmitClientEvent(SimHandle handle, std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data,
                                std::uint32_t groupId);
    SimCode aiCreateNonAtcAircraft(SimHandle handle, const char* title, const char* tailNumber,
                                   const SimInitPosition& initPos, std::uint32_t requestId);
    SimCode aiRemoveObject(SimHandle handle, std::uint32_t objectId, std::uint32_t requestId);
    SimCode aiReleaseControl(SimHandle handle, std::uint32_t objectId, std::uint32_t requestId);
    SimCode aiSetAircraftFlightPlan(SimHandle handle, std::uint32_t objectId, const char* path,
                                    std::uint32_t requestId);
    SimCode getLastSentPacketId(SimHandle handle, std::uint32_t& sendId);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process's embedded simulator. When nothing has configured it by the first connection, it
// configures itself from the scenario file of the working directory (gf_loadSimScenario).
EmbeddedSim& gf_embeddedSim();

// The scenario file of the program folder.
inline constexpr const char* simScenarioFile = "sim_scenario.json";
inline constexpr const char* simStateFile = "sim_state.txt";

// Reads a scenario (JSON: "generation" 2020 or 2024, "frameRate", "terrainElevationFt",
// "community" folder (relative to the file's folder; default "simulator/Community"), "user"
// {"lat", "lon", "altitudeFt", "headingDeg", "groundSpeedKt", "onGround", "title", "atcModel",
// "atcId", "lights"}) into a real-time configuration whose state file lies beside it, with the
// titles of the aircraft.cfg files under the community folder as the known titles. A missing
// file gives the defaults (a user aircraft standing at Frankfurt); a file that cannot be parsed
// throws std::runtime_error naming the file.
EmbeddedSimConfig gf_loadSimScenario(const std::filesystem::path& file);

// The titles of the [fltsim.N] sections of every aircraft.cfg below a folder, each file read by
// the installed title reader.
std::set<std::string> gf_scanSimTitles(const std::filesystem::path& folder);

// Adds the titles of one aircraft.cfg. The program installs the livery scan's reader at start-up,
// so that every title the scan stores can be created; until then (and after an empty install) a
// plain 8-bit reader runs that cuts a bare value at ';'.
using SimTitleReader = std::function<void(const std::filesystem::path& cfg, std::set<std::string>& titles)>;
void gf_setSimTitleReader(SimTitleReader reader);

}  // namespace zeb
