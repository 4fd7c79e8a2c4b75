// The engine layer's TCP client: name resolution for IPv4 and IPv6 and one
// non-blocking stream socket, connected within a bounded time. Errors are
// texts (the system's message); nothing throws. A client is used on one
// thread at a time (the socket client runs it on the main thread).
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Engine {

struct IpAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = 0;    // AF_INET or AF_INET6
    std::string text;  // numeric form, as "127.0.0.1" or "::1"
};

struct ResolveResult {
    std::optional<IpAddress> address;  // the first address the resolver gives
    std::string error;                 // set when there is no address
};

// Resolves `host` (a name or a numeric address) for a stream connection to `port`.
ResolveResult ResolveHost(const std::string& host, int32_t port);

class TcpClient {
  public:
    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Connects a socket of the address's family, waiting at most `timeoutMs`.
    // Empty on success; on failure the error (a time-out is "Connect timed out").
    std::string Connect(const IpAddress& address, int timeoutMs);
    bool IsOpen() const { return fd_ >= 0; }

    // True when a read would not block: data waits, or the peer closed.
    bool Readable() const;
    // Bytes read (> 0), 0 when the peer closed, -1 on an error.
    long Read(uint8_t* buffer, size_t capacity);
    // Writes every byte, waiting at most `timeoutMs` for room; false on a failure.
    bool WriteAll(std::span<const uint8_t> data, int timeoutMs);
    // Shuts both directions down; empty on success, else the error.
    std::string Shutdown();
    void Close();

  private:
    int fd_ = -1;
};

}  // namespace Engine
