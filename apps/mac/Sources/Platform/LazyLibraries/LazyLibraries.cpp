#include "Platform/LazyLibraries/LazyLibraries.hpp"

#include "Platform/LazyLibraries/LazyStub.hpp"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace ostrel {

namespace {

#if defined(__x86_64__)

static_assert(sizeof(detail::LazySymbol) == 24 && offsetof(detail::LazySymbol, address) == 16,
    "the stubs in LazyStub.hpp read the address at this offset");

void (*prepareHook)() = nullptr;
std::once_flag prepared;
// The hook's own calls into the libraries come back here on the same thread; they must not wait
// for the hook they are part of.
thread_local bool preparing = false;

std::mutex loading;

[[noreturn]] void fail(const char* what, const char* name)
{
    const char* reason = ::dlerror();
    std::fprintf(stderr, "Ostrel could not load %s %s: %s\n", what, name, reason ? reason : "not found");
    std::abort();
}

// The library's handle, loaded at the first call; loads are one at a time, so each happens once.
void* library(std::size_t index)
{
    const std::lock_guard lock(loading);
    void*& handle = detail::lazyLibraryHandles[index];
    if (!handle) {
        handle = ::dlopen(detail::lazyLibraryNames[index], RTLD_LAZY | RTLD_LOCAL);
        if (!handle)
            fail("the library", detail::lazyLibraryNames[index]);
    }
    return handle;
}

#endif

} // namespace

#if defined(__x86_64__)

void LazyLibraries::preload()
{
    for (std::size_t index = 0; index < ostrel_lazy_library_count; ++index)
        (void)library(index);
}

void LazyLibraries::beforeFirstUse(void (*prepare)())
{
    prepareHook = prepare;
}

} // namespace ostrel

// Called by ostrel_lazy_enter with the stub's index; gives the function's address.
extern "C" OSTREL_LAZY_HIDDEN void* ostrel_lazy_resolve(std::uint32_t index) noexcept
{
    using namespace ostrel;
    detail::LazySymbol& symbol = ostrel_lazy_symbols[index];
    void* const handle = library(symbol.library);
    void* const address = ::dlsym(handle, symbol.name);
    if (!address)
        fail("the function", symbol.name);
    // Until the hook has run, every first call comes through here and waits for it.
    if (!preparing) {
        preparing = true;
        std::call_once(prepared, [] {
            if (prepareHook)
                prepareHook();
        });
        preparing = false;
    }
    symbol.address.store(address, std::memory_order_release);
    return address;
}

// Saves what may carry arguments (the six integer registers, %rax for a variadic call's count and
// the eight vector registers), resolves the stub's function and jumps to it with them restored.
// The stub jumped here, so the stack holds the caller's return address and is 8 off a 16-byte
// boundary; the pushes and the frame bring it back to one for the call.
asm(R"(
    .text
    .globl ostrel_lazy_enter
    .hidden ostrel_lazy_enter
    .type ostrel_lazy_enter, @function
    .p2align 4
ostrel_lazy_enter:
    pushq %rbp
    movq %rsp, %rbp
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    subq $136, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movl %r11d, %edi
    call ostrel_lazy_resolve
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $136, %rsp
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    popq %rbp
    jmpq *%r11
    .size ostrel_lazy_enter, .-ostrel_lazy_enter
)");

#else

// Elsewhere the libraries are linked with the program as usual.
void LazyLibraries::preload() { }

void LazyLibraries::beforeFirstUse(void (*prepare)())
{
    prepare();
}

} // namespace ostrel

#endif
