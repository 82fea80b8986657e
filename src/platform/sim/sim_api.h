#pragma once
// The simulator interface: one operation per request the simulator link makes of the
// simulator, and the messages the simulator sends back. Answers never arrive inside a call:
// every reply, event and exception is queued by the simulator and handed to the link's
// dispatch procedure by gf_simCallDispatch. A simulator that can wake its client when a message
// comes lets the client wait for it (gf_simWaitForMessage); one that cannot is polled with
// gf_simCallDispatch.
//
// On this platform the simulator behind the interface is the embedded simulator
// (platform/sim/embedded_sim.h). The numeric message ids, exception codes, periods and object
// types are the simulator's public numbering.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stop_token>

namespace zeb {

// Result of every call: negative is a failure.
using SimCode = std::int32_t;
inline constexpr SimCode SIM_OK = 0;
inline constexpr SimCode SIM_FAIL = static_cast<SimCode>(0x80004005u);
inline constexpr bool gf_simSucceeded(SimCode code) {
    return code >= 0;
}

// An open connection; 0 is no connection.
using SimHandle = std::uint32_t;

inline constexpr std::uint32_t SIM_UNUSED = 0xFFFFFFFFu;
inline constexpr std::uint32_t SIM_OBJECT_ID_USER = 0;
inline constexpr std::uint32_t SIM_GROUP_PRIORITY_HIGHEST = 1;

enum class SimDataType : std::uint32_t {
    Invalid = 0,
    Int32 = 1,
    Int64 = 2,
    Float32 = 3,
    Float64 = 4,
    String8 = 5,
    String32 = 6,
    String64 = 7,
    String128 = 8,
    String256 = 9,
    String260 = 10,
    StringV = 11,
};

enum class SimPeriod : std::uint32_t { Never = 0, Once = 1, VisualFrame = 2, SimFrame = 3, Second = 4 };

// Whether a subscribed system event's notifications are sent.
enum class SimEventState : std::uint32_t { Off = 0, On = 1 };

enum class SimObjectType : std::uint32_t { User = 0, All = 1, Aircraft = 2, Helicopter = 3, Boat = 4, Ground = 5 };

// Message ids of the dispatch.
enum class SimRecvId : std::uint32_t {
    Null = 0,
    Exception = 1,
    Open = 2,
    Quit = 3,
    Event = 4,
    EventObjectAddRemove = 5,
    EventFilename = 6,
    EventFrame = 7,
    SimObjectData = 8,
    SimObjectDataByType = 9,
    AssignedObjectId = 12,
    ClientData = 16,
    EventEx1 = 27,
};

// Exception codes carried by an exception message.
enum class SimException : std::uint32_t {
    None = 0,
    Error = 1,
    UnrecognizedId = 3,
    Unopened = 4,
    VersionMismatch = 5,
    NameUnrecognized = 7,
    TooManyObjects = 11,
    InvalidDataSize = 19,
    DataError = 20,
    CreateObjectFailed = 22,
    LoadFlightplanFailed = 23,
    OperationInvalidForObjectType = 24,
    OutOfBounds = 31,
};

// Every message starts with this header; id says which of the structs below it is.
struct SimRecv {
    std::uint32_t size = 0;
    std::uint32_t version = 1;
    std::uint32_t id = 0;
};

struct SimRecvException : SimRecv {
    std::uint32_t exception = 0;
    std::uint32_t sendId = 0;  // packet id of the request that caused it
    std::uint32_t index = 0;   // the offending parameter, 0 when unknown
};

struct SimRecvOpen : SimRecv {
    char applicationName[256] = {};
    std::uint32_t applicationVersionMajor = 0;
    std::uint32_t applicationVersionMinor = 0;
    std::uint32_t applicationBuildMajor = 0;
    std::uint32_t applicationBuildMinor = 0;
    std::uint32_t interfaceVersionMajor = 0;
    std::uint32_t interfaceVersionMinor = 0;
};

struct SimRecvQuit : SimRecv {};

struct SimRecvEvent : SimRecv {
    std::uint32_t groupId = SIM_UNUSED;
    std::uint32_t eventId = 0;
    std::uint32_t data = 0;
};

// ObjectAdded / ObjectRemoved: data is the object id.
struct SimRecvEventObjectAddRemove : SimRecvEvent {
    SimObjectType objectType = SimObjectType::Aircraft;
};

struct SimRecvEventFilename : SimRecvEvent {
    char fileName[260] = {};
    std::uint32_t flags = 0;
};

struct SimRecvEventFrame : SimRecvEvent {
    float frameRate = 0;
    float simSpeed = 1;
};

// A data block of one object for one request; the block holds the definition's variables in
// the order they were added, packed, dataSize bytes long.
struct SimRecvObjectData : SimRecv {
    std::uint32_t requestId = 0;
    std::uint32_t objectId = 0;
    std::uint32_t defineId = 0;
    std::uint32_t flags = 0;
    std::uint32_t entryNumber = 1;  // 1-based position of this object within one reply
    std::uint32_t outOf = 1;        // objects in the whole reply
    std::uint32_t defineCount = 0;  // variables in the block
    const std::byte* data = nullptr;
    std::uint32_t dataSize = 0;
};

struct SimRecvObjectDataByType : SimRecvObjectData {};

struct SimRecvAssignedObjectId : SimRecv {
    std::uint32_t requestId = 0;
    std::uint32_t objectId = 0;
};

// Initial position of a new AI object (angles in degrees, altitude in feet).
struct SimInitPosition {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double pitch = 0;
    double bank = 0;
    double heading = 0;
    std::uint32_t onGround = 0;
    std::uint32_t airspeed = 0;
};

// The dispatch procedure: called once per message, on the thread calling gf_simCallDispatch.
using SimDispatchProc = void (*)(const SimRecv* message, std::uint32_t size, void* context);

SimCode gf_simOpen(SimHandle& handle, const char* name, std::uint32_t configIndex);
SimCode gf_simClose(SimHandle handle);
// Hands every message waiting at the time of the call, oldest first, to the procedure. An
// exception thrown by the procedure leaves the messages after it waiting for the next call.
SimCode gf_simCallDispatch(SimHandle handle, SimDispatchProc proc, void* context);

// How a wait for the simulator's next message ended.
enum class SimWait : std::uint8_t {
    Message,      // a message waits for the connection: dispatch it
    Timeout,      // nothing came within the timeout
    Stopped,      // the stop was requested
    Woken,        // another thread of the client woke the wait (gf_simWakeWait)
    Unsupported,  // this simulator cannot wake a waiting client: poll gf_simCallDispatch instead
};
// Waits until a message waits for the connection (at once when one already does), the timeout
// passes, a stop is requested on stop or the wait is woken. A connection that is closed or gone
// has no messages to come: the wait ends with its timeout. Called on the thread that dispatches.
SimWait gf_simWaitForMessage(SimHandle handle, std::chrono::milliseconds timeout, std::stop_token stop);
// Wakes the connection's wait for a message as a message would, from any thread of the client:
// the wait running now, or else the next one, ends with SimWait::Woken (unless a message waits).
// Wakes that come before the wait ends count as one. Nothing is sent to the simulator.
SimCode gf_simWakeWait(SimHandle handle);
SimCode gf_simSubscribeToSystemEvent(SimHandle handle, std::uint32_t eventId, const char* systemEventName);
SimCode gf_simUnsubscribeFromSystemEvent(SimHandle handle, std::uint32_t eventId);
// Turns the notifications of a subscribed system event off and on again; the subscription stays.
SimCode gf_simSetSystemEventState(SimHandle handle, std::uint32_t eventId, SimEventState state);
SimCode gf_simAddToDataDefinition(SimHandle handle, std::uint32_t defineId, const char* datumName,
                                  const char* unitsName, SimDataType type, float epsilon = 0,
                                  std::uint32_t datumId = SIM_UNUSED);
SimCode gf_simClearDataDefinition(SimHandle handle, std::uint32_t defineId);
SimCode gf_simMapClientEventToSimEvent(SimHandle handle, std::uint32_t eventId, const char* eventName);
SimCode gf_simAddClientEventToNotificationGroup(SimHandle handle, std::uint32_t groupId, std::uint32_t eventId,
                                                bool maskable);
SimCode gf_simSetNotificationGroupPriority(SimHandle handle, std::uint32_t groupId, std::uint32_t priority);
SimCode gf_simRequestDataOnSimObject(SimHandle handle, std::uint32_t requestId, std::uint32_t defineId,
                                     std::uint32_t objectId, SimPeriod period, std::uint32_t flags = 0,
                                     std::uint32_t origin = 0, std::uint32_t interval = 0, std::uint32_t limit = 0);
SimCode gf_simRequestDataOnSimObjectType(SimHandle handle, std::uint32_t requestId, std::uint32_t defineId,
                                         std::uint32_t radiusMeters, SimObjectType type);
SimCode gf_simSetDataOnSimObject(SimHandle handle, std::uint32_t defineId, std::uint32_t objectId, std::uint32_t flags,
                                 std::uint32_t arrayCount, std::uint32_t unitSize, const void* data);
SimCode gf_simTransmitClientEvent(SimHandle handle, std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data,
                                  std::uint32_t groupId, std::uint32_t flags);
SimCode gf_simAICreateNonATCAircraft(SimHandle handle, const char* containerTitle, const char* tailNumber,
                                     const SimInitPosition& initPos, std::uint32_t requestId);
SimCode gf_simAIRemoveObject(SimHandle handle, std::uint32_t objectId, std::uint32_t requestId);
SimCode gf_simAIReleaseControl(SimHandle handle, std::uint32_t objectId, std::uint32_t requestId);
SimCode gf_simAISetAircraftFlightPlan(SimHandle handle, std::uint32_t objectId, const char* flightPlanPath,
                                      std::uint32_t requestId);
SimCode gf_simGetLastSentPacketId(SimHandle handle, std::uint32_t& sendId);

}  // namespace zeb
