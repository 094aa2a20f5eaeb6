// Whether this build checks memory with AddressSanitizer. It keeps what a process frees for a
// while before handing it out again, and gives every allocation room of its own, so what a process
// holds says nothing of the studio's own use there: tests that bound it skip such a build.
#pragma once

namespace ostrel::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitized = true;
#else
inline constexpr bool addressSanitized = false;
#endif

// Why a test that bounds a process's memory does not run in this build.
inline constexpr const char* memoryNotMeasured
    = "AddressSanitizer keeps what is freed: the memory a process holds is not the studio's own here";

} // namespace ostrel::testing
