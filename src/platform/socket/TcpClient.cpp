/*
 * Resolves a host to one numeric address and runs a single non-blocking stream socket to it. The
 * caller hands the address from ResolveHost to Connect, asks Readable before each Read, and sends
 * with WriteAll. The shared state is fd_, which is -1 while closed. The socket stays non-blocking
 * after connecting, so waiting happens in poll under the caller's time limit; the name lookup
 * itself blocks.
 */
#include "platform/socket/TcpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Engine {

namespace {

std::string SystemError(int code) {
    return std::strerror(code);
}

bool SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

ResolveResult ResolveHost(const std::string& host, int32_t port) {
    ResolveResult result;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Leaves out address families this machine has no address for, which matters because just the
    // first usable entry is kept.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0 || !list) {
        // An empty list with a zero code has no resolver message, so it gets a fixed text.
        result.error = rc != 0 ? gai_strerror(rc) : "Hostname did not resolve to address";
        if (list)
            freeaddrinfo(list);
        return result;
    }
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        // The length check keeps the copy below within the storage.
        if ((entry->ai_family != AF_INET && entry->ai_family != AF_INET6) ||
            entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        IpAddress address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = static_cast<socklen_t>(entry->ai_addrlen);
        address.family = entry->ai_family;
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw =
            entry->ai_family == AF_INET
                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr)
                : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr);
        if (inet_ntop(entry->ai_family, raw, text, sizeof(text)))
            address.text = text;
        result.address = address;
        break;
    }
    freeaddrinfo(list);
    if (!result.address)
        result.error = "Hostname did not resolve to address";
    return result;
}

TcpClient::~TcpClient() {
    Close();
}

std::string TcpClient::Connect(const IpAddress& address, int timeoutMs) {
    // Reconnecting drops the old socket first, so its descriptor is not leaked.
    Close();
    const int fd = socket(address.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SystemError(errno);
    if (!SetNonBlocking(fd)) {
        // close may overwrite errno, so the code is kept before it.
        const int code = errno;
        ::close(fd);
        return SystemError(code);
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect: the handshake goes on and is
        // awaited below.
        if (errno != EINPROGRESS) {
            const int code = errno;
            ::close(fd);
            return SystemError(code);
        }
        pollfd waiter{fd, POLLOUT, 0};
        int ready = 0;
        do {
            // A negative limit becomes 0, since poll would take it as waiting forever.
            ready = poll(&waiter, 1, timeoutMs < 0 ? 0 : timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) {
            const int code = errno;
            ::close(fd);
            return ready == 0 ? "Connect timed out" : SystemError(code);
        }
        // poll reports a refused connection as ready too; SO_ERROR tells success (0) from failure.
        int socketError = 0;
        socklen_t length = sizeof(socketError);
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &socketError, &length) != 0 || socketError != 0) {
            const int code = socketError ? socketError : errno;
            ::close(fd);
            return SystemError(code);
        }
    }
    // Set on success alone, so a failed Connect leaves the client closed.
    fd_ = fd;
    return {};
}

bool TcpClient::Readable() const {
    if (fd_ < 0)
        return false;
    pollfd waiter{fd_, POLLIN, 0};
    // A hang-up or error counts as readable, so that the caller goes on to Read and learns of it
    // there.
    return poll(&waiter, 1, 0) > 0 && (waiter.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

long TcpClient::Read(uint8_t* buffer, size_t capacity) {
    if (fd_ < 0)
        return -1;
    ssize_t got = 0;
    do {
        // With no data waiting this gives -1 (EAGAIN), the same as a real error, hence Readable
        // first.
        got = ::recv(fd_, buffer, capacity, 0);
    } while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

bool TcpClient::WriteAll(std::span<const uint8_t> data, int timeoutMs) {
    if (fd_ < 0)
        return false;
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, which would
        // end the process by default. The call may take only part: if 4000 of 10000 bytes go out,
        // the next round starts at 4000.
        const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The send buffer is full. The limit applies to each wait for room, not to the whole
            // call.
            pollfd waiter{fd_, POLLOUT, 0};
            if (poll(&waiter, 1, timeoutMs) <= 0)
                return false;
            continue;
        }
        // Bytes sent before the failure are not taken back, so the peer may hold a partial
        // message.
        return false;
    }
    return true;
}

// Keeps the descriptor open; Close still has to release it.
std::string TcpClient::Shutdown() {
    if (fd_ < 0)
        return "The socket is not connected";
    // A peer that is gone already (a reset) leaves nothing to shut down.
    if (::shutdown(fd_, SHUT_RDWR) != 0 && errno != ENOTCONN)
        return SystemError(errno);
    return {};
}

void TcpClient::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Makes a second Close harmless: the system may already have given the old number to
        // another file.
        fd_ = -1;
    }
}

}  // namespace Engine
