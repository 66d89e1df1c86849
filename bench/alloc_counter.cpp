#include "alloc_counter.h"

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {
std::atomic<std::int64_t> allocations{0};

void counted() {
    allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if defined(__GLIBC__)

// The program's own definitions take the place of the C library's for every shared
// library too (Qt allocates its string data with malloc), and forward to glibc's.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);

void* malloc(std::size_t size) {
    counted();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    counted();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) {
    counted();
    return __libc_realloc(pointer, size);
}
void free(void* pointer) {
    __libc_free(pointer);
}
void* memalign(std::size_t alignment, std::size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    counted();
    void* pointer = __libc_memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *out = pointer;
    return 0;
}
}

bool AllocCounter::available() {
    // Qt's own allocations must reach the definitions above, not only this file's.
    const std::int64_t before = count();
    const QByteArray probe(64, 'x');
    return probe.size() == 64 && count() > before;
}

#else

// Elsewhere nothing is counted and the figures say so.
bool AllocCounter::available() {
    return false;
}

#endif

std::int64_t AllocCounter::count() {
    return allocations.load(std::memory_order_relaxed);
}
