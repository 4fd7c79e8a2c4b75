// A TCP client for a request-reply protocol: frames enciphered packets
// (NetPacket, SocketFrame), matches each arriving packet to the oldest request
// still waiting, and reports disconnects and time-outs through callbacks.
//
// It has no thread of its own: connecting, writing, polling the stream and
// delivering are steps posted to the main scheduler (one-shot frame messages
// without delay), and the repeating frame message "HandleRecvThread" polls the
// stream on every pass. The connect waits on the main thread, but never longer
// than connectTimeoutMs; running out of time is a connect failure.
//
// Replies carry no session id: a reply belongs to the oldest waiting session.
// Packets are enciphered with the root's RC5 cipher at write time on a copy,
// so a packet sent again is enciphered once. A stream that breaks the framing
// (bad start or end byte, a length outside 0..maxBodyLength) is dropped with
// EXCEPTION_DISCONNECT and its buffer cleared.
//
// Always held by a shared_ptr: posted steps hold it weakly and do nothing once
// it is gone. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/scheduler/IMessage.h"
#include "net/socket/NetPacket.h"
#include "net/socket/SocketFrame.h"
#include "platform/socket/TcpClient.h"

namespace TesselFrameWork {

class CEncrypt;

class ClientSorketServer : public std::enable_shared_from_this<ClientSorketServer> {
  public:
    enum class ServerConnectError : int32_t {
        SUCCESS = 0,
        NO_NETWORK = 1,
        SYSTEM_EXCEPTION = 2,
        TIMEOUT = 3,
        EXCEPTION_DISCONNECT = 4,
        DISCONNECT = 5,
        MD5_EXCEPTION = 6,
    };
    enum class ConnectState : int32_t { DisConnect = 0, Connectting = 1, Connected = 2, LostConnect = 3 };

    using RecvFunc = std::function<void(const NetPacketPtr&)>;
    using ConnectFailFunc = std::function<void(const std::string&)>;
    using DisSucAction = std::function<void(ServerConnectError, const std::string&)>;
    using DisFailAction = std::function<void(const std::string&, const std::string&)>;
    using TimeoutAction = std::function<void()>;

    struct TimeOutPacket;
    using TimeOutFunc = std::function<void(const TimeOutPacket&)>;
    // A request whose reply did not come in time.
    struct TimeOutPacket {
        NetPacketPtr netPacket;
        RecvFunc recvFunc;
        TimeOutFunc timeOutFunc;
        int32_t id = 0;
        void DoTimeOut() const {
            if (timeOutFunc)
                timeOutFunc(*this);
        }
    };

    static constexpr int32_t READ_BUFFER_SIZE = 4096;
    static constexpr int32_t START_BYTE_SIZE = SocketFrame::START_BYTE_SIZE;
    static constexpr int32_t BODY_BUFFER_LENGTH_SIZE = SocketFrame::BODY_BUFFER_LENGTH_SIZE;
    static constexpr int32_t END_BYTE_SIZE = SocketFrame::END_BYTE_SIZE;
    static constexpr int32_t kDefaultConnectTimeoutMs = 10000;
    static constexpr int32_t kWriteTimeoutMs = 5000;
    static constexpr const char* kRecvPollName = "HandleRecvThread";
    static constexpr const char* kConnectFailPrefix = "请求连接异常:";

    ClientSorketServer(std::string _name, DisSucAction _disSucAction, DisFailAction _disFailAction,
                       TimeoutAction _timeoutAction);
    ~ClientSorketServer();
    ClientSorketServer(const ClientSorketServer&) = delete;
    ClientSorketServer& operator=(const ClientSorketServer&) = delete;

    ConnectState getConnectState() const { return connectState; }

    // Only from DisConnect or LostConnect: resolves the host (the first IPv4
    // or IPv6 address) and posts the connect step. A resolve failure calls
    // connectFailCallback at once with "请求连接异常:" and the message. The
    // first packet the server sends after connecting goes to connectCallback.
    void AsynConnectServer(const std::string& hostName, int32_t port, RecvFunc connectCallback,
                           ConnectFailFunc connectFailCallback);
    // Only while connected: opens a session for the reply (to recvFunc) and,
    // with a packet, posts its write. Without a time-out function an
    // unanswered request is sent again when SendTimeOutPackets runs.
    void Send(RecvFunc recvFunc, NetPacketPtr _netPacket, TimeOutFunc timeoutFunc);
    // Only while connected: posts Disconnect(DISCONNECT), then finishCallback.
    void AsynDisconnect(std::function<void()> finishCallback);
    // Only while connected: shuts the socket down, posts disSucAction (or
    // disFailAction when the shutdown failed) and closes.
    void Disconnect(ServerConnectError error);
    // Closes the connection and forgets the bytes not yet cut into frames.
    void Dispos();
    // Sends again every timed-out request still waiting, as a new session;
    // the timed-out sessions leave the waiting lists.
    void SendTimeOutPackets();

    // Busy-indicator hooks; nothing to show here.
    void ShowCircle() {}
    void CloseCircle() {}
    void AsynHandleExceptionEvent(const std::string&) {}

    std::string mServerName;
    ConnectState connectState = ConnectState::DisConnect;
    std::string hostName;
    std::string ipAddress;
    int32_t port = 0;
    int32_t mTimeoutTicks = 1200;
    int32_t connectTimeoutMs = kDefaultConnectTimeoutMs;
    int32_t maxBodyLength = SocketFrame::kDefaultMaxBody;
    std::vector<uint8_t> messageBuffer;
    std::deque<int32_t> lisNoResultSessions;
    std::deque<NetPacketPtr> lisPackets;
    std::vector<TimeOutPacket> lisTimeOutPackets;
    DisSucAction disSucAction;
    DisFailAction disFailAction;
    TimeoutAction timeoutAction;

    bool IsConnected() const { return socketConnection != nullptr; }

  private:
    void handleConnectThread(RecvFunc connectCallback, ConnectFailFunc connectFailCallback);
    void HandleRecvThread();
    void ReceivedData(const NetPacketPtr& packet);
    void CheckTimeOut(int32_t sessionId, NetPacketPtr packet, RecvFunc recvFunc, TimeOutFunc timeoutFunc);
    void WriteToSocket(const NetPacketPtr& packet);
    TimeOutFunc ResendFunc();
    void RemoveRecvPoll();
    // Runs `step` on a following pass of the main scheduler; false without one.
    bool Post(const char* name, MessageCallback step);
    // The step wrapped so it runs only while this client lives.
    MessageCallback Guarded(std::function<void(ClientSorketServer&)> step);

    std::unique_ptr<Engine::TcpClient> socketConnection;
    std::optional<Engine::IpAddress> address_;
    std::vector<uint8_t> byteBuffer = std::vector<uint8_t>(READ_BUFFER_SIZE);
    std::vector<std::vector<uint8_t>> res;
    MessagePtr recvPoll_;
};

}  // namespace TesselFrameWork
