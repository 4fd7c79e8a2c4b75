// How far one download has come: the bytes received and the total expected
// (-1 while the server has not said). Handed to progress callbacks.
#pragma once

#include <cstdint>

namespace Engine::Http {

struct DownloadProgress {
    int64_t received = 0;
    int64_t total = -1;
};

}  // namespace Engine::Http
