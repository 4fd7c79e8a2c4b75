// Named socket connections: the only way to open one. Scripts make their own
// ServerManager; each keeps its clients by name, and the one last connected
// through it is the current client that SendPacket uses. Packets come from and
// go back to the root's packet pool. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/pool/Pool.h"
#include "net/socket/ClientSorketServer.h"

namespace TesselFrameWork {

class ServerManager {
  public:
    using ServerConnectError = ClientSorketServer::ServerConnectError;

    ServerManager() = default;
    ~ServerManager();
    ServerManager(const ServerManager&) = delete;
    ServerManager& operator=(const ServerManager&) = delete;

    // A new name makes a client with the three later callbacks; a known name
    // keeps its client and first callbacks and connects it again with the new
    // host, port and connect callbacks. Either becomes current.
    void ConnetServer(const std::string& serverName, const std::string& host, int32_t port,
                      ClientSorketServer::RecvFunc connectCallback,
                      ClientSorketServer::ConnectFailFunc connectFailedCallback,
                      ClientSorketServer::TimeoutAction timeoutCallback = nullptr,
                      ClientSorketServer::DisSucAction disconnectCallback = nullptr,
                      ClientSorketServer::DisFailAction disconnectFailedCallback = nullptr);
    // A known name disconnects asynchronously (disCallback after it); an
    // unknown one calls disCallback at once.
    void DisConnectServer(const std::string& serverName, std::function<void()> disCallback = nullptr);
    // Finishes the packet and sends it on the current client; nothing without
    // a packet or a current client. showCircle has no effect.
    void SendPacket(const NetPacketPtr& packet, ClientSorketServer::RecvFunc recvFunc, bool showCircle);
    NetPacketPtr PopNetPacket();
    NetPacketPtr PopNetPacket(std::vector<uint8_t> _bytes);
    void PushNetPacket(const NetPacketPtr& netPacket);
    // Disconnects the current client (DISCONNECT) and forgets it as current.
    void Dispos();

    std::map<std::string, std::shared_ptr<ClientSorketServer>> dicServers;
    std::shared_ptr<ClientSorketServer> mClientSorketServer;
};

// The root's packet pool, made when absent; null without a root pool manager.
std::shared_ptr<Pool<NetPacket>> NetPacketPool();

}  // namespace TesselFrameWork
