// Whether a downloaded update may be installed: its minisign signature must be valid for the
// maker's key, over the archive's bytes ("Ed") or their BLAKE2b-512 digest ("ED"), and the signed
// trusted comment must name the version the feed announced. Key and signature texts may be given
// plain or as the base64 encoding of the whole text. Ed25519 is OpenSSL's.
//
// verify() throws UpdateError with one of three sentences: "The update has no signature.", "The
// update signature was rejected." (an unreadable text, differing key ids, an unknown algorithm, a
// refused key, a signature that does not verify) and "The update signature is for a different
// version.". Pure computation on the caller's thread.
#pragma once

#include <span>
#include <string_view>

namespace ostrel {

struct UpdateArchiveFile;

namespace UpdateSignature {

// Verifies archive bytes held in memory.
void verify(std::string_view archive, std::string_view signatureField, std::string_view version,
    std::string_view publicKeyField);
// Verifies a downloaded archive: the prehashed form uses the digest made during the download, the
// legacy form reads the file through a read-only mapping. Also throws the file system's error when
// the legacy form cannot map the file.
void verify(const UpdateArchiveFile& archive, std::string_view signatureField, std::string_view version,
    std::string_view publicKeyField);

// True when the comment holds "version:" and the version, not followed by a numeric character or a
// full stop (so version:1.2 binds 1.2, version:1.20 and version:1.2.3 do not, and a later
// occurrence may still bind). An empty version never binds.
[[nodiscard]] bool binds(std::string_view comment, std::string_view version);

// Ed25519 (RFC 8032) verification of `signature` (64 bytes) over `message` by the 32-byte public
// key; false for any other size or a key OpenSSL refuses.
[[nodiscard]] bool ed25519Verifies(std::span<const unsigned char> publicKey, std::string_view message,
    std::span<const unsigned char> signature);

} // namespace UpdateSignature
} // namespace ostrel
