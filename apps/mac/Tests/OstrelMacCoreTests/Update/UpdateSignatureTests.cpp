/*
 * Checks update signatures from the primitives upwards: Ed25519 and BLAKE2b against published
 * vectors and b2sum, then whole minisign texts, then the version named in the signed comment. The
 * MinisignKey fixture both signs and supplies the key text, so it is itself held to the RFC
 * vectors before the other tests lean on it. Refusals are compared by their exact sentence, which
 * tells a missing signature, a rejected one and a wrong version apart. The last test uses the real
 * minisign program, so fixture and verifier cannot merely agree with each other.
 */
#include "Update/UpdateSignature.hpp"

#include "ErrorMatchers.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "Update/UpdateBlake2b.hpp"
#include "Update/UpdateError.hpp"
#include "UpdateFixtures.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::MinisignKey;
using testing::ThrowsError;

// Takes two digits at a time, so "af82" gives the bytes 0xAF and 0x82. A trailing odd digit is
// dropped, and a pair that does not start with a hex digit makes stoi throw.
std::string fromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

std::string hexOf(const UpdateBlake2b::Digest& digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // The byte must be unsigned: a negative char would shift to a negative index. 0xBA gives 11
    // and 10, written as "ba".
    for (const unsigned char byte : digest) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

// Only a view of the text. A temporary such as key.substr(0, 31) is fine as an argument because it
// lives until the end of the full expression, but the span must not be kept longer.
std::span<const unsigned char> bytes(const std::string& text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Changes the first match only. The searched text must be present: otherwise find gives npos and
// replace throws, so a fixture that no longer matches cannot slip through unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Holds a zero byte on purpose. Built from the pointer alone, the string would stop after
// "archive"; the explicit size keeps the rest, and the minus one drops the terminator.
constexpr char archiveBytes[] = "an update archive\x00\x01\x02 with bytes";
const std::string archive(archiveBytes, sizeof archiveBytes - 1);
const std::string comment = "timestamp:1700000000\tfile:ostrel.tar.gz\tversion:0.2.33";

TEST(UpdateSignature, MatchesTheEd25519VectorsOfRFC8032)
{
    struct Vector {
        const char* secret;
        const char* publicKey;
        const char* message;
        const char* signature;
    };
    const Vector vectors[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
            "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
            "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
            "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
            "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
        {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
            "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
            "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
    };
    for (const Vector& vector : vectors) {
        SCOPED_TRACE(vector.publicKey);
        const std::string key = fromHex(vector.publicKey);
        const std::string message = fromHex(vector.message);
        const std::string signature = fromHex(vector.signature);
        // The test key signs as the RFC does, so the fixtures below are true minisign signatures.
        EXPECT_EQ(MinisignKey(fromHex(vector.secret)).rawPublicKey(), key);
        // Ed25519 signing is deterministic, so the signature can be compared byte for byte.
        EXPECT_EQ(MinisignKey(fromHex(vector.secret)).signRaw(message), signature);
        EXPECT_TRUE(UpdateSignature::ed25519Verifies(bytes(key), message, bytes(signature)));
        std::string flipped = signature;
        // Flips the lowest bit of one byte in the first half of the signature, the smallest change
        // that must be noticed.
        flipped[10] = static_cast<char>(flipped[10] ^ 0x01);
        EXPECT_FALSE(UpdateSignature::ed25519Verifies(bytes(key), message, bytes(flipped)));
        EXPECT_FALSE(UpdateSignature::ed25519Verifies(bytes(key), message + "x", bytes(signature)));
        // One byte short of the 32 a key needs: the answer must be a plain false.
        EXPECT_FALSE(UpdateSignature::ed25519Verifies(bytes(key.substr(0, 31)), message, bytes(signature)));
    }
}

TEST(UpdateBlake2b, MatchesRFC7693AndB2sum)
{
    EXPECT_EQ(hexOf(UpdateBlake2b::digest("abc")),
        "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
        "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
    // BLAKE2b works in 128-byte blocks and marks the last one, so 127, 128 and 129 sit just below,
    // on and just above the point where a full block must be held back as possibly the last.
    for (const std::size_t size : {0, 127, 128, 129, 256, 100'000}) {
        SCOPED_TRACE(size);
        std::string input(size, '\0');
        // The values run 3, 10, 17 and repeat only after 256 bytes, so neighbouring blocks differ
        // and a swapped or repeated one changes the digest.
        for (std::size_t i = 0; i < size; ++i)
            input[i] = static_cast<char>(i * 7 + 3);
        const auto file = testing::TestHome::path() / "input.bin";
        testing::writeText(file, input);
        const auto b2sum = runProcess({.program = "/usr/bin/b2sum", .arguments = {file.string()}});
        ASSERT_EQ(b2sum.exit.status, 0);
        // b2sum prints the digest before the file name; 64 bytes make the 128 hex digits taken
        // here.
        EXPECT_EQ(hexOf(UpdateBlake2b::digest(input)), b2sum.output.substr(0, 128));

        UpdateBlake2b::Stream stream;
        // A split at a third rarely meets a block edge: 100,000 gives 33,333 bytes, which is 260
        // blocks and 53 bytes, so the second call must continue a part-filled block. Size 0 adds
        // two empty pieces.
        stream.add(std::string_view(input).substr(0, size / 3));
        stream.add(std::string_view(input).substr(size / 3));
        EXPECT_EQ(stream.finish(), UpdateBlake2b::digest(input));
    }
}

TEST(UpdateSignature, AcceptsBothFormsInEveryWrittenShape)
{
    const MinisignKey key;
    for (const bool prehashed : {true, false}) {
        SCOPED_TRACE(prehashed ? "ED" : "Ed");
        const std::string plain = key.sign(archive, comment, {.prehashed = prehashed});
        std::string windows;
        for (const char c : plain)
            windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
        // The search for "\ntrusted" includes the line break because the first line's "untrusted
        // comment" also contains "trusted"; without it the blank line would land inside that word.
        const struct {
            const char* label;
            std::string signature;
            std::string key;
        } shapes[] = {
            {"plain", plain, key.publicKeyText()},
            {"CRLF line ends", windows, key.publicKeyText()},
            {"base64 of the whole text", testing::base64(plain), key.publicKeyBase64()},
            {"blank lines and a fifth line", "\n" + replaced(plain, "\ntrusted", "\n\ntrusted") + "extra line\n",
                "\n\n" + key.publicKeyText() + "\n"},
            {"spaces around", "  \n" + plain + "  ", "  " + key.publicKeyBase64() + "\n"},
        };
        for (const auto& shape : shapes) {
            SCOPED_TRACE(shape.label);
            EXPECT_NO_THROW(UpdateSignature::verify(archive, shape.signature, "0.2.33", shape.key));
        }
    }
}

TEST(UpdateSignature, RefusesWhatTheMakersKeyDidNotSign)
{
    const MinisignKey key;
    const MinisignKey other;
    const std::string good = key.sign(archive, comment);
    const std::string rejected = "The update signature was rejected.";
    // The search starts before the final line break, so it finds the one that ends line three, and
    // the + 1 keeps it: "a\nb\nc\nd\n" becomes "a\nb\nc\n".
    const std::string threeLines = good.substr(0, good.rfind('\n', good.size() - 2) + 1);
    // Each row spoils one thing. The two key id rows part signer and id: first a foreign signature
    // under the expected id, then the right signer under a foreign id. The algorithm rows change
    // the label but not the way the text was signed. The tampered comment names 0.2.34 while
    // 0.2.33 is asked for, yet the expected sentence is the rejection, so the signature is judged
    // before the version.
    const struct {
        const char* label;
        std::string archive;
        std::string signature;
        std::string key;
        std::string sentence;
    } cases[] = {
        {"no signature", archive, " \n \n", key.publicKeyText(), "The update has no signature."},
        {"three lines", archive, threeLines, key.publicKeyText(), rejected},
        {"not minisign text", archive, "c2lnbmF0dXJl", key.publicKeyText(), rejected},
        {"another key's signature", archive, other.sign(archive, comment), key.publicKeyText(), rejected},
        {"key id swapped", archive, other.sign(archive, comment, {.keyID = key.keyID()}), key.publicKeyText(), rejected},
        {"key id of another key", archive, key.sign(archive, comment, {.keyID = other.keyID()}), key.publicKeyText(), rejected},
        {"a flipped archive byte", archive.substr(0, 5) + "X" + archive.substr(6), good, key.publicKeyText(), rejected},
        {"algorithm swapped to Ed", archive, key.sign(archive, comment, {.algorithm = "Ed"}), key.publicKeyText(), rejected},
        {"algorithm swapped to ED", archive, key.sign(archive, comment, {.prehashed = false, .algorithm = "ED"}),
            key.publicKeyText(), rejected},
        {"unknown algorithm", archive, key.sign(archive, comment, {.algorithm = "EX"}), key.publicKeyText(), rejected},
        {"comment tampered", archive, replaced(good, "version:0.2.33", "version:0.2.34"), key.publicKeyText(), rejected},
        {"no key", archive, good, "", rejected},
        {"comment without a version", archive, key.sign(archive, "timestamp:1700000000"), key.publicKeyText(),
            "The update signature is for a different version."},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_THAT([&] { UpdateSignature::verify(item.archive, item.signature, "0.2.33", item.key); },
            ThrowsError<UpdateError>(item.sentence));
    }
    // The signature itself is good here; an empty version must not count as contained in every
    // comment.
    EXPECT_THAT([&] { UpdateSignature::verify(archive, good, "", key.publicKeyText()); },
        ThrowsError<UpdateError>("The update signature is for a different version."));
    EXPECT_THAT([&] { UpdateSignature::verify(archive, key.sign(archive, "version:1.2.1"), "1.2", key.publicKeyText()); },
        ThrowsError<UpdateError>("The update signature is for a different version."));
}

TEST(UpdateSignature, BindsTheVersionOnlyWhereItEnds)
{
    // A digit or a dot and digit after the version continues it, while a space, tab, hyphen or the
    // end of the text closes it. A failed match does not end the search: in "version:1.20 then
    // version:1.2\tend" the second one binds. The Arabic-Indic digit takes two bytes in UTF-8,
    // neither within '0' to '9', so a plain byte comparison would miss it.
    const struct {
        std::string comment;
        const char* version;
        bool binds;
    } cases[] = {
        {"file:x version:1.2", "1.2", true},
        {"version:1.2 file:x", "1.2", true},
        {"version:1.2\tfile:x", "1.2", true},
        {"version:1.2-beta", "1.2", true},
        {"version:1.2.3", "1.2", false},
        {"version:1.20", "1.2", false},
        {"version:1.2\u0663", "1.2", false}, // an Arabic-Indic digit continues the number
        {"version:1.20 then version:1.2\tend", "1.2", true},
        {"Version:1.2", "1.2", false},
        {"version: 1.2", "1.2", false},
        {"version:1.2", "", false},
        {"", "1.2", false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.comment);
        EXPECT_EQ(UpdateSignature::binds(item.comment, item.version), item.binds);
    }
}

TEST(UpdateSignature, VerifiesASignatureMadeByMinisign)
{
    const auto folder = testing::TestHome::path() / "signing";
    std::filesystem::create_directories(folder);
    const auto file = folder / "ostrel.tar.gz";
    testing::writeText(file, archive);
    // -W makes a key without a password, so the program does not stop to ask for one here or when
    // signing.
    const auto made = runProcess({.program = "/usr/bin/minisign",
        .arguments = {"-G", "-W", "-p", (folder / "key.pub").string(), "-s", (folder / "key.sec").string()}});
    ASSERT_EQ(made.exit.status, 0) << made.error;
    // -t sets the trusted comment, which must name the version that verify is asked for. The
    // signature goes beside the file, with .minisig added to its name.
    const auto signedFile = runProcess({.program = "/usr/bin/minisign",
        .arguments = {"-S", "-s", (folder / "key.sec").string(), "-m", file.string(), "-t", "version:0.2.33"}});
    ASSERT_EQ(signedFile.exit.status, 0) << signedFile.error;

    const std::string signature = testing::readText(folder / "ostrel.tar.gz.minisig");
    const std::string publicKey = testing::readText(folder / "key.pub");
    EXPECT_NO_THROW(UpdateSignature::verify(archive, signature, "0.2.33", publicKey));
    // The key file is passed whole, comment line included, and is also accepted when that whole
    // text is base64.
    EXPECT_NO_THROW(UpdateSignature::verify(archive, testing::base64(signature), "0.2.33", testing::base64(publicKey)));
    EXPECT_THAT([&] { UpdateSignature::verify(archive + "!", signature, "0.2.33", publicKey); },
        ThrowsError<UpdateError>("The update signature was rejected."));
}

} // namespace
} // namespace ostrel
