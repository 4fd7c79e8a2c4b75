/*
 * Runs a loopback server for one client at a time, with a thread that polls, accepts, reads and
 * deciphers while the test calls in from outside. The mutex guards what both sides touch: the
 * client descriptor, the reset flag, the accept count and the received bodies. The thread does the
 * closing while it runs, so the test only shuts the socket down or sets a flag. The destructor
 * wakes the thread through a pipe and joins it before it closes the descriptors.
 */
#include "net/socket/SocketTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "net/socket/SocketFrame.h"

namespace TesselTest {

using TesselFrameWork::NetPacket;
namespace SocketFrame = TesselFrameWork::SocketFrame;

SocketTestServer::SocketTestServer(std::shared_ptr<const TesselFrameWork::CEncrypt> cipher, int family)
    : cipher_(std::move(cipher)), family_(family) {
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
        address->sin6_family = AF_INET6;
        address->sin6_addr = in6addr_loopback;
        length = sizeof(sockaddr_in6);
    } else {
        auto* address = reinterpret_cast<sockaddr_in*>(&storage);
        address->sin_family = AF_INET;
        address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(sockaddr_in);
    }
    // The port in storage is zero, so the kernel picks a free one and getsockname writes it back.
    // If a step fails, the constructor returns with no thread started.
    if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0 || pipe(wakeFds_) != 0) {
        ::close(fd);
        return;
    }
    port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    // Set before the thread starts, because Run reads it without the lock.
    listenFd_ = fd;
    thread_ = std::thread([this] { Run(); });
}

SocketTestServer::~SocketTestServer() {
    if (thread_.joinable()) {
        const char stop = 1;
        (void)!write(wakeFds_[1], &stop, 1);
        // After the join no other thread uses the descriptors, so the closing below needs no lock.
        thread_.join();
    }
    if (clientFd_ >= 0)
        ::close(clientFd_);
    for (int fd : {listenFd_, wakeFds_[0], wakeFds_[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Takes its packet by value because encdec works in place, so the caller's bytes stay plain. Only
// the packet is enciphered; the start byte, length and end byte are added around it afterwards.
std::vector<uint8_t> SocketTestServer::Frame(std::vector<uint8_t> finishedPacket, bool encipher) const {
    if (encipher)
        cipher_->encdec(finishedPacket, static_cast<int32_t>(finishedPacket.size()), true);
    return SocketFrame::Build(finishedPacket);
}

std::vector<uint8_t> SocketTestServer::Packet(int16_t type, const std::string& text) {
    NetPacket packet;
    packet.PacketI2(type);
    packet.PacketStr(text);
    packet.PacketEnd();
    return *packet.bytes;
}

// The lock is held for the whole write, so Run cannot close the descriptor halfway. The loop is
// needed because send may take only part of the bytes, and MSG_NOSIGNAL turns a write to a closed
// peer into an error instead of a SIGPIPE.
bool SocketTestServer::Write(std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    if (clientFd_ < 0)
        return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(clientFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void SocketTestServer::CloseClient() {
    // The server thread closes the socket once it reads the end.
    std::lock_guard lock(mutex_);
    if (clientFd_ >= 0)
        ::shutdown(clientFd_, SHUT_RDWR);
}

void SocketTestServer::ResetClient() {
    // The server thread, which owns the socket, resets it on its next turn.
    std::lock_guard lock(mutex_);
    // Setting the flag does not wake the thread. It is seen on the next turn of Run, whose poll
    // waits at most 50 ms.
    resetClient_ = true;
}

int SocketTestServer::Accepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

// Returns a copy made under the lock, so a test can index it while the thread goes on adding
// bodies.
std::vector<std::vector<uint8_t>> SocketTestServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void SocketTestServer::Run() {
    std::vector<uint8_t> buffer;
    std::vector<std::vector<uint8_t>> bodies;
    uint8_t chunk[4096];
    for (;;) {
        int client = -1;
        {
            std::lock_guard lock(mutex_);
            if (resetClient_ && clientFd_ >= 0) {
                // Linger switched on with a time of zero makes close send a reset instead of an
                // orderly end.
                const linger abrupt{1, 0};
                ::setsockopt(clientFd_, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
                ::close(clientFd_);
                clientFd_ = -1;
            }
            // Cleared even when no client was there, so an old request cannot reset a client that
            // connects later.
            resetClient_ = false;
            client = clientFd_;
        }
        // The client goes last so that it can be left out of the poll by passing a count of two.
        pollfd waits[3] = {{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}, {client, POLLIN, 0}};
        if (poll(waits, client >= 0 ? 3 : 2, 50) < 0)
            continue;
        if (waits[0].revents)
            return;
        if (waits[1].revents & POLLIN) {
            const int accepted = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                std::lock_guard lock(mutex_);
                // A new connection replaces the one before it, and the bytes left from the old
                // stream are dropped with it.
                if (clientFd_ >= 0)
                    ::close(clientFd_);
                clientFd_ = accepted;
                ++accepted_;
                buffer.clear();
            }
            // The poll results may belong to the client just closed, so the loop starts again with
            // the new descriptor.
            continue;
        }
        if (client >= 0 && waits[2].revents) {
            const ssize_t got = ::recv(client, chunk, sizeof(chunk), MSG_DONTWAIT);
            // Zero is the peer's orderly end or the shutdown from CloseClient, and a negative
            // value is an error; both end the connection here.
            if (got <= 0) {
                std::lock_guard lock(mutex_);
                if (clientFd_ == client) {
                    ::close(clientFd_);
                    clientFd_ = -1;
                }
                continue;
            }
            buffer.insert(buffer.end(), chunk, chunk + got);
            SocketFrame::Split(buffer, bodies);
            std::lock_guard lock(mutex_);
            for (auto& body : bodies) {
                // Deciphered before it is stored, so tests compare received bodies with plain
                // finished packets.
                cipher_->encdec(body, static_cast<int32_t>(body.size()), false);
                received_.push_back(std::move(body));
            }
        }
    }
}

}  // namespace TesselTest
