// Never due by itself (kind Event): fired on demand by its event name.
#pragma once

#include "core/scheduler/Message.h"

namespace TesselFrameWork {

// Gives a message the kind Event and a name to be looked up by. The constructors set both, while
// SetMsgData changes the name for a new use and leaves the kind alone. Firing goes through the
// inherited DoEvent; the delay, pass kind and condition given to SetMsgData have no effect here.
class EventMessage : public Message {
  public:
    explicit EventMessage(OptText eventName);
    EventMessage(OptText eventName, OptText id, OptText tag, MessageCallback callback);
    EventMessage(OptText eventName, OptText id, OptText tag, MessageCallback callback, bool autoDel);
    EventMessage(OptText eventName, OptText id, OptText tag, MessageCallback callback, bool autoDel,
                 OptText immuneIds, OptText excludeIds, OptText superpositionIds, OptText coverIds);

    const OptText& GetEventName() const override { return eventName; }
    void SetMsgData(const OptText& eventName, float delay, const OptText& id, const OptText& tag,
                    MessageCallback callback, bool autoDel, MessageUpdateType updateType,
                    TesselAction<bool> condition, const OptText& immuneIds, const OptText& excludeIds,
                    const OptText& superpositionIds, const OptText& coverIds) override;
};

}  // namespace TesselFrameWork
