// Update archives, keys, signatures and installed apps made at test time: a minisign key pair on
// OpenSSL's Ed25519 that signs in both forms, gzip tar archives written entry by entry with
// libarchive (any name, type or link, so refusals can be shown), small stub apps whose programs
// are bash scripts, and a byte-for-byte picture of a folder tree to show that nothing changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::testing {

[[nodiscard]] std::string base64(std::string_view bytes);
[[nodiscard]] std::string sha256Hex(std::string_view bytes);

class MinisignKey {
public:
    MinisignKey(); // a fresh key with a random id
    // A key from the 32-byte Ed25519 seed (RFC 8032's secret keys).
    explicit MinisignKey(std::string_view seed, std::string keyID = "TESTKEY1");

    [[nodiscard]] const std::string& keyID() const { return m_keyID; }
    [[nodiscard]] std::string rawPublicKey() const; // 32 bytes
    // The two lines minisign writes for a public key.
    [[nodiscard]] std::string publicKeyText() const;
    // The base64 of those two lines: the build's OSTREL_UPDATER_PUBLIC_KEY form.
    [[nodiscard]] std::string publicKeyBase64() const { return base64(publicKeyText()); }

    // The 64-byte Ed25519 signature of `message`.
    [[nodiscard]] std::string signRaw(std::string_view message) const;
    struct SignOptions {
        bool prehashed = true;                // "ED" over the BLAKE2b-512 digest, else "Ed" over the bytes
        std::optional<std::string> keyID;     // another key id written into the signature
        std::optional<std::string> algorithm; // other algorithm bytes written, whatever was signed
    };
    // A minisign signature text of four lines over `archive`.
    [[nodiscard]] std::string sign(std::string_view archive, std::string_view trustedComment,
        const SignOptions& options) const;
    [[nodiscard]] std::string sign(std::string_view archive, std::string_view trustedComment) const
    {
        return sign(archive, trustedComment, SignOptions {});
    }

private:
    std::string m_seed;
    std::string m_keyID;
};

struct ArchiveEntry {
    enum class Kind { file, folder, link, hardLink, fifo };
    std::string name;
    Kind kind = Kind::file;
    std::string content;     // a file's bytes
    std::uint64_t zeroes = 0; // further zero bytes after the content (a bomb that inflates)
    std::string target;      // a link's target
    unsigned mode = 0644;
};

// A gzip-compressed tar of the entries, in order, names written as given.
[[nodiscard]] std::string tarGz(const std::vector<ArchiveEntry>& entries);

// The entries of an app at `version`: app.json, the three programs and share/. Its bin/OstrelMac
// prints "OstrelMac <version>" for --version (`versionSays` overrides that; an empty text makes it
// fail), and otherwise writes "started" to `marker`. Every run of it is also noted in
// `runs` when given, so a test can show that nothing ran.
struct StubApp {
    std::string version;
    std::optional<std::filesystem::path> marker;
    std::optional<std::filesystem::path> runs;
    std::optional<std::string> versionSays;
    std::string identifier = "com.ostrel.desktop";
};
[[nodiscard]] std::vector<ArchiveEntry> stubAppEntries(const StubApp& app, std::string_view top = "Ostrel.app");
// The same app written as a folder at `app`.
void writeStubApp(const std::filesystem::path& app, const StubApp& stub);

// A feed document with this build's platform entry.
[[nodiscard]] std::string feedJSON(const std::string& version, const std::string& url, const std::string& signature,
    const std::string& sha256, const std::string& notes = "");

// Every item below `folder` by its relative path: a file's mode and bytes, a link's target, a
// folder's mode.
[[nodiscard]] std::map<std::string, std::string> treePicture(const std::filesystem::path& folder);

} // namespace ostrel::testing
