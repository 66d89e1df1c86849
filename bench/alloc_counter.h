#pragma once

#include <cstdint>

// Counts the heap allocations of the whole process: malloc and its relatives, which Qt's
// string data and C++'s operator new both end in. Linked into a benchmark program only.
namespace AllocCounter {

// Allocations since the program started.
std::int64_t count();
// False when this build cannot see allocations (not glibc); the counts are then zero.
bool available();

} // namespace AllocCounter
