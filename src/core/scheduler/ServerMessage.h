// An event message that carries a socket session id and a receive callback.
// SetDoFunc takes the next session id from the class-wide counter, which starts
// at 255 (first id 256); only the socket client resets it, on the main thread.
#pragma once

#include "core/scheduler/EventMessage.h"

namespace TesselFrameWork {

class ServerMessage : public EventMessage {
  public:
    static inline int32_t gServerSessionId = 255;

    explicit ServerMessage(OptText eventName);
    // The receive callback is stored without taking a session id.
    ServerMessage(OptText eventName, OptText id, OptText tag, PacketCallback onReceive);
    ServerMessage(OptText eventName, OptText id, OptText tag, PacketCallback onReceive, bool autoDel);
    ServerMessage(OptText eventName, OptText id, OptText tag, PacketCallback onReceive, bool autoDel,
                  OptText immuneIds, OptText excludeIds, OptText superpositionIds, OptText coverIds);

    void DoEvent(const NetPacketPtr& packet) override;
    using EventMessage::DoEvent;
    void SetDoFunc(PacketCallback onReceive) override;
    int32_t GetInstanceId() const override { return mSessionId; }

  private:
    int32_t mSessionId = 0;
    PacketCallback onRecvFunc;
};

}  // namespace TesselFrameWork
