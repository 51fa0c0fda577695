#pragma once
// Counts every operator new of the program while counting is on. Replaces the global
// operator new and delete: include it in exactly one source file of a program.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace kl {
inline bool allocation_counting = false;
inline long allocation_count = 0;
}  // namespace kl

// The replacement pairs malloc with free on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (kl::allocation_counting) ++kl::allocation_count;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
