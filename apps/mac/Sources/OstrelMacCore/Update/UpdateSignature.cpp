/*
 * Decides whether an archive's minisign signature is valid and names the announced version. Both
 * verify() overloads feed verifyArchive(), differing only in how they supply the bytes or their
 * digest. The signature and key texts are decoded, split into lines and cut into fixed-size
 * fields; then the key ids, the file signature, the signature over the trusted comment and the
 * version in that comment are checked in turn. A failed check throws, so returning normally is the
 * only sign of success.
 */
#include "Update/UpdateSignature.hpp"

#include "Live/LiveText.hpp"
#include "Support/Text.hpp"
#include "Update/UpdateArchiveFile.hpp"
#include "Update/UpdateBlake2b.hpp"
#include "Update/UpdateError.hpp"

#include <openssl/evp.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ostrel {

namespace {

constexpr std::string_view untrustedPrefix = "untrusted comment:";
// The final space belongs to the prefix: the comment kept for the signature check starts right
// after it, and one byte more or less would make that check fail.
constexpr std::string_view trustedPrefix = "trusted comment: ";

UpdateError rejected()
{
    return UpdateError("The update signature was rejected.");
}

// Gives the 6-bit value of a base64 character, or -1 for one outside the alphabet, which
// base64Decoded() skips.
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Base64 read leniently: every character outside the alphabet (padding, spaces, carriage returns)
// is skipped. None when the characters left cannot form whole bytes.
std::optional<std::string> base64Decoded(std::string_view text)
{
    std::string bytes;
    unsigned buffer = 0;
    int bits = 0;
    std::size_t count = 0;
    for (const char c : text) {
        const int value = sextet(c);
        if (value < 0)
            continue;
        ++count;
        // Each character adds 6 bits, and a byte leaves as soon as 8 are held. For "Qg==", Q is 16
        // and g is 32, so the buffer is 16 * 64 + 32 = 1056 with 12 bits; 1056 >> 4 = 66 gives
        // "B", and the 4 bits left are dropped. Old high bits may shift out of the buffer because
        // only the newest are read.
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // One character beyond a group of four carries just 6 bits, too few for a byte; two or three
    // left over give one or two bytes.
    if (count % 4 == 1)
        return std::nullopt;
    return bytes;
}

// A key or signature text as given: plain, or the base64 encoding of the plain text.
std::string decodeText(std::string_view field)
{
    std::string text = trimmed(field);
    // The untrusted prefix tells the two forms apart: text without it must be base64 whose decoded
    // text has it, otherwise it is rejected.
    if (!text.starts_with(untrustedPrefix)) {
        auto decoded = base64Decoded(text);
        if (!decoded || !LiveText::isValidUTF8(*decoded) || !decoded->starts_with(untrustedPrefix))
            throw rejected();
        text = std::move(*decoded);
    }
    return text;
}

// Lines split at every line break Unicode names (LF, CR, CR LF, VT, FF, NEL, LS, PS); empty lines
// are dropped.
std::vector<std::string> lines(std::string_view text)
{
    std::vector<std::string> result;
    std::string line;
    const auto flush = [&] {
        if (!line.empty())
            result.push_back(std::move(line));
        // A moved-from string has an unspecified value, so it is emptied explicitly before the
        // next line is collected.
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            flush();
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("\xC2\x85")) {
            flush();
            // The loop's own increment skips one byte of the break, so only the rest is added
            // here: one for the two-byte NEL, two for the three-byte LS and PS.
            i += 1;
            continue;
        }
        if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
            flush();
            i += 2;
            continue;
        }
        line.push_back(c);
    }
    flush();
    return result;
}

// Raw decoded bytes, not text, apart from the comment.
struct ParsedSignature {
    std::string algorithm;
    std::string keyID;
    std::string fileSignature;
    std::string blob;
    std::string comment;
    std::string globalSignature;
};

struct ParsedKey {
    std::string keyID;
    std::string publicKey;
};

ParsedSignature parsedSignature(std::string_view field)
{
    const auto all = lines(decodeText(field));
    if (all.size() < 4 || !all[0].starts_with(untrustedPrefix) || !all[2].starts_with(trustedPrefix))
        throw rejected();
    const auto blob = base64Decoded(all[1]);
    const auto global = base64Decoded(all[3]);
    // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the Ed25519 signature. The
    // exact sizes keep the substr calls below in range.
    if (!blob || blob->size() != 74 || !global || global->size() != 64)
        throw rejected();
    return {blob->substr(0, 2), blob->substr(2, 8), blob->substr(10, 64), *blob, all[2].substr(trustedPrefix.size()),
        *global};
}

ParsedKey parsedKey(std::string_view field)
{
    const auto all = lines(decodeText(field));
    if (all.size() < 2 || !all[0].starts_with(untrustedPrefix))
        throw rejected();
    const auto key = base64Decoded(all[1]);
    // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the public key. The key is
    // marked "Ed" for both signature forms; only the signature's own mark tells them apart.
    if (!key || key->size() != 42 || !key->starts_with("Ed"))
        throw rejected();
    return {key->substr(2, 8), key->substr(10, 32)};
}

std::span<const unsigned char> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The archive's file read through a read-only mapping for the legacy form, which signs all bytes.
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path)
    {
        // O_NOFOLLOW makes the open fail when the last part of the path is a link.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            throw std::filesystem::filesystem_error("cannot open the update archive", path,
                std::error_code(errno, std::generic_category()));
        const off_t size = ::lseek(fd, 0, SEEK_END);
        // mmap refuses a length of zero, so an empty file stays unmapped and bytes() returns an
        // empty view.
        if (size > 0) {
            m_size = static_cast<std::size_t>(size);
            m_data = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
        }
        // Saved before close(), which may overwrite errno. The mapping outlives the descriptor.
        const int error = errno;
        ::close(fd);
        if (size < 0 || m_data == MAP_FAILED)
            throw std::filesystem::filesystem_error("cannot read the update archive", path,
                std::error_code(error, std::generic_category()));
    }
    ~MappedFile()
    {
        if (m_data && m_data != MAP_FAILED)
            ::munmap(m_data, m_size);
    }
    // A copy would unmap the same pages a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    [[nodiscard]] std::string_view bytes() const
    {
        return m_data ? std::string_view(static_cast<const char*>(m_data), m_size) : std::string_view();
    }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

using Prehash = std::function<UpdateBlake2b::Digest()>;
using Whole = std::function<void(const std::function<void(std::string_view)>&)>;

// The steps of verify() in the order the signature format asks; `whole` hands the archive's bytes
// to the check it is given, `prehash` gives their BLAKE2b-512 digest.
void verifyArchive(const Whole& whole, const Prehash& prehash, std::string_view signatureField,
    std::string_view version, std::string_view publicKeyField)
{
    if (isBlank(signatureField))
        throw UpdateError("The update has no signature.");
    const ParsedSignature signature = parsedSignature(signatureField);
    const ParsedKey key = parsedKey(publicKeyField);
    // Compared before the archive is touched, so a signature made with another key costs no
    // hashing or mapping.
    if (signature.keyID != key.keyID)
        throw rejected();
    // Stays false for an algorithm that matches neither branch, which then ends in the rejection
    // below.
    bool fileValid = false;
    if (signature.algorithm == "ED") {
        const UpdateBlake2b::Digest digest = prehash();
        fileValid = UpdateSignature::ed25519Verifies(bytesOf(key.publicKey),
            std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()), bytesOf(signature.fileSignature));
    } else if (signature.algorithm == "Ed") {
        whole([&](std::string_view bytes) {
            fileValid = UpdateSignature::ed25519Verifies(bytesOf(key.publicKey), bytes, bytesOf(signature.fileSignature));
        });
    }
    if (!fileValid)
        throw rejected();
    // The second signature covers the 64 signature bytes followed by the comment, tying the
    // comment to this archive. The version is read from the comment only after this holds, since
    // until then its text is unproven.
    if (!UpdateSignature::ed25519Verifies(bytesOf(key.publicKey), signature.fileSignature + signature.comment,
            bytesOf(signature.globalSignature)))
        throw rejected();
    if (!UpdateSignature::binds(signature.comment, version))
        throw UpdateError("The update signature is for a different version.");
}

// Tells whether the text after a found version carries that version on. `rest` must not be empty;
// binds() tests for the end of the comment first. Ill-formed UTF-8 decodes to a negative scalar
// and does not count as numeric.
bool startsLongerVersion(std::string_view rest)
{
    if (rest.front() == '.')
        return true;
    UChar32 scalar = 0;
    std::int32_t offset = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(rest.data()), offset, static_cast<std::int32_t>(rest.size()), scalar);
    return scalar >= 0 && u_getIntPropertyValue(scalar, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace

void UpdateSignature::verify(std::string_view archive, std::string_view signatureField, std::string_view version,
    std::string_view publicKeyField)
{
    verifyArchive([archive](const auto& check) { check(archive); }, [archive] { return UpdateBlake2b::digest(archive); },
        signatureField, version, publicKeyField);
}

void UpdateSignature::verify(const UpdateArchiveFile& archive, std::string_view signatureField,
    std::string_view version, std::string_view publicKeyField)
{
    verifyArchive(
        [&archive](const auto& check) {
            // The mapping lives until the check returns, so the check must not keep the view.
            const MappedFile file(archive.path);
            check(file.bytes());
        },
        [&archive] { return archive.blake2b; }, signatureField, version, publicKeyField);
}

bool UpdateSignature::binds(std::string_view comment, std::string_view version)
{
    if (version.empty())
        return false;
    const std::string needle = "version:" + std::string(version);
    std::size_t from = 0;
    for (;;) {
        const auto found = comment.find(needle, from);
        if (found == std::string_view::npos)
            return false;
        const std::size_t end = found + needle.size();
        if (end == comment.size() || !startsLongerVersion(comment.substr(end)))
            return true;
        // A longer version is passed over and the search goes on. For version 1.2 in "version:1.20
        // version:1.2", the match at 0 ends at 11 before a "0"; the next, at 13, ends at 24, the
        // comment's end, and binds.
        from = end;
    }
}

bool UpdateSignature::ed25519Verifies(std::span<const unsigned char> publicKey, std::string_view message,
    std::span<const unsigned char> signature)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size());
    if (!key)
        return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // The digest argument is null because Ed25519 does its own hashing, and the message goes in
    // with one call rather than in pieces. Only 1 means valid; 0 and negative results both count
    // as a refusal.
    const bool valid = context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestVerify(context, signature.data(), signature.size(),
               reinterpret_cast<const unsigned char*>(message.data()), message.size())
            == 1;
    // Both free functions accept null, so a failed context allocation needs no separate path.
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return valid;
}

} // namespace ostrel
