// BLAKE2b-512 as RFC 7693 defines it, unkeyed with a 64-byte digest: what a prehashed ("ED")
// minisign signature signs. OpenSSL computes it. Any thread; nothing throws but std::bad_alloc.
#pragma once

#include <array>
#include <memory>
#include <string_view>

struct evp_md_ctx_st;

namespace ostrel::UpdateBlake2b {

using Digest = std::array<unsigned char, 64>;

// The digest of the whole input.
[[nodiscard]] Digest digest(std::string_view data);

// The same digest over input that arrives in pieces (a download hashed as it comes).
class Stream {
public:
    Stream();
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void add(std::string_view piece);
    // The digest of everything added; the stream is spent afterwards.
    [[nodiscard]] Digest finish();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> m_context;
};

} // namespace ostrel::UpdateBlake2b
