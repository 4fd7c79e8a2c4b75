// The engine's native-to-scene messages: native code names a scene object, a
// method and one text; the engine delivers the call on the main thread to the
// receiver components of that object. Send may be called on any thread; the
// player delivers what is due at the start of every frame (Deliver), in the
// order sent. A message may ask to wait some frames first.
//
// A receiver that throws while handling a message is logged as an error; the
// exception never leaves the delivery, and the remaining messages follow.
#pragma once

#include <cstdint>
#include <string>

namespace Engine {

// Mixed into a component that native code may address by method name.
class NativeMessageReceiver {
  public:
    virtual ~NativeMessageReceiver() = default;
    // False when the component has no method of that name.
    virtual bool ReceiveNativeMessage(const std::string& method, const std::string& text) = 0;
};

class NativeMessages {
  public:
    // Queues a message for the next delivery, or for the delivery `frames`
    // deliveries later (0 and 1: the next one). Any thread.
    static void Send(std::string objectName, std::string method, std::string text, int frames = 0);
    // Main thread, once per frame (the player): delivers the due messages.
    // Messages sent meanwhile wait for the next delivery.
    static void Deliver();
    // Messages not yet delivered.
    static size_t Pending();
    // Drops every pending message (a fresh engine).
    static void Reset();
};

}  // namespace Engine
