/*
 * Computes BLAKE2b-512 through an OpenSSL digest context; digest() is a Stream fed once, so whole
 * and piecewise input take the same path.
 */
#include "Update/UpdateBlake2b.hpp"

#include <openssl/evp.h>

#include <new>

namespace ostrel::UpdateBlake2b {

// Defined here because the header only forward-declares the context type.
void Stream::Free::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

Stream::Stream() : m_context(EVP_MD_CTX_new())
{
    if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_blake2b512(), nullptr) != 1)
        throw std::bad_alloc();
}

Stream::~Stream() = default;

void Stream::add(std::string_view piece)
{
    EVP_DigestUpdate(m_context.get(), piece.data(), piece.size());
}

Digest Stream::finish()
{
    Digest result {};
    unsigned int size = 0;
    // BLAKE2b-512 writes 64 bytes, which fills Digest exactly.
    EVP_DigestFinal_ex(m_context.get(), result.data(), &size);
    return result;
}

Digest digest(std::string_view data)
{
    Stream stream;
    stream.add(data);
    return stream.finish();
}

} // namespace ostrel::UpdateBlake2b
