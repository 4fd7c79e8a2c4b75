// A socket server on the loopback address for the client's tests: accepts one
// client at a time on its own thread, cuts the frames it receives, deciphers
// their bodies with the test's cipher and keeps them. The test decides what
// goes back (Write), so it can send two frames in one write, a frame in two
// pieces, or bytes that break the framing.
#pragma once

#include <sys/socket.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "net/socket/NetPacket.h"
#include "resources/crypto/CEncrypt.h"

namespace TesselTest {

class SocketTestServer {
  public:
    // Listens on 127.0.0.1 (or ::1 with AF_INET6) on a free port. `ok()` is
    // false when the address family is not available here.
    SocketTestServer(std::shared_ptr<const TesselFrameWork::CEncrypt> cipher, int family = AF_INET);
    ~SocketTestServer();

    bool ok() const { return listenFd_ >= 0; }
    int port() const { return port_; }
    const char* host() const { return family_ == AF_INET6 ? "::1" : "127.0.0.1"; }

    // The frame of a finished packet, its body enciphered (or left as given).
    std::vector<uint8_t> Frame(std::vector<uint8_t> finishedPacket, bool encipher = true) const;
    // A finished packet of the type with one text field.
    static std::vector<uint8_t> Packet(int16_t type, const std::string& text);

    // Writes to the connected client (false without one).
    bool Write(std::span<const uint8_t> bytes);
    // Closes the connected client's socket.
    void CloseClient();
    // Drops the connected client with a reset (a close without lingering).
    void ResetClient();

    int Accepted() const;
    // The deciphered bodies received so far, oldest first.
    std::vector<std::vector<uint8_t>> Received() const;

  private:
    void Run();

    std::shared_ptr<const TesselFrameWork::CEncrypt> cipher_;
    int family_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    int clientFd_ = -1;
    bool resetClient_ = false;
    int accepted_ = 0;
    std::vector<std::vector<uint8_t>> received_;
    std::thread thread_;
};

}  // namespace TesselTest
