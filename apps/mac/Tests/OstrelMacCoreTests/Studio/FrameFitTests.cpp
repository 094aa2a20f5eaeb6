/*
 * Checks how a picture is fitted into its frame: the summary text, the window cut out of the
 * source, and the JSON object that remembers a choice per source. Reading is forgiving field by
 * field, while saving refuses a file it cannot parse as an object. The keys made from a capture
 * choice are the names under which the store keeps these choices.
 */
#include "Studio/FrameFitMath.hpp"
#include "Studio/FrameFitStore.hpp"
#include "Support/FakeFileManager.hpp"

#include "TestHome.hpp"
#include "Support/StoredFile.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::TestHome;
using Picture = CaptureChoice::Picture;

std::filesystem::path fitFile()
{
    return FrameFitStore::file(TestHome::path());
}

TEST(FramePicture, NamesAndSummaries)
{
    EXPECT_EQ((FramePicture {FrameFit::fill, FillCrop::top, FillAspect::wide}).line(), "Fill \u00b7 16:9 \u00b7 Top");
    // Crop and aspect matter just for fill, so the other modes leave them out of the line.
    EXPECT_EQ((FramePicture {FrameFit::fit, FillCrop::top, FillAspect::wide}).line(), "Fit");
    EXPECT_EQ(FramePicture {}.line(), "Fill \u00b7 Source \u00b7 Center");
    EXPECT_EQ(toggled(FrameFit::fit), FrameFit::fill);
    EXPECT_EQ(toggled(FrameFit::stretch), FrameFit::fit);
    // An unknown stored aspect falls back to source, whereas an unknown fit gives nullopt and
    // leaves the fallback to the caller. Matching is case sensitive.
    EXPECT_EQ(fillAspectFromStored("4:3"), FillAspect::source);
    EXPECT_EQ(frameFitFromRawValue("Fit"), std::nullopt);
}

TEST(FrameFitMath, CutsToAFixedAspectOrTheSlotsAspect)
{
    struct Case {
        const char* label;
        FrameWindow window;
        FrameWindow expected;
    };
    // For 9:16 the width is 1080 * 9 / 16 = 607.5, brought down to the even 606, and x is (1920 -
    // 606) / 2 = 657. An anchor across the other axis counts as centre: top does not move a window
    // that is cut at the sides. Offsets may be odd and round down, as in (1281 - 720) / 2 = 280. A
    // negative side becomes 0, and an empty slot leaves the source uncut.
    const Case cases[] = {
        {"9:16 of full HD", FrameFitMath::aspectWindow(1920, 1080, FillAspect::tall, FillCrop::center), {657, 0, 606, 1080}},
        {"9:16 at the left", FrameFitMath::aspectWindow(1920, 1080, FillAspect::tall, FillCrop::left), {0, 0, 606, 1080}},
        {"9:16 with top anchor", FrameFitMath::aspectWindow(1920, 1080, FillAspect::tall, FillCrop::top), {657, 0, 606, 1080}},
        {"16:9 of 16:10", FrameFitMath::aspectWindow(2560, 1600, FillAspect::wide, FillCrop::center), {0, 80, 2560, 1440}},
        {"16:9 at the top", FrameFitMath::aspectWindow(2560, 1600, FillAspect::wide, FillCrop::top), {0, 0, 2560, 1440}},
        {"16:9 of full HD", FrameFitMath::aspectWindow(1920, 1080, FillAspect::wide, FillCrop::center), {0, 0, 1920, 1080}},
        {"source aspect", FrameFitMath::aspectWindow(1000, 10, FillAspect::source, FillCrop::center), {0, 0, 1000, 10}},
        {"no pixels", FrameFitMath::aspectWindow(-4, 10, FillAspect::wide, FillCrop::center), {0, 0, 0, 10}},
        {"slot of a wider source", FrameFitMath::slotWindow(1280, 720, 400, 400, FillCrop::center), {280, 0, 720, 720}},
        {"slot at the left", FrameFitMath::slotWindow(1280, 720, 400, 400, FillCrop::left), {0, 0, 720, 720}},
        {"slot of a taller source", FrameFitMath::slotWindow(720, 1280, 400, 400, FillCrop::top), {0, 0, 720, 720}},
        {"slot of a taller source centred", FrameFitMath::slotWindow(720, 1281, 400, 400, FillCrop::left), {0, 280, 720, 720}},
        {"empty slot", FrameFitMath::slotWindow(720, 1280, 0, 400, FillCrop::top), {0, 0, 720, 1280}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(item.window, item.expected);
    }
}

TEST(FrameFitStore, KeysSourcesByStableKey)
{
    const std::vector<ListedDisplay> displays {{.displayID = 3, .stableKey = "EDID-ABC"}, {.displayID = 4}};
    EXPECT_EQ(FrameFitStore::key(Picture::display(3), displays), "EDID-ABC");
    // Without a stable key the numeric id has to serve, as it does for a display that is not
    // listed.
    EXPECT_EQ(FrameFitStore::key(Picture::display(4), displays), "display:4");
    EXPECT_EQ(FrameFitStore::key(Picture::display(9), displays), "display:9");
    EXPECT_EQ(FrameFitStore::key(Picture::window(77), displays), "window:77");
    EXPECT_EQ(FrameFitStore::key(Picture::automatic(), displays), "display:any");
    // Reconnected under another id, the display keeps its key.
    EXPECT_EQ(FrameFitStore::key(Picture::display(12), {{.displayID = 12, .stableKey = "EDID-ABC"}}), "EDID-ABC");
}

TEST(FrameFitStore, ReadsFieldByFieldAndSavesBesideOtherMembers)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    // A missing file is an empty book, not an error.
    EXPECT_EQ(FrameFitStore::load(home, files), FrameFitBook {});
    // Each source has one kind of bad value: an unknown fit, an unknown aspect, and a crop of the
    // wrong type. Just the bad field falls back to its default; its neighbours are kept. Members
    // that are not objects are no sources, which leaves 3 pictures.
    testing::writeText(fitFile(), R"({
        "a": {"fit": "zoom"},
        "b": {"fit": "fit", "aspect": "4:3", "crop": "top"},
        "c": {"fit": "stretch", "aspect": "9:16", "crop": 5},
        "note": "not a source", "list": [1]
    })");
    const FrameFitBook book = FrameFitStore::load(home, files);
    EXPECT_EQ(book.pictures.size(), 3u);
    EXPECT_EQ(book.picture("a"), FramePicture {});
    EXPECT_EQ(book.picture("b"), (FramePicture {FrameFit::fit, FillCrop::top, FillAspect::source}));
    EXPECT_EQ(book.picture("c"), (FramePicture {FrameFit::stretch, FillCrop::center, FillAspect::tall}));
    EXPECT_EQ(book.picture("missing"), FramePicture {});

    // The key is trimmed before use, so the choice lands under "window:5".
    EXPECT_EQ(FrameFitStore::save({FrameFit::fill, FillCrop::left, FillAspect::wide}, "  window:5\n", home, files),
        std::nullopt);
    const auto written = nlohmann::json::parse(testing::readText(fitFile()));
    EXPECT_EQ(written["window:5"], nlohmann::json::parse(R"({"aspect": "16:9", "crop": "left", "fit": "fill"})"));
    EXPECT_EQ(written["note"], "not a source");
    EXPECT_EQ(written["list"], nlohmann::json::parse("[1]"));
    // The unreadable fit of another source is written back as it was, not replaced by the default
    // it reads as.
    EXPECT_EQ(written["a"], nlohmann::json::parse(R"({"fit": "zoom"})"));
    // A key of blanks is empty after trimming and is refused.
    EXPECT_EQ(FrameFitStore::save(FramePicture {}, " \t", home, files), "The source has no name to remember.");
}

TEST(FrameFitStore, NeverOverwritesADamagedFile)
{
    FakeFileManager files;
    // An array is valid JSON but still damaged here, since sources are members of an object.
    for (const char* bytes : {"[]", "", "{"}) {
        SCOPED_TRACE(bytes);
        testing::writeText(fitFile(), bytes);
        EXPECT_EQ(FrameFitStore::load(TestHome::path(), files), FrameFitBook {});
        EXPECT_EQ(FrameFitStore::save(FramePicture {}, "display:any", TestHome::path(), files),
            "The frame fit file is damaged. It was left alone.");
        EXPECT_EQ(testing::readText(fitFile()), bytes);
    }
    testing::writeText(fitFile(), "{}");
    // The failure comes before the file is written, so the message names the parent folder and the
    // file keeps its contents.
    files.fail(FileOperation::createDirectories);
    EXPECT_EQ(FrameFitStore::save(FramePicture {}, "display:any", TestHome::path(), files),
        StoredFile::named(fitFile().parent_path()) + " could not be used: Input/output error.");
    EXPECT_EQ(testing::readText(fitFile()), "{}");
}

} // namespace
} // namespace ostrel
