/*
 * Checks how stored JSON is read at two levels. JSONFile turns a path or a text into a kind, with
 * the parsed value when there is one and a reason when the file is damaged; the reader functions
 * then take a pointer to a single value and turn it into a C++ type. Readers differ in how they
 * refuse: the whole-number ones return nothing, others throw an EditorError that says `damaged`,
 * and some take a null pointer or a JSON null as a default.
 */
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StoredFile.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <stop_token>

namespace ostrel {
namespace {

using testing::TestHome;

TEST(JSONFile, TellsValueMissingAndDamaged)
{
    const auto folder = TestHome::path() / "side";
    struct Case {
        const char* label;
        std::optional<std::string> bytes; // none: nothing at the path
        JSONFile::Kind kind;
        JSONFile::Kind objectKind; // of loadObject
    };
    // load and loadObject part ways at the empty array: load accepts an array or an object at the
    // top, loadObject an object alone. A bare `null` is valid JSON yet counts as damaged under
    // both, as do the other bare values.
    const Case cases[] = {
        {"missing", std::nullopt, JSONFile::Kind::missing, JSONFile::Kind::missing},
        {"zero bytes", "", JSONFile::Kind::damaged, JSONFile::Kind::damaged},
        {"empty array", "[]", JSONFile::Kind::value, JSONFile::Kind::damaged},
        {"object", R"({"a": 1})", JSONFile::Kind::value, JSONFile::Kind::value},
        {"bare null", "null", JSONFile::Kind::damaged, JSONFile::Kind::damaged},
        {"bare number", "42", JSONFile::Kind::damaged, JSONFile::Kind::damaged},
        {"bare string", R"("x")", JSONFile::Kind::damaged, JSONFile::Kind::damaged},
        {"syntax error", "{", JSONFile::Kind::damaged, JSONFile::Kind::damaged},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        const auto path = folder / (std::string(item.label) + ".json");
        // Without bytes nothing is written, so the path stays missing; an empty string still makes
        // a file of zero bytes, which is damage and not absence.
        if (item.bytes)
            testing::writeText(path, *item.bytes);
        EXPECT_EQ(JSONFile::load(path, FileManager::standard()).kind, item.kind);
        EXPECT_EQ(JSONFile::loadObject(path, FileManager::standard()).kind, item.objectKind);
    }
    std::filesystem::create_directories(folder / "dir.json");
    EXPECT_TRUE(JSONFile::load(folder / "dir.json", FileManager::standard()).isDamaged());

    // These lines read the files the loop left behind, which are named after the case labels, so
    // changing a label there means changing it here too.
    EXPECT_EQ(JSONFile::load(folder / "dir.json", FileManager::standard()).damage, JSONFile::Damage::notPlainFile);
    EXPECT_EQ(JSONFile::load(folder / "zero bytes.json", FileManager::standard()).damage, JSONFile::Damage::empty);
    EXPECT_EQ(JSONFile::load(folder / "bare null.json", FileManager::standard()).damage, JSONFile::Damage::malformed);
    EXPECT_EQ(JSONFile::loadObject(folder / "empty array.json", FileManager::standard()).damage,
        JSONFile::Damage::malformed);
    EXPECT_EQ(JSONFile::load(folder / "object.json", FileManager::standard()).damage, JSONFile::Damage::none);
}

TEST(JSONFile, AFileLargerThanAnyStoredOneIsDamagedAndNeverRead)
{
    const auto path = TestHome::path() / "settings.json";
    // Valid JSON, one byte over the limit, and again at the limit.
    const std::string pad(StoredFile::largest - 11, 'x');
    // The text around the padding takes 11 bytes: 9 up to and including the value's opening quote,
    // 2 for the closing quote and brace. With `largest - 11` of padding and one more x the file is
    // `largest + 1` bytes; without that x, as further down, it is exactly `largest` and still
    // loads.
    testing::writeText(path, "{\"pad\": \"" + pad + "x\"}");
    FakeFileManager files;
    const JSONFile large = JSONFile::load(path, files);
    EXPECT_EQ(large.damage, JSONFile::Damage::tooLarge);
    EXPECT_EQ(files.calls(FileOperation::read), 0) << "refused by its size, before a byte is read";
    EXPECT_EQ(StoredFile::text(path, files), std::nullopt);
    EXPECT_EQ(StoredFile::damaged(path),
        "settings.json in " + TestHome::path().string() + " is damaged and was not replaced");

    testing::writeText(path, "{\"pad\": \"" + pad + "\"}");
    EXPECT_TRUE(JSONFile::load(path, files).isValue());
}

// The document built is the one the library's parser builds, value for value and type for type.
TEST(JSONFile, ParsesAsTheLibrarysOwnParser)
{
    const char* const texts[] = {
        R"({"a": 1, "a": 2, "b": {"a": [3]}})",
        R"([1, -1, 18446744073709551615, -9223372036854775808, 1.0, 1e3, 0.5, true, false, null])",
        R"({"text": "caf\u00e9\n\"quoted\"", "": ""})",
        R"([[[[{}]]], [], {}, [{"x": [{"y": {}}]}]])",
        R"({"rows": [{"path": "/a.mp4", "tags": ["demo"]}, {"path": "/b.mp4", "tags": []}]})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const JSONFile file = JSONFile::parse(text);
        ASSERT_TRUE(file.isValue());
        // Dumps are compared because nlohmann holds 1 and 1.0 to be equal but writes them as `1`
        // and `1.0`, so a number built with the wrong type shows up here. For the repeated key `a`
        // the later value, 2, is the one kept.
        EXPECT_EQ(file.value.dump(), nlohmann::json::parse(text).dump());
    }
}

// The studio's exit asks its reads to stop: a stopped parse says so and holds nothing, and one
// whose stop was never asked reads the file.
TEST(JSONFile, AParseWhoseStopIsAskedEndsStopped)
{
    const std::string text = R"({"rows": [{"path": "/a.mp4"}]})";
    std::stop_source exit;
    EXPECT_TRUE(JSONFile::parse(text, exit.get_token()).isValue());
    // A stop once requested cannot be withdrawn, so the parse that has to succeed comes before
    // this, and the next token is already stopped when its parse begins.
    exit.request_stop();
    const JSONFile stopped = JSONFile::parse(text, exit.get_token());
    EXPECT_EQ(stopped.kind, JSONFile::Kind::stopped);
    EXPECT_TRUE(stopped.value.is_null());
    EXPECT_FALSE(stopped.isValue() || stopped.isDamaged() || stopped.isMissing());
}

// Returns the value itself; the readers take a pointer, so callers keep the result in a named
// variable that outlives the call.
static nlohmann::json parsed(const char* text)
{
    return nlohmann::json::parse(text);
}

TEST(JSONReaders, WholeNumbersRefuseFractionsExponentsBooleansAndStrings)
{
    struct Case {
        const char* json;
        std::optional<std::uint64_t> unsignedValue;
        std::optional<std::int64_t> signedValue;
    };
    // How the number was parsed decides, not what it amounts to: 1500.0 and 1e3 are held as
    // floating point and refused by both readers. 18446744073709551615 is 2^64 - 1, too large for
    // the signed one, -1 is out of the unsigned one's range, and 9223372036854775807 is the
    // largest that both accept.
    const Case cases[] = {
        {"1500", 1500, 1500},
        {"1500.0", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"-1", std::nullopt, -1},
        {"true", std::nullopt, std::nullopt},
        {R"("1500")", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"18446744073709551615", 18446744073709551615ULL, std::nullopt},
        {"9223372036854775807", 9223372036854775807ULL, 9223372036854775807LL},
        {"-9223372036854775808", std::nullopt, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.json);
        const auto value = parsed(item.json);
        EXPECT_EQ(integerNumber(&value), item.unsignedValue);
        EXPECT_EQ(signedInteger(&value), item.signedValue);
    }
    EXPECT_EQ(integerNumber(nullptr), std::nullopt);
}

TEST(JSONReaders, ThrowingReadersSayDamaged)
{
    const auto damaged = testing::ThrowsError<EditorError>("damaged");
    const auto null = parsed("null");
    const auto yes = parsed("true");
    const auto three = parsed("3");
    // One past the largest 32-bit signed value, 2147483647, so jsonInt32 refuses it; `lowest` is
    // exactly the smallest and is accepted.
    const auto big = parsed("2147483648");
    const auto lowest = parsed("-2147483648");

    EXPECT_EQ(jsonDouble(&three), 3.0);
    EXPECT_THAT([&] { (void)jsonDouble(&yes); }, damaged);
    EXPECT_THAT([&] { (void)jsonDouble(nullptr); }, damaged);
    // A JSON null and a null pointer are different input. defaultString takes the JSON null as an
    // empty string, while defaultLayout and defaultArray throw on it and keep their defaults,
    // `pip` and an empty array, for the null pointer.
    EXPECT_EQ(defaultString(&null), "");
    EXPECT_THAT([&] { (void)defaultLayout(&null); }, damaged);
    EXPECT_EQ(defaultLayout(nullptr), "pip");
    EXPECT_THAT([&] { (void)optionalBool(&null); }, damaged);
    EXPECT_EQ(optionalString(&null), std::nullopt);
    EXPECT_THAT([&] { (void)jsonBool(&three); }, damaged);
    EXPECT_THAT([&] { (void)jsonInt32(&big); }, damaged);
    EXPECT_EQ(jsonInt32(&lowest), -2147483648);
    EXPECT_THAT([&] { (void)defaultArray(&null); }, damaged);
    EXPECT_TRUE(defaultArray(nullptr).empty());
}

} // namespace
} // namespace ostrel
