// The simulator interface on this platform: every call goes to the embedded simulator.
#include "platform/sim/sim_api.h"

#include <utility>

#include "platform/sim/embedded_sim.h"

namespace zeb {

// The embedded simulator is fetched anew on each call, and neither a handle nor a result is kept
// in this layer. The handle is passed by reference, so whatever the simulator stores in it reaches
// the caller directly, and its code comes back unchanged.
SimCode gf_simOpen(SimHandle& handle, const char* name, std::uint32_t configIndex) {
    return gf_embeddedSim().open(handle, name, configIndex);
}

SimCode gf_simClose(SimHandle handle) {
    return gf_embeddedSim().close(handle);
}

// The procedure runs inside this call. Nothing is caught here, so an exception it throws passes
// straight through to the caller, who must be ready for it.
SimCode gf_simCallDispatch(SimHandle handle, SimDispatchProc proc, void* context) {
    return gf_embeddedSim().callDispatch(handle, proc, context);
}

// The token arrives by value and is moved on, which hands over its share of the stop state without
// another reference count change.
SimWait gf_simWaitForMessage(SimHandle handle, std::chrono::milliseconds timeout, std::stop_token stop) {
    return gf_embeddedSim().waitForMessage(handle, timeout, std::move(stop));
}

// Meant to be called while another thread sits in gf_simWaitForMessage. No lock is taken at this
// level, so the two calls meet only inside the embedded simulator.
SimCode gf_simWakeWait(SimHandle handle) {
    return gf_embeddedSim().wakeWait(handle);
}

SimCode gf_simSubscribeToSystemEvent(SimHandle handle, std::uint32_t eventId, const char* systemEventName) {
    return gf_embeddedSim().subscribeToSystemEvent(handle, eventId, systemEventName);
}

SimCode gf_simUnsubscribeFromSystemEvent(SimHandle handle, std::uint32_t eventId) {
    return gf_embeddedSim().unsubscribeFromSystemEvent(handle, eventId);
}

SimCode gf_simSetSystemEventState(SimHandle handle, std::uint32_t eventId, SimEventState state) {
    return gf_embeddedSim().setSystemEventState(handle, eventId, state);
}

// The last two parameters, epsilon and datumId, are unnamed because they are dropped here. A
// caller that passes an epsilon of 0.5 gets the same definition as one that passes 0.
SimCode gf_simAddToDataDefinition(SimHandle handle, std::uint32_t defineId, const char* datumName,
                                  const char* unitsName, SimDataType type, float, std::uint32_t) {
    return gf_embeddedSim().addToDataDefinition(handle, defineId, datumName, unitsName, type);
}

SimCode gf_simClearDataDefinition(SimHandle handle, std::uint32_t defineId) {
    return gf_embeddedSim().clearDataDefinition(handle, defineId);
}

SimCode gf_simMapClientEventToSimEvent(SimHandle handle, std::uint32_t eventId, const char* eventName) {
    return gf_embeddedSim().mapClientEventToSimEvent(handle, eventId, eventName);
}

// The group id comes before the event id. Both are plain 32-bit numbers, so swapped arguments
// compile without a warning.
SimCode gf_simAddClientEventToNotificationGroup(SimHandle handle, std::uint32_t groupId, std::uint32_t eventId,
                                                bool maskable) {
    return gf_embeddedSim().addClientEventToNotificationGroup(handle, groupId, eventId, maskable);
}

SimCode gf_simSetNotificationGroupPriority(SimHandle handle, std::uint32_t groupId, std::uint32_t priority) {
    return gf_embeddedSim().setNotificationGroupPriority(handle, groupId, priority);
}

// Only the period shapes the repetition: flags, origin, interval and limit stop here. A request
// for every second with interval 5 reaches the simulator as a plain request for every second.
SimCode gf_simRequestDataOnSimObject(SimHandle handle, std::uint32_t requestId, std::uint32_t defineId,
                                     std::uint32_t objectId, SimPeriod period, std::uint32_t, std::uint32_t,
                                     std::uint32_t, std::uint32_t) {
    return gf_embeddedSim().requestDataOnSimObject(handle, requestId, defineId, objectId, period);
}

SimCode gf_simRequestDataOnSimObjectType(SimHandle handle, std::uint32_t requestId, std::uint32_t defineId,
                                         std::uint32_t radiusMeters, SimObjectType type) {
    return gf_embeddedSim().requestDataOnSimObjectType(handle, requestId, defineId, radiusMeters, type);
}

// The flags are dropped, while arrayCount and unitSize go on with the data pointer to describe the
// block.
SimCode gf_simSetDataOnSimObject(SimHandle handle, std::uint32_t defineId, std::uint32_t objectId, std::uint32_t,
                                 std::uint32_t arrayCount, std::uint32_t unitSize, const void* data) {
    return gf_embeddedSim().setDataOnSimObject(handle, defineId, objectId, arrayCount, unitSize, data);
}

// The group id is passed on, but the flags after it are not, so they cannot change how the event
// is sent.
SimCode gf_simTransmitClientEvent(SimHandle handle, std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data,
                                  std::uint32_t groupId, std::uint32_t) {
    return gf_embeddedSim().transmitClientEvent(handle, objectId, eventId, data, groupId);
}

// A success code does not carry the new object's id. That comes later as a SimRecvAssignedObjectId
// message, matched to this call by requestId.
SimCode gf_simAICreateNonATCAircraft(SimHandle handle, const char* containerTitle, const char* tailNumber,
                                     const SimInitPosition& initPos, std::uint32_t requestId) {
    return gf_embeddedSim().aiCreateNonAtcAircraft(handle, containerTitle, tailNumber, initPos, requestId);
}

SimCode gf_simAIRemoveObject(SimHandle handle, std::uint32_t objectId, std::uint32_t requestId) {
    return gf_embeddedSim().aiRemoveObject(handle, objectId, requestId);
}

SimCode gf_simAIReleaseControl(SimHandle handle, std::uint32_t objectId, std::uint32_t requestId) {
    return gf_embeddedSim().aiReleaseControl(handle, objectId, requestId);
}

SimCode gf_simAISetAircraftFlightPlan(SimHandle handle, std::uint32_t objectId, const char* flightPlanPath,
                                      std::uint32_t requestId) {
    return gf_embeddedSim().aiSetAircraftFlightPlan(handle, objectId, flightPlanPath, requestId);
}

// The id written to sendId is what SimRecvException::sendId refers to, so read it right after the
// request it should identify.
SimCode gf_simGetLastSentPacketId(SimHandle handle, std::uint32_t& sendId) {
    return gf_embeddedSim().getLastSentPacketId(handle, sendId);
}

}  // namespace zeb
