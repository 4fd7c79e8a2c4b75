// The benchmark program's operator new, counting while asked (BenchSupport.h).
#include <cstdlib>
#include <new>

#include "BenchSupport.h"

namespace TesselBench {
std::atomic<bool> gCountAllocations{false};
std::atomic<long> gAllocations{0};
}  // namespace TesselBench

[[gnu::noinline]] void* operator new(std::size_t size) {
    if (TesselBench::gCountAllocations.load(std::memory_order_relaxed))
        TesselBench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
