/*
 * Gives a test its own randomly named folder under the system's temporary directory and deletes it
 * with all its contents afterwards.
 */
#include "support/TempDir.h"

#include <random>
#include <stdexcept>

namespace TesselTest {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("tessel-test-" + std::to_string(rd()));
        // False means the name is already taken, so another number is tried.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // With an error code, remove_all reports failures without throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace TesselTest
