/*
 * Keeps one TCP connection to a game server and pairs replies with requests purely by order: the
 * oldest waiting session takes the next packet. Connecting, writing, polling, time-out checks and
 * reply dispatch run as messages of the main scheduler, so nothing works without it. Send queues a
 * session and its packet side by side, WriteToSocket enciphers and frames the bytes, and
 * HandleRecvThread splits what arrives for ReceivedData. A time-out is only recorded;
 * SendTimeOutPackets must be called to act on it.
 */
#include "net/socket/ClientSorketServer.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "core/root/GameCenter.h"
#include "core/scheduler/MessageHandle.h"
#include "core/scheduler/ServerMessage.h"
#include "core/singleton/Singleton.h"
#include "platform/log/Logger.h"
#include "resources/crypto/CEncrypt.h"

namespace TesselFrameWork {

namespace {

// A scheduler without its message pool counts as none, so a non-null result may be passed to
// TakeMessage, which uses the pool unchecked.
MessageHandle* Scheduler() {
    MessageHandle* scheduler = Singleton<MessageHandle>::Instance();
    return scheduler && scheduler->mPoolMessage ? scheduler : nullptr;
}

MessagePtr TakeMessage(MessageHandle& scheduler, const char* kind) {
    return scheduler.mPoolMessage->PutOut(kind);
}

// The returned shared pointer keeps the cipher alive during a call even if the root lets go of it.
std::shared_ptr<CEncrypt> RootCipher() {
    GameCenter* root = GameCenter::Existing();
    return root ? root->mCEncrypt : nullptr;
}

// Enciphers or deciphers the whole buffer in place; false without a keyed cipher.
bool Rc5(std::vector<uint8_t>& data, bool enc) {
    const auto cipher = RootCipher();
    if (!cipher || !cipher->HasKey())
        return false;
    return cipher->encdec(data, static_cast<int32_t>(data.size()), enc);
}

// The head every reply packet starts with: check word (4 bytes), type (2).
constexpr std::size_t kPacketHeadLength = 6;

}  // namespace

ClientSorketServer::ClientSorketServer(std::string _name, DisSucAction _disSucAction,
                                       DisFailAction _disFailAction, TimeoutAction _timeoutAction)
    : mServerName(std::move(_name)),
      disSucAction(std::move(_disSucAction)),
      disFailAction(std::move(_disFailAction)),
      timeoutAction(std::move(_timeoutAction)) {}

// Otherwise the repeating poll would stay registered, running an empty step after the client is
// gone.
ClientSorketServer::~ClientSorketServer() {
    RemoveRecvPoll();
}

// Wraps a step so that it does nothing once the client is destroyed. The client must be owned by a
// shared_ptr: without one the weak pointer is empty and the step never runs.
MessageCallback ClientSorketServer::Guarded(std::function<void(ClientSorketServer&)> step) {
    return [weak = weak_from_this(), step = std::move(step)] {
        if (auto self = weak.lock())
            step(*self);
    };
}

// Queues a step that runs once. False means it will not run at all; AsynConnectServer turns that
// into a connect failure.
bool ClientSorketServer::Post(const char* name, MessageCallback step) {
    MessageHandle* scheduler = Scheduler();
    if (!scheduler)
        return false;
    MessagePtr message = TakeMessage(*scheduler, "FrameMessage");
    if (!message)
        return false;
    message->SetMsgData(std::string(name), 0, "", "", std::move(step), true, MessageUpdateType::Update,
                        nullptr, "", "", "", "");
    scheduler->AddGlobalEventHandle(message);
    return true;
}

void ClientSorketServer::RemoveRecvPoll() {
    MessagePtr poll = std::move(recvPoll_);
    recvPoll_.reset();
    // Messages come from a pool, so this one may by now serve another event. The name check keeps
    // that event from being removed in the poll's place.
    if (!poll || poll->GetEventName() != std::string(kRecvPollName))
        return;
    if (MessageHandle* scheduler = Scheduler())
        scheduler->RemoveEventHandle(poll);
}

// ---- connecting ----------------------------------------------------------------

void ClientSorketServer::AsynConnectServer(const std::string& _hostName, int32_t _port,
                                           RecvFunc connectCallback, ConnectFailFunc connectFailCallback) {
    // A call while connecting or connected is ignored, and neither callback runs.
    if (connectState != ConnectState::DisConnect && connectState != ConnectState::LostConnect)
        return;
    connectState = ConnectState::Connectting;
    std::string failure;
    // Resolving happens in this call, so its failure reaches the callback before the method
    // returns. A failure in handleConnectThread is posted and arrives later.
    const Engine::ResolveResult resolved = Engine::ResolveHost(_hostName, _port);
    if (!resolved.address) {
        failure = resolved.error.empty() ? "Hostname did not resolve to address" : resolved.error;
    } else {
        hostName = _hostName;
        port = _port;
        address_ = resolved.address;
        ipAddress = resolved.address->text;
        const bool posted = Post("handleConnectThread",
                                 Guarded([connectCallback, connectFailCallback](ClientSorketServer& self) {
                                     self.handleConnectThread(connectCallback, connectFailCallback);
                                 }));
        if (!posted)
            failure = "no main scheduler";
    }
    if (!failure.empty()) {
        // Reset before the callback, so the callback may start another attempt at once.
        connectState = ConnectState::DisConnect;
        if (connectFailCallback)
            connectFailCallback(kConnectFailPrefix + failure);
    }
}

// Runs as a scheduler step, not on a thread of its own. An error text and an exception both end in
// the failure branch at the bottom.
void ClientSorketServer::handleConnectThread(RecvFunc connectCallback, ConnectFailFunc connectFailCallback) {
    std::string failure;
    try {
        auto connection = std::make_unique<Engine::TcpClient>();
        failure = address_ ? connection->Connect(*address_, connectTimeoutMs) : "no address";
        if (failure.empty()) {
            socketConnection = std::move(connection);
            // Bytes left from an earlier connection would be read as the start of the first new
            // frame and shift every border after it.
            messageBuffer.clear();
            // Must come before the Send below, which does nothing in any other state.
            connectState = ConnectState::Connected;
            // A reconnect must not leave the old poll running beside the new one.
            RemoveRecvPoll();
            MessageHandle* scheduler = Scheduler();
            MessagePtr poll = scheduler ? TakeMessage(*scheduler, "FrameMessage") : nullptr;
            if (!poll)
                throw std::runtime_error("no main scheduler");
            poll->SetMsgData(std::string(kRecvPollName), 0, "", "",
                             Guarded([](ClientSorketServer& self) { self.HandleRecvThread(); }), false,
                             MessageUpdateType::Update, nullptr, "", "", "", "");
            scheduler->AddGlobalEventHandle(poll);
            recvPoll_ = poll;
            const std::string host = hostName;
            const int32_t target = port;
            // With no packet nothing is written; this only queues a waiting session, so the first
            // packet the server sends goes to connectCallback.
            Send(connectCallback, nullptr,
                 [weak = weak_from_this(), host, target, connectCallback,
                  connectFailCallback](const TimeOutPacket&) {
                     if (auto self = weak.lock())
                         self->AsynConnectServer(host, target, connectCallback, connectFailCallback);
                 });
        }
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure.empty())
        return;
    Disconnect(ServerConnectError::SYSTEM_EXCEPTION);
    // Needed beside Disconnect, which acts only on a connected client: after a failed Connect the
    // state is still Connectting and would block every later attempt.
    connectState = ConnectState::DisConnect;
    if (connectFailCallback) {
        Post("connectFailCallback", Guarded([connectFailCallback, failure](ClientSorketServer& self) {
                 connectFailCallback(failure);
                 self.CloseCircle();
             }));
    }
}

// ---- sending -------------------------------------------------------------------

void ClientSorketServer::Send(RecvFunc recvFunc, NetPacketPtr _netPacket, TimeOutFunc timeoutFunc) {
    // A request made without a connection is dropped: it gets no session, no time-out and no
    // callback.
    if (connectState != ConnectState::Connected)
        return;
    MessageHandle* scheduler = Scheduler();
    if (!scheduler)
        return;
    // Restarting at 255 keeps the signed counter from running past 2147483647.
    if (ServerMessage::gServerSessionId == std::numeric_limits<int32_t>::max())
        ServerMessage::gServerSessionId = 255;
    MessagePtr message = TakeMessage(*scheduler, "ServerMessage");
    if (!message)
        return;
    message->SetMsgData(std::string("RecvServerMsgCallback"), 0, "", "", nullptr, true,
                        MessageUpdateType::Update, nullptr, "", "", "", "");
    // The reply handler still runs if the client has gone; only closing the busy circle needs it.
    message->SetDoFunc([weak = weak_from_this(), recvFunc](const NetPacketPtr& reply) {
        if (auto self = weak.lock())
            self->CloseCircle();
        if (recvFunc)
            recvFunc(reply);
    });
    const int32_t sessionId = message->GetInstanceId();
    // Both queues grow together, so one index means the same request in each. A null packet is
    // queued as well, or the positions would drift apart.
    lisNoResultSessions.push_back(sessionId);
    lisPackets.push_back(_netPacket);
    scheduler->AddGlobalEventHandle(message);

    // Without a handler of its own, a timed-out request is sent again.
    if (!timeoutFunc)
        timeoutFunc = ResendFunc();
    MessagePtr check = TakeMessage(*scheduler, "FrameMessage");
    if (check) {
        check->SetMsgData(std::string("CheckTimeOut"), static_cast<float>(mTimeoutTicks), "", "",
                          Guarded([sessionId, _netPacket, recvFunc, timeoutFunc](ClientSorketServer& self) {
                              self.CheckTimeOut(sessionId, _netPacket, recvFunc, timeoutFunc);
                          }),
                          true, MessageUpdateType::Update, nullptr, "", "", "", "");
        scheduler->AddGlobalEventHandle(check);
    }
    // Written in a later step, after the session is queued, so a reply always finds its session
    // waiting.
    if (_netPacket)
        Post("WriteToSocket",
             Guarded([_netPacket](ClientSorketServer& self) { self.WriteToSocket(_netPacket); }));
}

// Each resend passes a new ResendFunc along, so a request may time out and go out again without a
// limit on the count. Every round gets a new session id.
ClientSorketServer::TimeOutFunc ClientSorketServer::ResendFunc() {
    return [weak = weak_from_this()](const TimeOutPacket& record) {
        if (auto self = weak.lock())
            self->Send(record.recvFunc, record.netPacket, self->ResendFunc());
    };
}

void ClientSorketServer::WriteToSocket(const NetPacketPtr& packet) {
    // A lost write is not reported: its session times out.
    if (!socketConnection || !packet || !packet->bytes)
        return;
    std::vector<uint8_t> body = *packet->bytes;  // the packet itself stays plain
    if (!Rc5(body, true)) {
        Engine::Logger::Instance().Error("ClientSorketServer: no keyed cipher, packet not sent");
        return;
    }
    // Framing comes after enciphering, so the receiving side can find packet borders before it
    // deciphers anything.
    const std::vector<uint8_t> frame = SocketFrame::Build(body);
    socketConnection->WriteAll(frame, kWriteTimeoutMs);
}

// ---- receiving -------------------------------------------------------------------

void ClientSorketServer::HandleRecvThread() {
    // The poll stays registered after a disconnect and returns here until a reconnect or the
    // destructor removes it. Testing Readable first keeps the frame from waiting in Read.
    if (connectState != ConnectState::Connected || !socketConnection || !socketConnection->Readable())
        return;
    const long got = socketConnection->Read(byteBuffer.data(), byteBuffer.size());
    // A socket that is readable but yields no bytes has been closed by the other side; a negative
    // count is a read error. Both end the connection.
    if (got <= 0) {
        Disconnect(ServerConnectError::EXCEPTION_DISCONNECT);
        return;
    }
    // A read may end in the middle of a frame, so bytes are appended and an incomplete tail waits
    // here for the next poll.
    messageBuffer.insert(messageBuffer.end(), byteBuffer.begin(), byteBuffer.begin() + got);
    const SocketFrame::SplitStatus status = SocketFrame::Split(messageBuffer, res, maxBodyLength);
    // Moved to a local list so the loop does not depend on the shared member while packets are
    // handled.
    std::vector<std::vector<uint8_t>> bodies = std::move(res);
    res.clear();
    for (auto& body : bodies) {
        if (connectState != ConnectState::Connected)
            break;  // an earlier packet broke the connection
        try {
            ReceivedData(std::make_shared<NetPacket>("NetPacket", nullptr, std::move(body)));
        } catch (const std::exception&) {
            // An unreadable packet is dropped; the poll goes on.
        }
    }
    // Tested after the loop, so complete packets split off ahead of the damage are still
    // delivered.
    if (status == SocketFrame::SplitStatus::Broken) {
        messageBuffer.clear();
        Disconnect(ServerConnectError::EXCEPTION_DISCONNECT);
    }
}

void ClientSorketServer::ReceivedData(const NetPacketPtr& packet) {
    // A packet that cannot be deciphered is dropped before the queues are touched, so its session
    // goes on waiting.
    if (!packet->bytes || !Rc5(*packet->bytes, false))
        return;
    // Too short for its check word and type: as broken as a bad check word,
    // and no waiting session is used up by it (that one still times out).
    if (packet->bytes->size() < kPacketHeadLength) {
        Disconnect(ServerConnectError::MD5_EXCEPTION);
        return;
    }
    // With nobody waiting, a packet has no receiver and is dropped.
    if (lisNoResultSessions.empty())
        return;
    const int32_t sessionId = lisNoResultSessions.front();
    // Taken off before the check word is compared, so a packet that fails it has used up its
    // session, and CheckTimeOut makes no record for that one.
    lisNoResultSessions.pop_front();
    if (!lisPackets.empty())
        lisPackets.pop_front();
    // Unpacking starts at the front: four bytes of check word, then two of type, which together
    // make the six bytes required above.
    packet->bodyLength = 0;
    const int32_t carried = packet->UnpackInt4();
    if (carried != packet->GetMD5()) {
        Disconnect(ServerConnectError::MD5_EXCEPTION);
        return;
    }
    packet->packetType = packet->UnpackInt2();
    // Posted so the handler runs outside the receive loop. It captures only the id and the packet,
    // so the reply is delivered even if the client is destroyed meanwhile.
    Post("RecvServerMsg", [sessionId, packet] {
        if (MessageHandle* scheduler = Scheduler())
            scheduler->DispatchGlobalEvent(sessionId, packet);
    });
}

// ---- time-outs -------------------------------------------------------------------

void ClientSorketServer::CheckTimeOut(int32_t sessionId, NetPacketPtr packet, RecvFunc recvFunc,
                                      TimeOutFunc timeoutFunc) {
    if (lisNoResultSessions.empty())
        return;
    MessageHandle* scheduler = Scheduler();
    // False means the reply's listener is already gone, so there is nothing left to time out.
    if (!scheduler || !scheduler->RemoveGlobalEventBySessionId(sessionId))
        return;
    if (std::find(lisNoResultSessions.begin(), lisNoResultSessions.end(), sessionId) ==
        lisNoResultSessions.end())
        return;
    // The session stays in its queue, so a late reply still takes its own place and does not shift
    // the others. SendTimeOutPackets then skips the record.
    lisTimeOutPackets.push_back(
        TimeOutPacket{std::move(packet), std::move(recvFunc), std::move(timeoutFunc), sessionId});
    if (timeoutAction)
        Post("timeoutAction", timeoutAction);
}

// Works in two passes: first the due sessions leave the queues, then their handlers run. A handler
// may call Send, which appends to the same queues.
void ClientSorketServer::SendTimeOutPackets() {
    std::vector<TimeOutPacket> due;
    for (const TimeOutPacket& record : lisTimeOutPackets) {
        auto waiting = std::find(lisNoResultSessions.begin(), lisNoResultSessions.end(), record.id);
        if (waiting == lisNoResultSessions.end())
            continue;
        // The same position is erased from both queues: with sessions 300, 301, 302 and 301 due,
        // index 1 goes from each and 300 and 302 keep their packets.
        const auto index = waiting - lisNoResultSessions.begin();
        lisNoResultSessions.erase(waiting);
        if (index < static_cast<std::ptrdiff_t>(lisPackets.size()))
            lisPackets.erase(lisPackets.begin() + index);
        due.push_back(record);
    }
    // Emptied before the handlers run, so a record added from then on is kept for the next call.
    lisTimeOutPackets.clear();
    for (const TimeOutPacket& record : due)
        record.DoTimeOut();
}

// ---- disconnecting -----------------------------------------------------------------

void ClientSorketServer::Disconnect(ServerConnectError error) {
    // Only the first call on a live connection acts, so one connection gives at most one
    // disconnect notice.
    if (connectState != ConnectState::Connected)
        return;
    const std::string failure = socketConnection ? socketConnection->Shutdown() : "no connection";
    if (failure.empty()) {
        if (disSucAction) {
            // Captures copies and not the client, so the notice arrives even if the client is
            // destroyed first.
            Post("disSucAction", [action = disSucAction, error, name = mServerName] { action(error, name); });
        }
    } else if (disFailAction) {
        Post("disFailAction",
             [action = disFailAction, failure, name = mServerName] { action(failure, name); });
    }
    // Set even when the shutdown failed: the socket is closed either way. Waiting sessions stay
    // queued, where their time-out checks still find them.
    connectState = ConnectState::DisConnect;
    Dispos();
}

// finishCallback is not called if the client is unconnected now. If the connection drops before
// the step runs, Disconnect does nothing but the callback still comes.
void ClientSorketServer::AsynDisconnect(std::function<void()> finishCallback) {
    if (connectState != ConnectState::Connected)
        return;
    Post("AsynDisconnect", Guarded([finishCallback](ClientSorketServer& self) {
             self.Disconnect(ServerConnectError::DISCONNECT);
             if (finishCallback)
                 finishCallback();
         }));
}

// May be called repeatedly: without a connection it only empties the receive buffer.
void ClientSorketServer::Dispos() {
    if (socketConnection) {
        socketConnection->Close();
        socketConnection.reset();
    }
    messageBuffer.clear();
}

}  // namespace TesselFrameWork
