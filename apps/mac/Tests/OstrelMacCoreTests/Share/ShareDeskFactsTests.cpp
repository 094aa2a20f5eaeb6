/*
 * Checks how a take's title, duration, type, size and age are worked out from the files around it.
 * The tests put real files under the test home, namely the take, its side file at the take's path
 * plus ".json", the catalog and a record, then ask ShareDesk through the standard file manager.
 * Several sources can answer the same question, so much of what is checked is precedence: a given
 * title stands before the side file, the side file before the catalog, and the file name's stem
 * comes last.
 */
#include "Share/ShareDeskFacts.hpp"

#include "Share/ShareError.hpp"

#include "ErrorMatchers.hpp"
#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::testPaths;
using testing::ThrowsError;
using testing::writeText;
namespace fs = std::filesystem;

// The bytes are plain text and not a real movie, so it suits only checks that look at path, size
// or time.
fs::path movie(const std::string& name, const std::string& bytes = "movie")
{
    const auto path = testing::TestHome::path() / "takes" / name;
    writeText(path, bytes);
    return path;
}

TEST(ShareDeskFacts, ReadsTheSideFileStrictly)
{
    const auto take = movie("take.mp4");
    writeText(take.string() + ".json", R"({"name":"Demo","created_unix_ms":5,"duration_ms":1499})");
    EXPECT_EQ(ShareDesk::takeSidecar(take, FileManager::standard()), (ShareDesk::TakeSidecar {"Demo", 5, 1499}));
    // Only a whole, non-negative JSON number counts as a duration. A fraction, a negative, a
    // quoted number and a boolean each read as no duration, and the call does not throw.
    for (const char* duration : {"12.5", "-3", "\"12\"", "true"}) {
        SCOPED_TRACE(duration);
        writeText(take.string() + ".json", std::string(R"({"duration_ms":)") + duration + "}");
        EXPECT_EQ(ShareDesk::takeSidecar(take, FileManager::standard()).durationMs, std::nullopt);
    }
}

TEST(ShareDeskFacts, TitlesAndTimesAShare)
{
    const auto created = static_cast<std::uint64_t>(1714573800) * 1000; // 2024-05-01 14:30:00 UTC
    // Milliseconds become whole seconds, rounded half up: 1499 gives 1 and 1500 gives 2. 10 would
    // round to 0 but is raised to 1, while 0 itself means unknown. UINT64_MAX leaves a remainder
    // of 615, so it rounds up to UINT64_MAX / 1000 + 1; adding 500 before dividing would overflow.
    // A name that equals both the stem and the product name says nothing, so a dated title
    // replaces it, or an undated one when the creation time is 0.
    const struct {
        const char* label;
        std::string filename;
        std::optional<std::string> name;
        std::optional<std::uint64_t> created;
        std::optional<std::uint64_t> durationMs;
        ShareDesk::ShareMeta meta;
    } cases[] = {
        {"name kept", "take.mp4", "  Demo ", std::nullopt, 1499, {"Demo", 1}},
        {"rounds half up", "take.mp4", "Demo", std::nullopt, 1500, {"Demo", 2}},
        {"short still a second", "take.mp4", "Demo", std::nullopt, 10, {"Demo", 1}},
        {"zero is unknown", "take.mp4", "Demo", std::nullopt, 0, {"Demo", std::nullopt}},
        {"blank name: stem", "take-2024-05-01-1430.mp4", "  ", std::nullopt, std::nullopt, {"take-2024-05-01-1430", std::nullopt}},
        {"product name twice", "Ostrel.mp4", "Ostrel", created, std::nullopt, {"Quick recording 2024-05-01 14:30", std::nullopt}},
        {"no time", "Ostrel.mp4", "Ostrel", 0, std::nullopt, {"Quick recording", std::nullopt}},
        {"huge duration", "a.mp4", "A", std::nullopt, UINT64_MAX, {"A", static_cast<std::int64_t>(UINT64_MAX / 1000 + 1)}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(ShareDesk::shareMeta(entry.filename, entry.name, entry.created, entry.durationMs), entry.meta);
    }
}

TEST(ShareDeskFacts, PrefersABlankSideFileNameToTheCatalogTitle)
{
    const auto take = movie("take-2024-05-01-1430.mp4");
    // Two rows share one path. The blank title of the first is passed over and the second is used,
    // trimmed.
    writeText(testPaths().dotOstrel() / "studio-catalog.json",
        R"({"rows":[{"path":")" + take.string() + R"(","title":"  "},{"path":")" + take.string() + R"(","title":" Catalog "}]})");
    EXPECT_EQ(ShareDesk::catalogTitle(take, testPaths(), FileManager::standard()), "Catalog");
    EXPECT_EQ(ShareDesk::preparedMeta(take, testPaths(), FileManager::standard()).title, "Catalog");

    // A side file that has a name, even a blank one, shuts the catalog out. The title falls to the
    // stem and not to "Catalog".
    writeText(take.string() + ".json", R"({"name":"  "})");
    EXPECT_EQ(ShareDesk::preparedMeta(take, testPaths(), FileManager::standard()).title, "take-2024-05-01-1430");
}

// The share of one take passes its own title: it stands in for the side file's name.
TEST(ShareDeskFacts, AShareOwnTitleAndDurationStandInForTheSideFile)
{
    const auto take = movie("take-2024-05-01-1430.mp4");
    writeText(take.string() + ".json", R"({"name":"Side","duration_ms":4400})");
    const auto& files = FileManager::standard();
    // 4400 ms rounds down to 4 seconds.
    EXPECT_EQ(ShareDesk::preparedMeta(take, testPaths(), files), (ShareDesk::ShareMeta {"Side", 4}));
    EXPECT_EQ(ShareDesk::preparedMeta(take, testPaths(), files, std::string("Given"), true).title, "Given");
    EXPECT_EQ(ShareDesk::preparedMeta(take, testPaths(), files, std::string(""), true).title, "Side")
        << "an empty given title is none";
}

TEST(ShareDeskFacts, OnlyFilesOverAKilobyteAreProbed)
{
    // The limit is exclusive: 1024 bytes is still too small and 1025 is enough. A file that does
    // not exist is answered with false, not an error.
    EXPECT_FALSE(ShareDesk::probeable(movie("small.mp4", std::string(1024, 'x')), FileManager::standard()));
    EXPECT_TRUE(ShareDesk::probeable(movie("large.mp4", std::string(1025, 'x')), FileManager::standard()));
    EXPECT_FALSE(ShareDesk::probeable(testPaths().dotOstrel() / "none.mp4", FileManager::standard()));
}

TEST(ShareDeskFacts, KnowsTheContentTypeAndTheFileFacts)
{
    // The extension is matched without regard to case.
    EXPECT_EQ(ShareDesk::contentType("clip.MOV"), "video/quicktime");
    EXPECT_EQ(ShareDesk::contentType("a/b.mkv"), "video/x-matroska");
    EXPECT_THAT([] { (void)ShareDesk::contentType("clip.m4v"); },
        ThrowsError<ShareError>("transport: share only accepts mp4, mov, webm, or mkv"));

    const auto missing = testing::TestHome::path() / "none.mp4";
    // A missing file has modification time 0, yet asking for its length throws. Callers can rely
    // on a length being real but must read 0 as no known time.
    EXPECT_EQ(ShareDesk::modifiedMillis(missing, FileManager::standard()), 0U);
    EXPECT_THAT([&] { (void)ShareDesk::fileLength(missing, FileManager::standard()); },
        ThrowsError<ShareError>("io: could not read the take"));
    const auto take = movie("sized.mp4", "12345");
    EXPECT_EQ(ShareDesk::fileLength(take, FileManager::standard()), 5U);
    // The file clock may have another epoch than the system clock, so the time is converted before
    // it is set. 1700000000 seconds must come back as 1700000000000 ms.
    fs::last_write_time(take, std::chrono::file_clock::from_sys(std::chrono::sys_seconds {std::chrono::seconds(1700000000)}));
    EXPECT_EQ(ShareDesk::modifiedMillis(take, FileManager::standard()), 1700000000000U);
}

TEST(ShareDeskFacts, ChoosesTheNewestTakeThatIsNotHidden)
{
    const auto folder = testPaths().dotOstrel();
    const auto recorded = movie("a.mp4");
    const auto catalogued = movie("b.mp4");
    const auto trashed = movie("c.mp4");
    const auto discarded = movie("d.mp4");
    writeText(folder / "a-record.json", R"({"path":")" + recorded.string() + R"(","created_unix_ms":300})");
    // The trashed row has the highest time, 999, so it would win if its flag were ignored.
    writeText(folder / "studio-catalog.json", R"({"rows":[)"
            R"({"path":")" + recorded.string() + R"(","created_unix_ms":900},)"
            R"({"path":")" + catalogued.string() + R"(","created_unix_ms":300},)"
            R"({"path":")" + trashed.string() + R"(","created_unix_ms":999,"trashed":true}],)"
            R"("discarded":[")" + discarded.string() + R"("]})");
    // Files just written would carry the present time, far above 300 or 900. Setting all four to
    // the epoch keeps modification times from favouring one of them.
    for (const auto& take : {recorded, catalogued, trashed, discarded})
        fs::last_write_time(take, std::chrono::file_clock::from_sys(std::chrono::sys_seconds {}));

    EXPECT_EQ(ShareDesk::newestTake(testPaths(), FileManager::standard()), recorded.string());
    // Record, catalog and movies all go, since any one of them could still name a take.
    fs::remove(folder / "a-record.json");
    fs::remove(folder / "studio-catalog.json");
    fs::remove_all(testing::TestHome::path() / "takes");
    EXPECT_EQ(ShareDesk::newestTake(testPaths(), FileManager::standard()), std::nullopt);
}

} // namespace
} // namespace ostrel
