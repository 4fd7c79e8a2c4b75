/*
 * Keeps socket clients by name, sends through one current client, and supplies the packets for it.
 * ConnetServer has to run before SendPacket, since it sets the current client; a caller then takes
 * a packet from PopNetPacket, fills it and hands it to SendPacket. Packets come from a pool
 * created on first use, or are made singly when there is no root to hold one.
 */
#include "net/socket/ServerManager.h"

#include "core/pool/Pool.h"
#include "core/root/GameCenter.h"

namespace TesselFrameWork {

std::shared_ptr<Pool<NetPacket>> NetPacketPool() {
    GameCenter* root = GameCenter::Existing();
    if (!root || !root->mPoolManager)
        return nullptr;
    // Taken by reference, so a pool made below is stored in the pool manager and later calls find
    // it.
    auto& pool = root->mPoolManager->mPoolNetPacket;
    if (!pool) {
        pool = std::make_shared<Pool<NetPacket>>("NetPacket");
        pool->Add([] { return std::make_shared<NetPacket>(); });
    }
    return pool;
}

ServerManager::~ServerManager() = default;

void ServerManager::ConnetServer(const std::string& serverName, const std::string& host, int32_t port,
                                 ClientSorketServer::RecvFunc connectCallback,
                                 ClientSorketServer::ConnectFailFunc connectFailedCallback,
                                 ClientSorketServer::TimeoutAction timeoutCallback,
                                 ClientSorketServer::DisSucAction disconnectCallback,
                                 ClientSorketServer::DisFailAction disconnectFailedCallback) {
    auto found = dicServers.find(serverName);
    if (found == dicServers.end()) {
        auto client = std::make_shared<ClientSorketServer>(serverName, std::move(disconnectCallback),
                                                           std::move(disconnectFailedCallback),
                                                           std::move(timeoutCallback));
        // Set before connecting because a failed host lookup calls connectFailedCallback at once,
        // and that callback then already finds this client as current.
        mClientSorketServer = client;
        client->AsynConnectServer(host, port, std::move(connectCallback), std::move(connectFailedCallback));
        dicServers[serverName] = client;
        return;
    }
    mClientSorketServer = found->second;
    found->second->AsynConnectServer(host, port, std::move(connectCallback),
                                     std::move(connectFailedCallback));
}

void ServerManager::DisConnectServer(const std::string& serverName, std::function<void()> disCallback) {
    auto found = dicServers.find(serverName);
    if (found == dicServers.end()) {
        if (disCallback)
            disCallback();
        return;
    }
    // The client stays in dicServers, so a later ConnetServer under this name reuses it.
    found->second->AsynDisconnect(std::move(disCallback));
}

void ServerManager::SendPacket(const NetPacketPtr& packet, ClientSorketServer::RecvFunc recvFunc, bool) {
    if (!packet || !mClientSorketServer)
        return;
    // Callers hand over an unfinished packet, and each packet only once, because PacketEnd must
    // not run twice on it. It throws when nothing was ever written.
    packet->PacketEnd();
    mClientSorketServer->Send(std::move(recvFunc), packet, nullptr);
}

NetPacketPtr ServerManager::PopNetPacket() {
    if (auto pool = NetPacketPool())
        return pool->PutOut();
    auto packet = std::make_shared<NetPacket>();
    packet->Show();
    return packet;
}

NetPacketPtr ServerManager::PopNetPacket(std::vector<uint8_t> _bytes) {
    NetPacketPtr packet = PopNetPacket();
    if (packet) {
        packet->bytes = std::move(_bytes);
        packet->bodyLength = 0;
    }
    return packet;
}

void ServerManager::PushNetPacket(const NetPacketPtr& netPacket) {
    if (auto pool = NetPacketPool())
        pool->PutIn(netPacket);
}

void ServerManager::Dispos() {
    if (!mClientSorketServer)
        return;
    mClientSorketServer->Disconnect(ServerConnectError::DISCONNECT);
    // Drops only the current reference; the entry in dicServers is left alone, so the name can be
    // connected again.
    mClientSorketServer.reset();
}

}  // namespace TesselFrameWork
