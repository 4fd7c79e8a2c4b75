// TesselFrameWork.ServerManager: named socket connections. Scripts make their
// own manager with New and keep it; packets reach scripts as handles that can
// only be kept and handed back.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/socket/ServerManager.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Self = ServerManager;
using Recv = std::function<void(const NetPacketPtr&)>;
using Text = std::function<void(const std::string&)>;
using Action = std::function<void()>;
using Disconnected = std::function<void(ClientSorketServer::ServerConnectError, const std::string&)>;
using TextText = std::function<void(const std::string&, const std::string&)>;

// Lets scripts create a connection manager and work it through small functions that take the
// manager as self and forward to it. New returns a shared_ptr, so the manager lives for as long as
// some holder keeps a reference. Script callbacks arrive as std::function values and are moved on
// into the manager, which is where the connections and packets are handled.
std::shared_ptr<Self> New() {
    return std::make_shared<Self>();
}
void ConnetServer(Self& self, const std::string& serverName, const std::string& host, int32_t port,
                  Recv connectCallback, Text connectFailedCallback, Action timeoutCallback,
                  Disconnected disconnectCallback, TextText disconnectFailedCallback) {
    // The callbacks are this call's own copies and are not used again here, so each can be moved
    // on. Their order matters, as it has to match the member's parameter list.
    self.ConnetServer(serverName, host, port, std::move(connectCallback), std::move(connectFailedCallback),
                      std::move(timeoutCallback), std::move(disconnectCallback),
                      std::move(disconnectFailedCallback));
}
void DisConnectServer(Self& self, const std::string& serverName, Action disCallback) {
    self.DisConnectServer(serverName, std::move(disCallback));
}
void SendPacket(Self& self, NetPacketPtr packet, Recv recvFunc, bool showCircle) {
    self.SendPacket(packet, std::move(recvFunc), showCircle);
}
NetPacketPtr Pop(Self& self) {
    // Without arguments the manager is asked for a packet; the form below hands it a byte buffer
    // instead.
    return self.PopNetPacket();
}
NetPacketPtr PopBytes(Self& self, std::vector<uint8_t> bytes) {
    return self.PopNetPacket(std::move(bytes));
}
void Push(Self& self, NetPacketPtr packet) {
    self.PushNetPacket(packet);
}
void Dispos(Self& self) {
    self.Dispos();
}

}  // namespace

void TesselFrameWork_ServerManagerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // ConnetServer needs its first two callbacks; the timeout, disconnect and disconnect-failed
    // ones default to empty std::functions, which test false.
    ClassBinder<ServerManager>(L, "ServerManager")
        .Overloads("ConnetServer", Form<&ConnetServer>(Action(), Disconnected(), TextText()))
        .Overloads("DisConnectServer", Form<&DisConnectServer>(Action()))
        .Function<&SendPacket>("SendPacket")
        .Overloads("PopNetPacket", Form<&Pop>(), Form<&PopBytes>())
        .Function<&Push>("PushNetPacket")
        .Function<&Dispos>("Dispos")
        .Constructors(Form<&New>());
}

}  // namespace TesselFrameWork
