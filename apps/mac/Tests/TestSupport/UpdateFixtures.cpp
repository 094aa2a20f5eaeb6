/*
 * Builds the pieces of an update in memory: signed texts, a compressed tar, a feed document and
 * the entries of a stub app. The same entry list serves both tarGz, which packs it, and
 * writeStubApp, which lays it out on disk, so an archived and an installed stub come from one
 * description. Keys are kept as raw seeds, and an OpenSSL key object is made from the seed for
 * each operation. treePicture turns a folder into a map, so two states of it can be compared with
 * ==.
 */
#include "UpdateFixtures.hpp"

#include "Update/UpdateBlake2b.hpp"
#include "Update/UpdateChannel.hpp"
#include "Update/UpdateRelaunch.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ostrel::testing {

namespace {

// Lets unique_ptr release the OpenSSL key on every way out, exceptions included.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// OpenSSL accepts only a 32-byte Ed25519 seed; another length gives a null key, which ends in the
// exception here.
std::unique_ptr<EVP_PKEY, KeyFree> privateKey(std::string_view seed)
{
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
        reinterpret_cast<const unsigned char*>(seed.data()), seed.size()));
    if (!key)
        throw std::runtime_error("cannot make an Ed25519 key");
    return key;
}

std::string randomBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}

// Goes from the last byte to the first, because minisign shows the key id as a little-endian
// number: the id "TESTKEY1" becomes 3159454B54534554.
std::string upperHex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (auto i = bytes.rbegin(); i != bytes.rend(); ++i) {
        const auto byte = static_cast<unsigned char>(*i);
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

// The write callback of tarGz: `context` is the string given to archive_write_open. Returning the
// full length tells libarchive that the whole block was taken.
la_ssize_t appendTo(archive*, void* context, const void* buffer, size_t length)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

std::string script(const std::vector<std::string>& lines)
{
    std::string text = "#!/bin/bash\n";
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

std::string base64(std::string_view bytes)
{
    // Base64 turns each started group of three bytes into four characters, and EVP_EncodeBlock
    // adds a NUL, hence the extra one. Eight bytes need 12 + 1; the returned length, 12, leaves
    // the NUL out, and the resize drops it.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Sets `size` to 32 for SHA-256, so the text comes out as 64 lowercase digits, high half of
    // each byte first.
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        text.push_back(digits[digest[i] >> 4]);
        text.push_back(digits[digest[i] & 0x0F]);
    }
    return text;
}

// Eight bytes is the fixed width of a key id in minisign's binary layout.
MinisignKey::MinisignKey() : m_seed(randomBytes(32)), m_keyID(randomBytes(8)) {}

MinisignKey::MinisignKey(std::string_view seed, std::string keyID) : m_seed(seed), m_keyID(std::move(keyID)) {}

std::string MinisignKey::rawPublicKey() const
{
    const auto key = privateKey(m_seed);
    std::string bytes(32, '\0');
    std::size_t size = bytes.size();
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(bytes.data()), &size);
    return bytes;
}

std::string MinisignKey::publicKeyText() const
{
    // The encoded part is 2 + 8 + 32 = 42 bytes, which gives 56 base64 characters without padding.
    return "untrusted comment: minisign public key " + upperHex(m_keyID) + "\n" + base64("Ed" + m_keyID + rawPublicKey())
        + "\n";
}

std::string MinisignKey::signRaw(std::string_view message) const
{
    const auto key = privateKey(m_seed);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::string signature(64, '\0');
    std::size_t size = signature.size();
    // Ed25519 does its own hashing, so no digest is named, and OpenSSL offers it only through the
    // one-shot EVP_DigestSign, not through update and final calls.
    const bool signed_ = EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
               reinterpret_cast<const unsigned char*>(message.data()), message.size())
            == 1;
    // Freed before the result is looked at, so that the throw below does not leak the context.
    EVP_MD_CTX_free(context);
    if (!signed_)
        throw std::runtime_error("cannot sign");
    return signature;
}

// Signs twice: first the archive or its digest, then that signature joined with the trusted
// comment, so a changed comment no longer verifies.
std::string MinisignKey::sign(std::string_view archive, std::string_view trustedComment, const SignOptions& options) const
{
    std::string message(archive);
    if (options.prehashed) {
        const auto digest = UpdateBlake2b::digest(archive);
        message.assign(reinterpret_cast<const char*>(digest.data()), digest.size());
    }
    const std::string fileSignature = signRaw(message);
    const std::string global = signRaw(fileSignature + std::string(trustedComment));
    // The overrides replace only the bytes written here, after signing. A test can thus get a text
    // that names another key or algorithm around a signature made with this one. With a two-byte
    // algorithm and an eight-byte id the first payload is 2 + 8 + 64 = 74 bytes, or 100 base64
    // characters.
    return "untrusted comment: signature from minisign secret key\n"
        + base64(options.algorithm.value_or(options.prehashed ? "ED" : "Ed") + options.keyID.value_or(m_keyID)
            + fileSignature)
        + "\ntrusted comment: "
        + std::string(trustedComment) + "\n" + base64(global) + "\n";
}

std::string tarGz(const std::vector<ArchiveEntry>& entries)
{
    std::string bytes;
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    archive_write_open(writer, &bytes, nullptr, appendTo, nullptr);
    // One 64 KiB block is written again and again, so a huge run of zeroes costs no matching
    // buffer. For 100000 zeroes the loop below writes 65536 and then 34464.
    const std::string zeroBlock(1 << 16, '\0');
    for (const ArchiveEntry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.c_str());
        archive_entry_set_perm(entry, item.mode);
        switch (item.kind) {
        case ArchiveEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // A tar header states the size ahead of the data, so the zeroes must be counted in
            // now; libarchive drops data beyond the declared size.
            archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size() + item.zeroes));
            break;
        case ArchiveEntry::Kind::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ArchiveEntry::Kind::link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.target.c_str());
            break;
        // A hard link is a regular entry that names an earlier path and carries no data of its own
        // here.
        case ArchiveEntry::Kind::hardLink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, item.target.c_str());
            break;
        case ArchiveEntry::Kind::fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        archive_write_header(writer, entry);
        if (item.kind == ArchiveEntry::Kind::file) {
            archive_write_data(writer, item.content.data(), item.content.size());
            for (std::uint64_t left = item.zeroes; left > 0;) {
                const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeroBlock.size()));
                archive_write_data(writer, zeroBlock.data(), chunk);
                left -= chunk;
            }
        }
        archive_entry_free(entry);
    }
    // Closing sends the end-of-archive blocks and gzip's trailer through appendTo; `bytes` is
    // complete only after it.
    archive_write_close(writer);
    archive_write_free(writer);
    return bytes;
}

// The order of the script's lines matters: the run is noted first, so a --version call is recorded
// too, and the version answer exits before the marker line, so asking for the version never counts
// as a start.
std::vector<ArchiveEntry> stubAppEntries(const StubApp& app, std::string_view top)
{
    using Kind = ArchiveEntry::Kind;
    const std::string root(top);
    std::vector<std::string> mac;
    if (app.runs)
        mac.push_back("echo \"$*\" >> " + UpdateRelaunch::quoted(app.runs->string()));
    const std::string says = app.versionSays.value_or("OstrelMac " + app.version);
    // For any other argument the test fails, && skips the rest, and the script carries on with its
    // next line.
    mac.push_back(says.empty() ? "[ \"$1\" = --version ] && exit 1"
                               : "[ \"$1\" = --version ] && { echo " + UpdateRelaunch::quoted(says) + "; exit 0; }");
    if (app.marker)
        mac.push_back("echo started > " + UpdateRelaunch::quoted(app.marker->string()));
    const std::string manifest = nlohmann::json {{"identifier", app.identifier}, {"version", app.version}}.dump();
    return {
        {root + "/", Kind::folder, {}, 0, {}, 0755},
        {root + "/app.json", Kind::file, manifest, 0, {}, 0644},
        {root + "/bin/", Kind::folder, {}, 0, {}, 0755},
        {root + "/bin/OstrelMac", Kind::file, script(mac), 0, {}, 0755},
        {root + "/bin/OstrelCamera", Kind::file, script({"exit 0"}), 0, {}, 0755},
        {root + "/bin/zephyl-parakeet", Kind::file, script({"exit 0"}), 0, {}, 0755},
        {root + "/share/", Kind::folder, {}, 0, {}, 0755},
        {root + "/share/readme.txt", Kind::file, "Ostrel " + app.version + "\n", 0, {}, 0644},
    };
}

void writeStubApp(const fs::path& app, const StubApp& stub)
{
    for (const ArchiveEntry& entry : stubAppEntries(stub, "")) {
        // Joining a path that starts with a slash would replace `app` altogether, so relative_path
        // takes the leading slash off first.
        const fs::path path = app / fs::path(entry.name).relative_path();
        if (entry.kind == ArchiveEntry::Kind::folder) {
            fs::create_directories(path);
        } else {
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << entry.content;
        }
        // Set after the item is made, because the umask may have trimmed the mode at creation. The
        // temporary stream is closed by then, so the content is already written.
        fs::permissions(path, static_cast<fs::perms>(entry.mode), fs::perm_options::replace);
    }
}

std::string feedJSON(const std::string& version, const std::string& url, const std::string& signature,
    const std::string& sha256, const std::string& notes)
{
    // The doubled braces count: nlohmann makes an object of a list whose items are all pairs
    // starting with a string, and an array of other lists.
    return nlohmann::json {{"version", version}, {"notes", notes},
        {"platforms", {{UpdateChannel::platformKey(), {{"url", url}, {"signature", signature}, {"sha256", sha256}}}}}}
        .dump();
}

// A folder that does not exist gives an empty picture, not an exception, since the iterator
// reports through `error`.
std::map<std::string, std::string> treePicture(const fs::path& folder)
{
    std::map<std::string, std::string> picture;
    std::error_code error;
    for (auto walk = fs::recursive_directory_iterator(folder, error); !error && walk != fs::recursive_directory_iterator();
         walk.increment(error)) {
        const fs::path& path = walk->path();
        const std::string name = fs::relative(path, folder).string();
        // Taken without following links, so a link is pictured by its target text and not by what
        // it points to. Modes appear in decimal: 0644 reads as "file 420 " before the bytes.
        const auto status = fs::symlink_status(path);
        const std::string mode = std::to_string(static_cast<unsigned>(status.permissions()));
        if (fs::is_symlink(status)) {
            picture[name] = "link " + fs::read_symlink(path).string();
        } else if (fs::is_directory(status)) {
            picture[name] = "folder " + mode;
        } else {
            std::ifstream stream(path, std::ios::binary);
            picture[name] = "file " + mode + " " + std::string(std::istreambuf_iterator<char>(stream), {});
        }
    }
    return picture;
}

} // namespace ostrel::testing
