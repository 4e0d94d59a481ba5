// Global operator new and delete replaced for this test program alone, counting every allocation
// made while counting is switched on. Qt's containers (QString, QList, the path of an arc) take
// their memory from malloc rather than operator new, so with glibc the C allocator is replaced
// too, forwarding to glibc's own entry points; each allocation counts once, whichever door it came
// through. Under AddressSanitizer, which owns malloc, only operator new is counted.
#include "CountingNew.h"

#include <atomic>
#include <cstddef>
#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define STICKPOSE_COUNT_MALLOC 1
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}
#endif

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void Counted() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

#ifdef STICKPOSE_COUNT_MALLOC
void* RawAllocate(std::size_t size) { return __libc_malloc(size); }
void* RawAllocateAligned(std::size_t alignment, std::size_t size) {
  return __libc_memalign(alignment, size);
}
void RawFree(void* p) { __libc_free(p); }
#else
void* RawAllocate(std::size_t size) { return std::malloc(size); }
void* RawAllocateAligned(std::size_t alignment, std::size_t size) {
  // aligned_alloc wants a size that is a multiple of the alignment.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void RawFree(void* p) { std::free(p); }
#endif

void* Allocate(std::size_t size) {
  Counted();
  // malloc(0) may answer nullptr; operator new must not.
  return RawAllocate(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  Counted();
  return RawAllocateAligned(static_cast<std::size_t>(alignment), size == 0 ? 1 : size);
}

void* OrThrow(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

AllocationCounter::AllocationCounter() {
  start_ = allocations.load();
  counting.store(true);
}

AllocationCounter::~AllocationCounter() { counting.store(false); }

long AllocationCounter::Count() const { return allocations.load() - start_; }

#ifdef STICKPOSE_COUNT_MALLOC
extern "C" {
void* malloc(std::size_t size) {
  Counted();
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  Counted();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  Counted();
  return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Counted();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  Counted();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }
}
#endif

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return OrThrow(AllocateAligned(size, a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}

void operator delete(void* p) noexcept { RawFree(p); }
void operator delete[](void* p) noexcept { RawFree(p); }
void operator delete(void* p, std::size_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::size_t) noexcept { RawFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { RawFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { RawFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { RawFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { RawFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { RawFree(p); }
