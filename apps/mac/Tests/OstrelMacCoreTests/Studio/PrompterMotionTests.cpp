/*
 * Checks the scrolling arithmetic of the prompter and the way its script is loaded and saved. The
 * position is not stored while running: it is worked out from the time since a start point, so
 * resuming means moving that start point back. A session remembers the anchor, a catalog file and
 * a project id, that its script was loaded from, and gives nothing to save before then. The desk
 * reads and writes the script of the project the catalog names as current.
 */
#include "Studio/PrompterDesk.hpp"
#include "Studio/PrompterMotion.hpp"
#include "Studio/PrompterSession.hpp"

#include "Home/LegacyPaths.hpp"
#include "Home/LibraryError.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

std::string words(std::size_t count)
{
    std::string text;
    // Line breaks and spaces are mixed as separators so that both have to split words. The
    // trailing separator must not count as one more word.
    for (std::size_t i = 0; i < count; ++i)
        text += i % 7 == 0 ? "word\n" : "word ";
    return text;
}

TEST(PrompterMotion, PassLengthFromWordsAndSpeed)
{
    // Text without words still gets a pass of 8 seconds, which keeps the length above zero for the
    // division in progress.
    EXPECT_EQ(PrompterMotion::seconds("", 140), 8);
    EXPECT_EQ(PrompterMotion::seconds(" \n\t \n", 140), 8);
    // 700 words at 140 a minute take 5 minutes, or 300 seconds. The 20 words below take 8.57
    // seconds, given as 9.
    EXPECT_EQ(PrompterMotion::seconds(words(700), 140), 300);
    EXPECT_EQ(PrompterMotion::seconds(words(20), 140), 9);
    EXPECT_EQ(PrompterMotion::seconds("one two", 0), 120) << "speed 0 counts as 1";
    EXPECT_EQ(PrompterMotion::seconds("one\u00a0two\u2003three", 1), 180) << "Unicode spaces split words";
}

TEST(PrompterMotion, ProgressComesFromTimeAndLoops)
{
    EXPECT_EQ(PrompterMotion::progress(0, 300, false, 0), 0);
    EXPECT_EQ(PrompterMotion::progress(150, 300, false, 0), 0.5);
    // A full pass wraps to the start, so 300 of 300 seconds is 0 and not 1. A negative time, as
    // after a clock change, is held at 0.
    EXPECT_EQ(PrompterMotion::progress(300, 300, false, 0), 0);
    EXPECT_EQ(PrompterMotion::progress(-5, 300, false, 0), 0);
    // While paused the stored position counts and the elapsed time is ignored. The stored 1.3 is
    // held to 1.
    EXPECT_EQ(PrompterMotion::progress(150, 300, true, 1.3), 1);
    const auto now = std::chrono::system_clock::time_point {} + 1000s;
    // Half of a 300 second pass is 150 seconds, so the start is set that far before now. Feeding
    // the time since then back into progress gives 0.5 again.
    const auto start = PrompterMotion::rebase(0.5, 300, now);
    EXPECT_EQ(start, now - 150s);
    const double elapsed = std::chrono::duration<double>(now - start).count();
    EXPECT_DOUBLE_EQ(PrompterMotion::progress(elapsed, 300, false, 0), 0.5) << "resume continues where it paused";
    // The offset runs from three quarters of the second argument, 300 of 400, to the whole third
    // argument in the negative, -1000.
    EXPECT_EQ(PrompterMotion::offset(0, 400, 1000), 300);
    EXPECT_EQ(PrompterMotion::offset(1, 400, 1000), -1000);
    EXPECT_EQ(PrompterMotion::scaleX(true), -1);
    EXPECT_EQ(PrompterMotion::scaleX(false), 1);
}

TEST(PrompterMotion, ChannelsReadSixHexDigitsElseWhite)
{
    using Channels = std::array<double, 3>;
    const Channels white {1, 1, 1};
    // Each pair of hex digits is divided by 255: ff gives 1, 80 is 128 and gives 128 / 255, and 00
    // gives 0.
    EXPECT_EQ(PrompterMotion::channels("#ff8000"), (Channels {1, 128 / 255.0, 0}));
    EXPECT_EQ(PrompterMotion::channels(" #0000ff\n"), (Channels {0, 0, 1}));
    // "#-12345" has the right length, but a number parser that takes a sign would accept it, so
    // each character must be a hex digit.
    for (const char* text : {"ffffff", "#FFFFFF", "", "#fffff", "#gggggg", "#-12345", "##ffffff"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PrompterMotion::channels(text), white);
    }
}

TEST(PrompterSession, SavesOnlyThroughTheAnchorItOpenedWith)
{
    PrompterSession session;
    EXPECT_FALSE(session.loaded());
    // Before loading, a save would put the standard script over the one on disk, so there is
    // nothing to save.
    EXPECT_EQ(session.scriptToSave(PrompterScript::standard), std::nullopt);
    const PrompterAnchor anchor {"/tmp/a/studio-catalog.json", "p1"};
    session.noteLoaded(anchor);
    EXPECT_TRUE(session.loaded());
    EXPECT_EQ(session.scriptToSave(PrompterScript::standard), (PrompterSave {anchor, PrompterScript::standard}));
}

TEST(PrompterDesk, OpensAndSavesTheCurrentProjectsScript)
{
    const LegacyPaths paths {testing::TestHome::path()};
    FileManager& files = FileManager::standard();
    const auto catalog = paths.dotOstrel() / "studio-catalog.json";
    testing::writeText(catalog,
        nlohmann::json {{"current_project", "p1"}, {"projects", {{{"id", "p1"}, {"name", "Launch"}}}}}.dump());
    const PrompterOpen opened = PrompterDesk::open(paths, files);
    EXPECT_EQ(opened.anchor, (PrompterAnchor {catalog, "p1"}));
    PrompterScript script = opened.script;
    script.text = "Hello there";
    script.speed = 90;
    // This form looks up the current project itself, while the form further down takes the anchor
    // found on opening.
    EXPECT_EQ(PrompterDesk::save(paths, script, files).text, "Hello there");
    EXPECT_EQ(PrompterDesk::load(paths, files).speed, 90u);
    script.speed = 0;
    EXPECT_THAT([&] { (void)PrompterDesk::save(script, opened.anchor, files); },
        testing::ThrowsError<LibraryError>("the prompter speed must be at least 1 word per minute"));
    // The refused speed of 0 must leave the stored script untouched, so the earlier 90 is read
    // back.
    EXPECT_EQ(PrompterDesk::load(paths, files).speed, 90u);
}

} // namespace
} // namespace ostrel
