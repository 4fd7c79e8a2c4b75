/*
 * Handles event messages whose callback receives a network packet. The constructors or SetDoFunc
 * store that callback, and DoEvent with a packet runs it. SetDoFunc also gives the message a new
 * session id, which the constructors here do not do.
 */
#include "core/scheduler/ServerMessage.h"

#include <cstdint>

namespace TesselFrameWork {

ServerMessage::ServerMessage(OptText eventName_) : EventMessage(std::move(eventName_)) {}

// The base gets no plain callback, so an argument-free DoEvent does nothing unless SetMsgData
// supplies one.
ServerMessage::ServerMessage(OptText eventName_, OptText id_, OptText tag_, PacketCallback onReceive)
    : EventMessage(std::move(eventName_), std::move(id_), std::move(tag_), nullptr),
      onRecvFunc(std::move(onReceive)) {}

ServerMessage::ServerMessage(OptText eventName_, OptText id_, OptText tag_, PacketCallback onReceive,
                             bool autoDel_)
    : EventMessage(std::move(eventName_), std::move(id_), std::move(tag_), nullptr, autoDel_),
      onRecvFunc(std::move(onReceive)) {}

ServerMessage::ServerMessage(OptText eventName_, OptText id_, OptText tag_, PacketCallback onReceive,
                             bool autoDel_, OptText immune, OptText exclude, OptText superposition,
                             OptText cover)
    : EventMessage(std::move(eventName_), std::move(id_), std::move(tag_), nullptr, autoDel_,
                   std::move(immune), std::move(exclude), std::move(superposition), std::move(cover)),
      onRecvFunc(std::move(onReceive)) {}

void ServerMessage::DoEvent(const NetPacketPtr& packet) {
    if (!onRecvFunc)
        return;
    // A copy rather than a move, so the stored callback stays ready for the next packet.
    const PacketCallback callback = onRecvFunc;  // the callback may reset this message
    callback(packet);
}

// Each call takes the next id, even for the same callback: with the counter at 7, the message gets
// 8. After 2147483647 comes -2147483648, so ids are not always positive.
void ServerMessage::SetDoFunc(PacketCallback onReceive) {
    onRecvFunc = std::move(onReceive);
    // Wraps like the platform's unchecked 32-bit counter instead of overflowing.
    gServerSessionId = static_cast<int32_t>(static_cast<uint32_t>(gServerSessionId) + 1u);
    mSessionId = gServerSessionId;
}

}  // namespace TesselFrameWork
