// The benchmark program's operator new, counting while asked (BenchSupport.h).
// Every unaligned form is replaced, so that each allocation and its release
// go through the same pair (std::stable_sort's buffer takes the nothrow form
// and gives it back through the sized delete). The aligned forms stay the
// library's own, as a pair.
#include <cstdlib>
#include <new>

#include "BenchSupport.h"

namespace TesselBench {
std::atomic<bool> gCountAllocations{false};
std::atomic<long> gAllocations{0};
}  // namespace TesselBench

namespace {

[[gnu::noinline]] void* Allocate(std::size_t size) noexcept {
    if (TesselBench::gCountAllocations.load(std::memory_order_relaxed))
        TesselBench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
