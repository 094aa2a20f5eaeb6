/*
 * Checks how a motion spec is parsed from JSON, derived from click events, changed by a preset,
 * projected onto changed events and stored beside a take. The in-memory tests build events and
 * instances with small helpers, then compare what apply or project leaves behind. The file tests
 * place a movie under the test home and follow what happens to the JSON next to it. An instance is
 * tied to an event by its marker id, and beats are worked out again from both, so an event's new
 * time or zoom shows in the spec after the next apply or project.
 */
#include "Editor/MotionFiles.hpp"
#include "Support/EditorError.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Takes/MotionSpec.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::readText;
using testing::TestHome;
using testing::ThrowsError;
using testing::writeText;

ClickEvent event(std::string id, std::uint64_t timeMs, std::string kind = "single", std::optional<ZoomEdit> zoom = std::nullopt)
{
    return {std::move(id), timeMs, 100, 200, 1, 0, std::move(kind), std::nullopt, std::move(zoom)};
}

nlohmann::json minimalFile()
{
    // nlohmann turns a braced list into an object when its elements are all pairs that start with
    // a string, and into an array otherwise. So the outer list is an object here, while the inner
    // one-string list becomes the array ["16:9"].
    return {{"version", 1}, {"seed", 1}, {"formats", {"16:9"}}};
}

nlohmann::json params()
{
    // These five keys are the ones without a default. dx, dy, shape, text and rate are left out on
    // purpose, so that parsing has to fill them in.
    return {{"magnitude", 1.0}, {"duration_ms", 800}, {"hold_ms", 0}, {"easing", "ease-out"}, {"enabled", true}};
}

nlohmann::json withInstanceParams(const nlohmann::json& changed)
{
    auto file = minimalFile();
    // The outermost braces make an array with one instance object in it, which is why callers can
    // reach it as instances[0].
    file["instances"] = {{{"id", "pan-a"}, {"preset", "pan"}, {"class", "camera"}, {"at_ms", 5}, {"marker_id", "a"},
        {"params", changed}}};
    return file;
}

TEST(MotionSpecParse, ReadsTheOptionalListsAndParamsDefaults)
{
    const auto bare = MotionSpec::parse(minimalFile());
    EXPECT_TRUE(bare.beats.empty() && bare.instances.empty() && bare.cues.empty());
    EXPECT_EQ(bare.formats, std::vector<std::string>{"16:9"});

    // A null or an object where a list belongs reads as an empty list and is no error, unlike the
    // wrong types inside params that the next test refuses.
    auto nonLists = minimalFile();
    nonLists["beats"] = nullptr;
    nonLists["cues"] = nlohmann::json::object();
    EXPECT_TRUE(MotionSpec::parse(nonLists).beats.empty());

    const auto spec = MotionSpec::parse(withInstanceParams(params()));
    const auto& read = spec.instances.at(0).params;
    EXPECT_EQ(read.dx, 0);
    EXPECT_EQ(read.dy, 0);
    EXPECT_EQ(read.shape, "");
    EXPECT_EQ(read.text, "");
    EXPECT_EQ(read.rate, 1.0);
    EXPECT_EQ(spec.instances.at(0).className, "camera");

    // A null dx or shape counts as absent, and the whole number 2 is accepted for a floating-point
    // magnitude. The tolerance does not reach rate, where null is refused.
    auto nulls = params();
    nulls["dx"] = nullptr;
    nulls["shape"] = nullptr;
    nulls["magnitude"] = 2;
    EXPECT_EQ(MotionSpec::parse(withInstanceParams(nulls)).instances.at(0).params.magnitude, 2.0);
}

TEST(MotionSpecParse, RefusesEveryBrokenRuleAsDamaged)
{
    auto noFormats = minimalFile();
    noFormats.erase("formats");
    auto numberFormat = minimalFile();
    numberFormat["formats"] = {"16:9", 4};
    auto badBeat = minimalFile();
    badBeat["beats"] = {{{"id", "b"}, {"time_ms", 1}, {"purpose", "single"}, {"enter", "none"}, {"preset", "none"}}};
    auto noParams = withInstanceParams(params());
    noParams["instances"][0].erase("params");
    auto negativeSeed = minimalFile();
    negativeSeed["seed"] = -1;

    // Starts from valid params and alters one key, so a refusal can come from that key alone. A
    // discarded JSON value, which no parsed file would hold, stands for "erase the key", because
    // null has to stay usable as a value under test.
    const auto changed = [](const char* key, nlohmann::json value) {
        auto changedParams = params();
        if (value.is_discarded())
            changedParams.erase(key);
        else
            changedParams[key] = value;
        return withInstanceParams(changedParams);
    };
    // Numbers are read strictly: a boolean does not pass as 0 or 1, 800.5 is not cut to 800, and
    // -1 is not wrapped into a huge unsigned value.
    const std::vector<std::pair<std::string, nlohmann::json>> cases = {
        {"formats missing", noFormats},
        {"formats holding a number", numberFormat},
        {"a beat without exit", badBeat},
        {"an instance without params", noParams},
        {"a negative seed", negativeSeed},
        {"params without enabled", changed("enabled", nlohmann::json::value_t::discarded)},
        {"rate null", changed("rate", nullptr)},
        {"duration with a fraction", changed("duration_ms", 800.5)},
        {"negative duration", changed("duration_ms", -1)},
        {"boolean duration", changed("duration_ms", true)},
        {"boolean magnitude", changed("magnitude", true)},
        {"not an object", nlohmann::json::array()},
    };
    for (const auto& [label, file] : cases) {
        SCOPED_TRACE(label);
        EXPECT_THAT([&] { (void)MotionSpec::parse(file); }, ThrowsError<EditorError>("damaged"));
    }
}

TEST(MotionSpecCatalog, FindsPresetsByNormalisedNamesAndAliases)
{
    // The indexes below depend on the catalog's order, so moving a preset breaks these lines even
    // when its values are unchanged.
    const auto catalog = MotionSpec::catalog();
    ASSERT_EQ(catalog.size(), 8u);
    EXPECT_EQ(catalog[1].params.dx, 0.08);
    EXPECT_EQ(catalog[5].params.text, "Headline");
    EXPECT_EQ(catalog[6].params.rate, 0.5);
    EXPECT_EQ(catalog[3].params.holdMs, 2000u);

    // Surrounding whitespace, letter case and underscores do not matter: " Lower_Third\n" is
    // matched as lower-third. Aliases go through the same treatment, so "Zoom" reaches click-zoom
    // and "camera_bubble" reaches bubble-move.
    const std::vector<std::pair<std::string, std::string>> names = {{" Lower_Third\n", "lower-third"},
        {"Zoom", "click-zoom"}, {"Speed", "speed-ramp"}, {"camera_bubble", "bubble-move"}, {"CALLOUT", "callout"}};
    for (const auto& [name, id] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MotionSpec::find(name).id, id);
    }
    EXPECT_THAT([] { (void)MotionSpec::find("slide"); }, ThrowsError<EditorError>(std::string(MotionSpec::unknownPreset)));
}

MotionInstance placed(std::string preset, std::string marker, bool enabled = true)
{
    // The time starts at 0 and the params keep their defaults apart from enabled, so any other
    // time seen later was set by the code under test.
    MotionInstance instance{preset + "-" + marker, preset, "panel", 0, marker, {}};
    instance.params.enabled = enabled;
    return instance;
}

TEST(MotionSpecBeats, NamesTheShortestEnabledPresetAndSumsUpInOneLine)
{
    MotionSpec spec;
    // The instances differ in params by enabled alone, so the winner on a marker cannot come from
    // edited params. On b callout wins although headline is listed first, which rules out list
    // order, and on c the single instance is disabled, which gives "none".
    spec.instances = {placed("pan", "a"), placed("callout", "a"), placed("headline", "b"), placed("callout", "b"),
        placed("click-zoom", "c", false), placed("headline", "d"), placed("click-zoom", "d")};
    EXPECT_EQ(spec.presetOn("a"), "pan");
    EXPECT_EQ(spec.presetOn("b"), "callout");
    EXPECT_EQ(spec.presetOn("c"), "none");
    EXPECT_EQ(spec.presetOn("d"), "click-zoom");

    EXPECT_EQ(MotionSpec{}.line(), "");
    spec.beats = {{"beat-1", 0, "single", "click-zoom", "hold", "click-zoom"}};
    EXPECT_EQ(spec.line(), "single click-zoom");
    spec.beats.push_back({"beat-2", 9, "key", "none", "hold", "none"});
    EXPECT_EQ(spec.line(), "single click-zoom · key none");
}

TEST(MotionSpecApply, PlacesAPresetOnceOnATrimmedMarkerAndReprojects)
{
    std::vector<ClickEvent> events = {event("a", 1000), event("b", 3000)};
    auto spec = MotionSpec::derived(events);
    // The marker is trimmed before it is looked up and before the id is built, so " b\n" finds
    // event b and gives "pan-b" without the whitespace.
    spec.apply(events, "pan", " b\n");
    ASSERT_EQ(spec.instances.size(), 1u);
    EXPECT_EQ(spec.instances[0].id, "pan-b");
    EXPECT_EQ(spec.instances[0].markerId, "b");
    EXPECT_EQ(spec.instances[0].atMs, 3000u);
    EXPECT_EQ(spec.beats.at(1).preset, "pan");

    // Applying the same preset to the same marker again must reuse the instance: the count stays
    // 1, the disabled flag is lifted, and the time moves from 3000 to the event's new 4000.
    spec.instances[0].params.enabled = false;
    events[1].timeMs = 4000;
    spec.apply(events, "pan", "b");
    ASSERT_EQ(spec.instances.size(), 1u);
    EXPECT_TRUE(spec.instances[0].params.enabled);
    EXPECT_EQ(spec.instances[0].atMs, 4000u);
    EXPECT_EQ(spec.cues.at(1).id, "cue-beat-b");
    EXPECT_EQ(spec.cues.at(1).kind, "single");
}

TEST(MotionSpecApply, ClickZoomBecomesTheEventsOwnZoom)
{
    std::vector<ClickEvent> events = {event("a", 1000), event("k", 2000, "key")};
    auto spec = MotionSpec::derived(events);
    spec.apply(events, "click-zoom", "a");
    // apply changes the caller's events as well as the spec: event a had no zoom and now holds the
    // standard one, and the click-zoom instance mirrors it.
    EXPECT_EQ(events[0].zoom, ZoomEdit::standard());
    ASSERT_EQ(spec.instances.size(), 1u);
    EXPECT_EQ(spec.instances[0].id, "click-zoom-a");
    EXPECT_EQ(spec.beats[0].enter, "click-zoom");

    // A zoom that the event already has wins over the standard one. Applying through the alias
    // leaves 0.4, 1200 and "linear" in place, and the instance takes its duration of 1200 from the
    // event.
    events[0].zoom = ZoomEdit{0.4, 1200, "linear"};
    spec.apply(events, "zoom", "a");
    EXPECT_EQ(events[0].zoom, (ZoomEdit{0.4, 1200, "linear"}));
    EXPECT_EQ(spec.instances[0].params.durationMs, 1200u);

    // The copies are taken once, before the loop, so a refusal that changed something halfway
    // would also show in the later rounds. It follows that apply has to finish its checks before
    // it touches the spec or the events.
    const auto before = spec;
    const auto eventsBefore = events;
    const std::vector<std::tuple<std::string, std::string, std::string>> refusals = {
        {"click-zoom", "k", "a key marker cannot zoom"}, {"pan", "  ", "name one marker"},
        {"pan", "zz", "no marker zz"}, {"slide", "a", std::string(MotionSpec::unknownPreset)}};
    for (const auto& [preset, marker, sentence] : refusals) {
        SCOPED_TRACE(sentence);
        EXPECT_THAT([&] { spec.apply(events, preset, marker); }, ThrowsError<EditorError>(sentence));
        EXPECT_EQ(spec, before);
        EXPECT_EQ(events, eventsBefore);
    }
}

TEST(MotionSpecProject, FollowsTheEventsZoomsAndTimes)
{
    MotionSpec spec;
    // Zero version, zero seed and an empty format list are replaced by usable values during
    // projection.
    spec.version = 0;
    spec.seed = 0;
    spec.formats.clear();
    // Three outcomes are covered: click-zoom goes because event a has no zoom, pan moves to the
    // event's 1500, and callout keeps its 777 because no event carries its marker. That orphan
    // gets no beat.
    spec.instances = {placed("click-zoom", "a"), placed("pan", "a"), placed("callout", "gone")};
    spec.instances[2].atMs = 777;
    spec.project({event("a", 1500)});
    EXPECT_EQ(spec.version, 1u);
    EXPECT_EQ(spec.seed, 1u);
    EXPECT_EQ(spec.formats, MotionSpec::defaultFormats());
    ASSERT_EQ(spec.instances.size(), 2u);
    EXPECT_EQ(spec.instances[0].preset, "pan");
    EXPECT_EQ(spec.instances[0].atMs, 1500u);
    EXPECT_EQ(spec.instances[1].atMs, 777u);
    EXPECT_EQ(spec.beats, (std::vector<MotionBeat>{{"beat-a", 1500, "single", "pan", "hold", "pan"}}));
}

TEST(MotionSpecFile, RoundTripsThroughItsJSON)
{
    std::vector<ClickEvent> events = {event("a", 1000, "single", ZoomEdit{0.5, 900, "ease-in"}), event("b", 2000)};
    auto spec = MotionSpec::derived(events);
    spec.apply(events, "headline", "b");
    const auto file = TestHome::path() / "take.motion.json";
    spec.write(file, FileManager::standard());
    EXPECT_EQ(MotionSpec::load(file, FileManager::standard()), spec);
    // Index 1 is the headline, after the click-zoom derived from a's zoom. Ten keys are the five
    // required ones plus the five with defaults, so default values are written out too.
    EXPECT_EQ(nlohmann::json::parse(readText(file))["instances"][1]["params"].size(), 10u);
    // load answers broken JSON with nullopt where parse throws, so its callers decide what a
    // damaged file means.
    writeText(file, "{");
    EXPECT_EQ(MotionSpec::load(file, FileManager::standard()), std::nullopt);
}

fs::path placedTake(const std::string& name = "take-2025-03-04-0915.mp4")
{
    const auto movie = TestHome::path() / "takes" / name;
    writeText(movie, "movie");
    return movie;
}

TEST(MotionFiles, StartsFromTheOwnFileElseTheSharedOneElseNew)
{
    const std::vector<ClickEvent> events = {event("a", 1000)};
    const auto movie = placedTake();
    // The instance is stored at time 0 and without beats, so the 1000 and the single beat below
    // prove that the shared spec is projected onto this take's events.
    auto shared = MotionSpec::derived({});
    shared.instances = {placed("pan", "a")};
    shared.write(movie.parent_path() / "motion.json", FileManager::standard());

    const auto fromShared = MotionFiles::startingSpec(movie, events, FileManager::standard());
    EXPECT_EQ(fromShared.instances.at(0).atMs, 1000u);
    EXPECT_EQ(fromShared.beats.size(), 1u);

    // The shared file lies in this folder too, yet this movie starts empty: the movie's name
    // decides whether the shared file counts.
    const auto mix = placedTake("bubble-mix.mov");
    EXPECT_TRUE(MotionFiles::startingSpec(mix, events, FileManager::standard()).instances.empty());

    // The take's own file comes back as stored. Projecting it would have added a beat for event a
    // and made the comparison fail.
    auto own = MotionSpec{};
    own.formats = {"1:1"};
    own.write(MotionFiles::sidecar(movie), FileManager::standard());
    EXPECT_EQ(MotionFiles::startingSpec(movie, events, FileManager::standard()), own);

    // "[1]" is valid JSON but no spec. It raises an error and does not fall back to the shared
    // file, which is still there.
    writeText(MotionFiles::sidecar(movie), "[1]");
    EXPECT_THAT([&] { (void)MotionFiles::startingSpec(movie, events, FileManager::standard()); },
        ThrowsError<EditorError>("the motion file beside this take could not be read"));
}

TEST(MotionFiles, RefreshRewritesOnlyAReadableFile)
{
    const auto movie = placedTake();
    const std::vector<ClickEvent> events = {event("a", 1000, "double", ZoomEdit::standard())};
    MotionFiles::refreshSidecar(movie, events, FileManager::standard());
    EXPECT_FALSE(fs::exists(MotionFiles::sidecar(movie)));

    writeText(MotionFiles::sidecar(movie), "{\"version\": 1,");
    MotionFiles::refreshSidecar(movie, events, FileManager::standard());
    EXPECT_EQ(readText(MotionFiles::sidecar(movie)), "{\"version\": 1,");

    // The file has to be readable again before the failing write below, because refresh leaves an
    // unreadable one alone and would return without writing.
    MotionSpec{}.write(MotionFiles::sidecar(movie), FileManager::standard());
    MotionFiles::refreshSidecar(movie, events, FileManager::standard());
    EXPECT_EQ(MotionSpec::load(MotionFiles::sidecar(movie), FileManager::standard()), MotionSpec::derived(events));

    FakeFileManager failing;
    failing.fail(FileOperation::write, "motion", -1);
    // A failed write reaches the caller as an exception and is not swallowed.
    EXPECT_THROW(MotionFiles::refreshSidecar(movie, events, failing), std::filesystem::filesystem_error);
}

} // namespace
} // namespace ostrel
