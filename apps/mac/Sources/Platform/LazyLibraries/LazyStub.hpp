// What the generated entry points of the libraries loaded on first use are made of (see
// LazyLibraries.hpp): the table of their functions and the stub each function gets. Included by
// the generated file and by LazyLibraries.cpp only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#define OSTREL_LAZY_HIDDEN __attribute__((visibility("hidden")))

namespace ostrel::detail {

// One function of a library loaded on first use; `address` is null until it has been looked up.
// The stubs read `address` at a fixed offset (checked in LazyLibraries.cpp).
struct LazySymbol {
    std::uint64_t library;
    const char* name;
    std::atomic<void*> address;
};

// Sonames, in the order of LazySymbol::library, and their handles once loaded (guarded by the
// loader's lock).
extern const char* const lazyLibraryNames[];
extern void* lazyLibraryHandles[];

} // namespace ostrel::detail

extern "C" {
extern OSTREL_LAZY_HIDDEN ostrel::detail::LazySymbol ostrel_lazy_symbols[];
extern OSTREL_LAZY_HIDDEN const std::size_t ostrel_lazy_library_count;
}

// The function `name`: a jump to its address once known, else to the common entry, which saves the
// argument registers, looks the function up (loading its library) and jumps there with them.
// Nothing is pushed on the way to the real function, so it returns straight to its caller and an
// exception it throws unwinds as if it had been called directly.
#define OSTREL_LAZY_STUB(name, index)                                                              \
    asm(".text\n"                                                                                  \
        ".globl " #name "\n"                                                                       \
        ".hidden " #name "\n"                                                                      \
        ".type " #name ", @function\n"                                                             \
        ".p2align 4\n" #name ":\n"                                                                 \
        "    movq ostrel_lazy_symbols+" #index "*24+16(%rip), %r11\n"                              \
        "    testq %r11, %r11\n"                                                                   \
        "    jz 1f\n"                                                                              \
        "    jmpq *%r11\n"                                                                         \
        "1:  movl $" #index ", %r11d\n"                                                            \
        "    jmp ostrel_lazy_enter\n"                                                              \
        ".size " #name ", .-" #name "\n");
