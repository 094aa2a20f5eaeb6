/*
 * Drives the installer from a signed archive on a loopback https server to the swapped app bundle
 * on disk. InstallRig sets up an installed app A, builds matching reports for archives of a new
 * app B and turns an install's outcome into a sentence, empty on success. The tests compare
 * pictures of whole folder trees taken before and after, so a refused or failed install must leave
 * A, a canary folder and the list of names beside A unchanged. Further tests call the archive
 * check, the swap and the hash check directly, without a download.
 */
#include "Update/UpdateInstaller.hpp"

#include "ErrorMatchers.hpp"
#include "LoopbackHTTPServer.hpp"
#include "Support/FakeFileManager.hpp"
#include "TestHome.hpp"
#include "Update/UpdateArchive.hpp"
#include "Update/UpdateError.hpp"
#include "Update/UpdateReport.hpp"
#include "Update/UpdateSwapGate.hpp"
#include "UpdateFixtures.hpp"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::ArchiveEntry;
using testing::LoopbackHTTPServer;
using testing::StubApp;
using testing::ThrowsError;

const std::string notReplaced = "The app in Applications could not be replaced.";

// EINVAL is how an exchange says the file system cannot do it. The swap then falls back to
// separate moves, whereas another error such as EIO ends it.
fs::filesystem_error unsupported(const fs::path& path)
{
    return fs::filesystem_error("no exchange here", path, std::error_code(EINVAL, std::generic_category()));
}

// An installed app A (0.2.32) with a canary folder beside it, and an https server that serves the
// archive a test builds.
struct InstallRig {
    fs::path home = testing::TestHome::path();
    fs::path parent = home / "apps";
    fs::path destination = parent / "Ostrel.app";
    fs::path canary = home / "canary";
    // The stub apps append their arguments to these files when run, which shows which app the
    // installer started and how.
    fs::path aRuns = home / "a-runs.txt";
    fs::path bRuns = home / "b-runs.txt";
    testing::MinisignKey key;
    // Has to come before the server, which is initialised from it.
    LoopbackHTTPServer::Certificate certificate = fakes::LoopbackWebSocketServer::selfSigned("127.0.0.1");
    LoopbackHTTPServer server {std::chrono::seconds(30), certificate};
    UpdateInstallPlan plan;
    UpdateSwapGate gate;
    // Gathers the phases of every install made with this rig; nothing clears it between calls.
    std::vector<std::string> phases;
    std::map<std::string, std::string> aPicture;
    std::map<std::string, std::string> canaryPicture;

    InstallRig()
    {
        testing::writeStubApp(destination, {.version = "0.2.32", .runs = aRuns});
        testing::writeText(canary / "file.txt", "canary");
        testing::writeText(home / "authority.pem", certificate.certificatePEM);
        // Both pictures are taken after the files are written and before an install runs, so they
        // are the state a refusal must preserve.
        aPicture = testing::treePicture(destination);
        canaryPicture = testing::treePicture(canary);
        plan.destination = destination;
        plan.publicKey = key.publicKeyBase64();
        plan.trust.authorities = home / "authority.pem";
        // Two separate limits: 8,388,608 bytes for the downloaded archive and 1,048,576 for its
        // unpacked content. A small archive can pass the first and still break the second.
        plan.archiveLimit = 8 << 20;
        plan.unpackedLimit = 1 << 20;
    }

    [[nodiscard]] StubApp b() const { return {.version = "0.2.33", .runs = bRuns}; }

    // A report for `archive` served at `path` and signed for `version`.
    UpdateReport serve(const std::string& archive, const std::string& version = "0.2.33",
        const std::string& path = "/b.tar.gz")
    {
        server.answer(path, {.body = archive});
        UpdateReport report;
        report.installed = "0.2.32";
        report.latest = version;
        report.status = "available";
        report.artifactURL = server.url(path);
        // The version is part of the signed comment as well as of the report. Signature and digest
        // both come from the bytes being served, so a report is consistent until a test alters one
        // of its fields.
        report.signature = key.sign(archive, "timestamp:1700000000\tfile:ostrel.tar.gz\tversion:" + version);
        report.sha256 = testing::sha256Hex(archive);
        return report;
    }

    // The install's sentence, or empty when it installed.
    std::string install(const UpdateReport& report, FileManager& fileManager = FileManager::standard())
    {
        // Only UpdateError becomes a sentence. Another exception type passes through and fails the
        // test.
        try {
            UpdateInstaller::install(report, plan, fileManager, gate, [](std::uint64_t, std::optional<std::uint64_t>) {},
                [this](std::string_view phase) { phases.emplace_back(phase); });
            return {};
        } catch (const UpdateError& error) {
            return error.what();
        }
    }

    [[nodiscard]] std::vector<std::string> parentNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(parent))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Puts the extra entries after the given ones, so a test controls archive order, for instance a
// link before the file written through it. The list is taken by value and the caller's copy stays
// as it was.
std::vector<ArchiveEntry> with(std::vector<ArchiveEntry> entries, const std::vector<ArchiveEntry>& more)
{
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

// Drops entries whose full name matches exactly; a name that is not there leaves the list
// unchanged.
std::vector<ArchiveEntry> without(std::vector<ArchiveEntry> entries, const std::string& name)
{
    std::erase_if(entries, [&name](const ArchiveEntry& entry) { return entry.name == name; });
    return entries;
}

// Checks names from the listing alone, with nothing unpacked. Two dots are refused anywhere in a
// name, even in notes..txt. The first bad name settles the sentence: Other.app/x followed by
// /etc/x reports the wrong app, not the write outside.
TEST(UpdateInstaller, ArchiveCheckKeepsEveryNameInsideTheBundleFolder)
{
    const std::string outside = "The archive tried to write outside the app.";
    const std::string notTheApp = "The archive is not the Ostrel app.";
    using Kind = ArchiveEntry::Kind;
    const struct {
        const char* label;
        std::vector<std::string> names; // a trailing "/" makes a folder
        std::string sentence;           // empty: passes
    } cases[] = {
        {"names under ./", {"./", "./Ostrel.app/", "./Ostrel.app/Contents/Info.plist"}, ""},
        {"the bundle and a file in it", {"Ostrel.app/", "Ostrel.app/bin/OstrelMac"}, ""},
        {"a step up", {"Ostrel.app/../x"}, outside},
        {"an absolute name", {"/etc/x"}, outside},
        {"a backslash", {"Ostrel.app/bin\\OstrelMac"}, outside},
        {"two dots inside a name", {"Ostrel.app/notes..txt"}, outside},
        {"another bundle", {"Other.app/x"}, notTheApp},
        {"a longer bundle name", {"Ostrel.appx/y"}, notTheApp},
        {"the first bad name decides", {"Other.app/x", "/etc/x"}, notTheApp},
        {"a line break inside a name", {"Ostrel.app/ok\u2028/etc/x"}, outside},
        {"no entries", {}, notTheApp},
    };
    const fs::path archive = testing::TestHome::path() / "listing.tar.gz";
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        std::vector<ArchiveEntry> entries;
        for (const std::string& name : item.names)
            entries.push_back({.name = name, .kind = name.ends_with('/') ? Kind::folder : Kind::file});
        testing::writeText(archive, testing::tarGz(entries));
        // Far more than these entries need, so only the names decide the result.
        const UpdateArchive::Limits limits {.unpackedBytes = 1 << 20};
        if (item.sentence.empty())
            EXPECT_NO_THROW(UpdateArchive::check(archive, limits));
        else
            EXPECT_THAT([&] { UpdateArchive::check(archive, limits); }, ThrowsError<UpdateError>(item.sentence));
    }
}

TEST(UpdateInstaller, InstallsTheNewAppInPlaceAndLeavesNothingElse)
{
    InstallRig rig;
    // Leftovers of an install that ended without its cleanup.
    fs::create_directories(rig.parent / "ostrel-update-OLD/unpack");
    // The leftovers carry the three name patterns an install uses beside the app: the work folder,
    // the copy about to move in and the app moved aside. The install has to sweep old ones as well
    // as its own.
    fs::create_directories(rig.parent / ".Ostrel.installing-OLD.app/bin");
    fs::create_directories(rig.parent / ".Ostrel.previous-OLD.app/bin");
    const auto entries = testing::stubAppEntries(rig.b());

    EXPECT_EQ(rig.install(rig.serve(testing::tarGz(entries))), "");

    // Order matters: the signature is checked first, then the hash, and only then is anything
    // installed.
    EXPECT_EQ(rig.phases, (std::vector<std::string> {"verifying-signature", "verifying-hash", "installing"}));
    EXPECT_EQ(rig.parentNames(), std::vector<std::string> {"Ostrel.app"});
    // The expected tree is written directly from the same description, outside the apps folder,
    // and compared with what came through the archive.
    const auto b = rig.home / "expected" / "Ostrel.app";
    testing::writeStubApp(b, rig.b());
    EXPECT_EQ(testing::treePicture(rig.destination), testing::treePicture(b));
    // The new program was run exactly once, to ask its version. The installed app was not run at
    // all.
    EXPECT_EQ(testing::readText(rig.bRuns), "--version\n");
    EXPECT_FALSE(fs::exists(rig.aRuns));
}

// Builds all cases first and then runs them against one rig. Each case breaks one thing in an
// otherwise valid update, so its sentence shows which check caught it.
TEST(UpdateInstaller, RefusesBadUpdatesAndLeavesTheInstalledAppWhole)
{
    InstallRig rig;
    const auto b = testing::stubAppEntries(rig.b());
    const std::string good = testing::tarGz(b);
    const std::string canary = rig.canary.string();
    const std::string outside = "The archive tried to write outside the app.";
    const std::string notTheApp = "The archive is not the Ostrel app.";
    using Kind = ArchiveEntry::Kind;

    struct Case {
        const char* label;
        UpdateReport report;
        std::string sentence;
        // False means the refusal must come before the new program is started.
        bool versionRan = false;
    };
    std::vector<Case> cases;
    {
        UpdateReport report = rig.serve(good);
        report.signature = "";
        cases.push_back({"no signature", report, "The update has no signature."});
    }
    {
        UpdateReport report = rig.serve(good);
        std::string flipped = good;
        // Flips a single bit and keeps the length.
        flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
        rig.server.answer("/flipped.tar.gz", {.body = flipped});
        report.artifactURL = rig.server.url("/flipped.tar.gz");
        // The digest no longer fits these bytes either, so this sentence also shows that the
        // signature is checked before the hash.
        cases.push_back({"a flipped byte", report, "The update signature was rejected."});
    }
    {
        // Signed correctly for its own bytes, so it passes the signature and only the digest of
        // the other archive stops it. It needs its own path, because the default one serves the
        // good archive.
        const std::string other = testing::tarGz(with(b, {{"Ostrel.app/share/more.txt", Kind::file, "more"}}));
        UpdateReport report = rig.serve(other, "0.2.33", "/other.tar.gz");
        report.sha256 = testing::sha256Hex(good);
        cases.push_back({"re-signed with the old digest", report, "The update hash does not match."});
    }
    // Signs and hashes whatever it is given, so these cases pass signature and hash and reach the
    // archive checks. Paths differ because all archives are served before the first install runs.
    const auto served = [&](const char* path, const std::vector<ArchiveEntry>& entries, const std::string& version = "0.2.33") {
        return rig.serve(testing::tarGz(entries), version, path);
    };
    cases.push_back({"a name climbing out", served("/dotdot", with(b, {{"Ostrel.app/../../canary/x", Kind::file, "x"}})), outside});
    cases.push_back({"an absolute name", served("/absolute", with(b, {{canary + "/x", Kind::file, "x"}})), outside});
    // Seen from Ostrel.app/share, the target ../../canary lies beside the bundle. Writing the
    // second entry would follow the link out of it.
    cases.push_back({"a link out, then a file through it",
        served("/through", with(b, {{"Ostrel.app/share/out", Kind::link, {}, 0, "../../canary"},
                                    {"Ostrel.app/share/out/x", Kind::file, "x"}})),
        outside});
    cases.push_back({"an absolute link", served("/abslink", with(b, {{"Ostrel.app/share/out", Kind::link, {}, 0, canary}})),
        outside});
    // Refused for its kind: the sentence is the one for a wrong app, although the link's target
    // lies outside the bundle.
    cases.push_back({"a hard link", served("/hard", with(b, {{"Ostrel.app/share/hard", Kind::hardLink, {}, 0, canary + "/file.txt"}})),
        notTheApp});
    cases.push_back({"a fifo", served("/fifo", with(b, {{"Ostrel.app/share/pipe", Kind::fifo}})), notTheApp});
    // 64 << 20 is 67,108,864 bytes, 64 times the unpacked limit of the plan. The sentence is the
    // same as for a download that is too large.
    cases.push_back({"a gzip bomb", served("/bomb", with(b, {{"Ostrel.app/share/zeros", Kind::file, {}, 64 << 20}})),
        "The update archive is too large."});
    cases.push_back({"another bundle", served("/other", testing::stubAppEntries(rig.b(), "Other.app")), notTheApp});
    cases.push_back({"no archive at all", served("/garbage", {}), notTheApp});
    {
        // The signature and digest fit these bytes, so the refusal comes from reading them as an
        // archive.
        cases.push_back({"damaged bytes", rig.serve("not a tar archive at all", "0.2.33", "/damaged"), notTheApp});
    }
    // 0.2.3 is a prefix of 0.2.30, so comparing only the beginning of the versions would let this
    // one through.
    cases.push_back({"0.2.3 against 0.2.30",
        served("/short", testing::stubAppEntries({.version = "0.2.3", .runs = rig.bRuns}), "0.2.30"),
        "The archive version does not match the feed."});
    // Version and layout are right here; only the bundle identifier differs.
    cases.push_back({"the native identifier",
        served("/native", testing::stubAppEntries({.version = "0.2.33", .runs = rig.bRuns, .identifier = "com.ostrel.mac"})),
        "The archive is not the Ostrel bundle."});
    // One absent program is enough to refuse the bundle, and it is noticed before --version is
    // run.
    cases.push_back({"a missing program", served("/missing", without(b, "Ostrel.app/bin/zephyl-parakeet")), notTheApp});
    cases.push_back({"a failing --version",
        served("/failing", testing::stubAppEntries({.version = "0.2.33", .runs = rig.bRuns, .versionSays = ""})), notTheApp,
        true});
    // The bundle's own data says 0.2.33 and agrees with the feed, so only running the program
    // reveals the other version.
    cases.push_back({"--version naming another",
        served("/lying", testing::stubAppEntries({.version = "0.2.33", .runs = rig.bRuns, .versionSays = "OstrelMac 0.2.31"})),
        "The archive version does not match the feed.", true});

    for (const Case& item : cases) {
        SCOPED_TRACE(item.label);
        // Clears the record of the case before, so the check at the end of the loop speaks for
        // this install alone. Removing a file that is not there is no error.
        fs::remove(rig.bRuns);
        EXPECT_EQ(rig.install(item.report), item.sentence);
        EXPECT_EQ(testing::treePicture(rig.destination), rig.aPicture);
        EXPECT_EQ(testing::treePicture(rig.canary), rig.canaryPicture);
        // A refusal must also clear away its work folder.
        EXPECT_EQ(rig.parentNames(), std::vector<std::string> {"Ostrel.app"});
        EXPECT_FALSE(fs::exists(rig.aRuns));
        // When B was not started there is no file, and the comparison counts on readText giving an
        // empty string for it.
        EXPECT_EQ(testing::readText(rig.bRuns), item.versionRan ? "--version\n" : "");
    }
}

TEST(UpdateInstaller, RefusesADestinationItCannotReplaceBeforeDownloading)
{
    InstallRig rig;
    const UpdateReport report = rig.serve(testing::tarGz(testing::stubAppEntries(rig.b())));
    // The folder exists but the bundle name is wrong; the next destination has the right name in a
    // folder that does not exist.
    rig.plan.destination = rig.parent / "Other.app";
    EXPECT_EQ(rig.install(report), notReplaced);
    rig.plan.destination = rig.home / "nowhere" / "Ostrel.app";
    EXPECT_EQ(rig.install(report), notReplaced);
    // Neither attempt reached the server or announced a phase, so the destination is judged before
    // anything else happens.
    EXPECT_TRUE(rig.server.requests().empty());
    EXPECT_TRUE(rig.phases.empty());

    // The app is found from the path of its program: the folder must be named Ostrel.app and hold
    // bin/OstrelMac. A build tree or another bundle gives no app.
    EXPECT_EQ(UpdateInstaller::applicationFor("/home/o/.local/share/ostrel/Ostrel.app/bin/OstrelMac"),
        fs::path("/home/o/.local/share/ostrel/Ostrel.app"));
    EXPECT_EQ(UpdateInstaller::applicationFor("/work/build/apps/mac/Sources/OstrelMac"), std::nullopt);
    EXPECT_EQ(UpdateInstaller::applicationFor("/opt/Other.app/bin/OstrelMac"), std::nullopt);
    // The test program itself runs from the build tree.
    EXPECT_EQ(UpdateInstaller::applicationURL(), std::nullopt);
}

TEST(UpdateInstaller, PutsTheInstalledAppBackWhenMovingTheNewOneInFails)
{
    InstallRig rig;
    FakeFileManager files;
    // The file system cannot exchange, so the swap takes three moves; the one moving B in fails.
    rig.plan.exchange = [](const fs::path& a, const fs::path&) { throw unsupported(a); };
    // Matches the target of the move that brings B in. The name A gets when moved aside starts
    // with .Ostrel.previous- and does not match, so A is already out of its place when the failure
    // strikes.
    files.fail(FileOperation::rename, "apps/Ostrel.app");

    EXPECT_EQ(rig.install(rig.serve(testing::tarGz(testing::stubAppEntries(rig.b()))), files), notReplaced);

    // A is back under its own name, and neither the copy moved aside nor the new one remains
    // beside it.
    EXPECT_EQ(testing::treePicture(rig.destination), rig.aPicture);
    EXPECT_EQ(rig.parentNames(), std::vector<std::string> {"Ostrel.app"});
}

// Calls replace directly on an unpacked app, so the outcome depends only on the exchange, the
// renames and the gate. The rule in each row is all or nothing: the destination holds the whole of
// B on success and the whole of A otherwise.
TEST(UpdateInstaller, SwapKeepsTheInstalledAppWholeOnEveryFailure)
{
    const struct {
        const char* label;
        bool canExchange;
        std::optional<std::string> failingRename; // part of the target path
        bool gateClosed;
        std::string sentence;
    } cases[] = {
        {"exchanged", true, std::nullopt, false, ""},
        {"three moves", false, std::nullopt, false, ""},
        {"the exchange fails", true, std::nullopt, false, notReplaced},
        {"moving the installed app aside fails", false, ".Ostrel.previous-", false, notReplaced},
        {"the quit closed the gate", true, std::nullopt, true, notReplaced},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        // Starts each case with a fresh home, so the paths must be taken after this and not before
        // the loop.
        testing::TestHome::end();
        testing::TestHome::begin();
        const fs::path home = testing::TestHome::path();
        const fs::path destination = home / "apps" / "Ostrel.app";
        const fs::path app = home / "apps" / "ostrel-update-X" / "unpack" / "Ostrel.app";
        testing::writeStubApp(destination, {.version = "0.2.32"});
        testing::writeStubApp(app, {.version = "0.2.33"});
        // Both pictures must be taken before the swap, which moves the folders they describe.
        const auto a = testing::treePicture(destination);
        const auto b = testing::treePicture(app);
        FakeFileManager files;
        if (item.failingRename)
            files.fail(FileOperation::rename, *item.failingRename);
        UpdateSwapGate gate;
        // Closed before replace is called, so the swap must be refused although exchange and
        // renames would work.
        if (item.gateClosed)
            gate.closeAndWait();
        // True only for the row where the exchange fails. The failed move aside has canExchange
        // false, and the closed gate is excluded by name, so that row's refusal cannot come from
        // an injected error.
        const bool failExchange = item.sentence == notReplaced && item.canExchange && !item.gateClosed;
        // Gives one of three outcomes: EINVAL, which leads to the three moves; EIO, which must end
        // the swap with no fallback; or the installer's real exchange.
        const UpdateExchange exchange = [&](const fs::path& x, const fs::path& y) {
            if (!item.canExchange)
                throw unsupported(x);
            if (failExchange)
                throw fs::filesystem_error("injected", x, std::error_code(EIO, std::generic_category()));
            UpdateInstaller::exchangeFolders(x, y);
        };
        std::string sentence;
        try {
            UpdateInstaller::replace(app, destination, files, gate, exchange);
        } catch (const UpdateError& error) {
            sentence = error.what();
        }
        EXPECT_EQ(sentence, item.sentence);
        // An empty sentence means success, so B must be in place; otherwise A must be untouched or
        // put back.
        EXPECT_EQ(testing::treePicture(destination), item.sentence.empty() ? b : a);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home / "apps"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        // The work folder stays, since replace does not remove it, but no installing or previous
        // copy may remain.
        EXPECT_EQ(names, (std::vector<std::string> {"Ostrel.app", "ostrel-update-X"}));
    }

    // With nothing installed yet the new app is moved in and no previous copy is made.
    const fs::path home = testing::TestHome::path();
    const fs::path fresh = home / "fresh" / "Ostrel.app";
    const fs::path app = home / "fresh" / "ostrel-update-Y" / "Ostrel.app";
    testing::writeStubApp(app, {.version = "0.2.33"});
    fs::create_directories(fresh.parent_path());
    UpdateSwapGate gate;
    // No exchange is passed, so the default one is used, with nothing at the destination to
    // exchange with.
    UpdateInstaller::replace(app, fresh, FileManager::standard(), gate);
    EXPECT_TRUE(fs::exists(fresh / "app.json"));
    // The two entries are the new app and its work folder; a previous copy would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "fresh"), fs::directory_iterator()), 2);
}

// The announced digest is trimmed and compared without regard to case. Text that is not exactly 64
// hex digits counts as no hash, which is a different refusal from a well-formed digest of other
// bytes.
TEST(UpdateInstaller, ChecksTheDigestTheFeedAnnounced)
{
    const std::string digest = testing::sha256Hex("archive");
    std::string upper = digest;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    // The malformed rows have 63 digits, 65 digits, and 64 characters ending in g, which is not a
    // hex digit. This separates the length check from the digit check.
    const struct {
        std::string expected;
        std::string sentence;
    } cases[] = {
        {digest, ""},
        {"  " + upper + "\n", ""},
        {digest.substr(1), "The update feed has no hash."},
        {digest + "0", "The update feed has no hash."},
        {digest.substr(1) + "g", "The update feed has no hash."},
        {"", "The update feed has no hash."},
        {testing::sha256Hex("other"), "The update hash does not match."},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.expected);
        if (item.sentence.empty())
            EXPECT_NO_THROW(UpdateInstaller::checkHash(digest, item.expected));
        else
            EXPECT_THAT([&] { UpdateInstaller::checkHash(digest, item.expected); }, ThrowsError<UpdateError>(item.sentence));
    }
}

} // namespace
} // namespace ostrel
