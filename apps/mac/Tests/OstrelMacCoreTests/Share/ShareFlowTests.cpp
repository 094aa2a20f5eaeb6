/*
 * Runs whole shares without a network or ffmpeg and checks what each leaves behind. The review
 * tests give ShareFlow::run a recording client and a launcher that writes a small file: the run
 * checks plan, base and recipient, signs in, renders, then uploads a copy made under TMPDIR. The
 * library tests use the overload for a take already on disk and send it to a FakeShareService.
 * Both also check how an outcome becomes the page's note and link. TMPDIR and OSTREL_SHARE_BASE
 * belong to the whole process, so a test that changes one must restore or clear it.
 */
#include "Share/ShareFlow.hpp"

#include "Share/FakeShareService.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Support/UserError.hpp"

#include "ShareFixtures.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::calls;
using testing::signIn;
using testing::TestHome;
using testing::testPaths;
using Outcome = ShareFlow::Outcome;

// A share failure that still has a link, as the share client throws one.
struct LinkedFailure : UserError {
    LinkedFailure(const std::string& message, std::string link) : UserError(message), link(std::move(link)) {}
    std::string link;
};

// A share client that records what a share asked of it and answers as told. Sign-in is
// allowed to https bases only, as the client's rule does for remote hosts.
struct RecordingClient {
    std::vector<std::string> calls;
    std::string refuseLogin;   // rememberLogin throws this when set
    bool uploadFails = false;  // shareFile throws a LinkedFailure
    fs::path uploaded;         // the file shareFile was given
    // Sampled inside shareFile, because the copy is gone by the time run returns.
    bool copyPresentOnUpload = false;
    std::optional<std::string> uploadedEmail;

    // The callbacks capture this object by pointer, so it must outlive the returned client.
    // refuseLogin and uploadFails are read when a callback runs, so they may be set after this
    // call too.
    ShareFlow::ShareClient client()
    {
        ShareFlow::ShareClient client;
        client.defaultBase = "https://share.example.test";
        client.signInReady = [](std::string_view base) { return base.starts_with("https://"); };
        client.signInHelp = [](std::string_view base) {
            return std::string(base.empty() ? "Enter the base URL first." : "Enter an https:// address.");
        };
        client.requireEmail = [this](std::string_view email) {
            // Logged before the check, so a refused recipient still counts as one call.
            calls.push_back("email " + std::string(email));
            if (email.find('@') == std::string_view::npos)
                throw UserError("Enter an email address.");
            return std::string(email);
        };
        client.rememberLogin = [this](std::string_view base, std::string_view token) {
            calls.push_back("login " + std::string(base) + " " + std::string(token));
            if (!refuseLogin.empty())
                throw UserError(refuseLogin);
        };
        client.shareFile = [this](const fs::path& file, std::string_view base, std::string_view,
                               const std::optional<std::string>& email) -> std::string {
            calls.push_back("share " + std::string(base));
            uploaded = file;
            uploadedEmail = email;
            copyPresentOnUpload = fs::is_regular_file(file);
            if (uploadFails)
                throw LinkedFailure("The e-mail could not be sent.", "https://share.example.test/v/1");
            return "https://share.example.test/v/1";
        };
        client.failureLink = [](const std::exception& failure) -> std::optional<std::string> {
            // The cast goes by the exception's dynamic type, so the link is found only if the
            // failure arrives unsliced. A plain UserError gives nullopt.
            const auto* linked = dynamic_cast<const LinkedFailure*>(&failure);
            return linked ? std::optional(linked->link) : std::nullopt;
        };
        return client;
    }
};

// Counts renders and writes each one's output as ffmpeg would.
struct Renders {
    int count = 0;
    std::string fail;
    TakeExport::Launcher launcher()
    {
        return [this](const std::string&, const std::vector<std::string>& arguments) -> std::string {
            ++count;
            if (!fail.empty())
                return fail;
            // The last argument is taken as the output path, so the plan's arguments must end with
            // it. The input is not opened, which lets readyPlan name a take without writing one.
            testing::writeText(arguments.back(), "movie");
            return {};
        };
    }
};

// With no refusal set, this plan lets a run reach the render. A second call in the same test names
// the same output, so it can be used to look for the file.
TakeExport::Plan readyPlan()
{
    TakeExport::Plan plan;
    plan.program = "/usr/bin/ffmpeg";
    plan.input = (TestHome::path() / "takes/take.mp4").string();
    plan.output = (TestHome::path() / "takes/take-export.mp4").string();
    plan.cuts = {{0, 3000, "", "", false}};
    return plan;
}

// The share copies live in the temporary folder, here the test's own.
class ShareFlowReview : public ::testing::Test {
protected:
    // Points TMPDIR at a folder in the test home, so that whatever a share leaves behind can be
    // found. This must happen before run makes its copy.
    void SetUp() override
    {
        m_temporary = TestHome::path() / "tmp";
        fs::create_directories(m_temporary);
        const char* previous = std::getenv("TMPDIR");
        // Copied into a string because setenv may invalidate the pointer from getenv. nullopt
        // means unset, which differs from set but empty.
        m_previous = previous ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("TMPDIR", m_temporary.c_str(), 1);
    }
    void TearDown() override
    {
        // A variable that was absent is removed again; an empty string would leave it defined for
        // later tests.
        if (m_previous)
            ::setenv("TMPDIR", m_previous->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    // Looks for entries of either kind, so an emptied copy folder left behind counts too.
    [[nodiscard]] bool copiesLeft() const { return !fs::is_empty(m_temporary); }

    fs::path m_temporary;

private:
    std::optional<std::string> m_previous;
};

TEST_F(ShareFlowReview, ASharedExportUploadsAPrivateCopyAndLeavesTheExportInPlace)
{
    RecordingClient share;
    Renders renders;
    const auto plan = readyPlan();
    // The blank base falls back to the client's default, and the recipient loses its outer spaces
    // before requireEmail sees it.
    const auto outcome = ShareFlow::run(plan, "  ", "desk-token", " ada@example.org ", share.client(),
        FileManager::standard(), renders.launcher(), {});

    // The fields are the export note, the watch link and the error, which is empty on full
    // success.
    EXPECT_EQ(outcome, (ShareFlow::Outcome{"Exported to " + plan.output, "https://share.example.test/v/1", ""}));
    // The order matters: the recipient is checked before the sign-in, and both come before the
    // upload.
    EXPECT_EQ(share.calls, (std::vector<std::string>{"email ada@example.org",
                               "login https://share.example.test desk-token", "share https://share.example.test"}));
    EXPECT_EQ(share.uploadedEmail, std::optional<std::string>("ada@example.org"));
    EXPECT_EQ(share.uploaded.filename(), "take-export.mp4");
    // The copy sits in a folder of its own inside the temporary one, so it can keep the export's
    // file name.
    EXPECT_EQ(share.uploaded.parent_path().parent_path(), m_temporary);
    EXPECT_TRUE(share.uploaded.parent_path().filename().string().starts_with("zephyl-review-share-"));
    EXPECT_TRUE(share.copyPresentOnUpload);
    EXPECT_TRUE(fs::is_regular_file(plan.output));
    EXPECT_FALSE(copiesLeft());

    // The page shows the link under this take only.
    EXPECT_EQ(ShareFlow::completed(3, 3, outcome, std::string(" /t.mp4"), "/t.mp4", "old", "old-link"),
        (ShareFlow::ShareFinish{false, outcome.exportNote, outcome.watchLink}));
}

TEST_F(ShareFlowReview, RefusalsBeforeTheExportLeaveNoFileAndNoRequestAfterThem)
{
    struct Case {
        const char* name;
        TakeExport::Plan plan;
        std::string base;
        std::string email;
        std::string refuseLogin;
        std::string error;
        // Client calls logged before the run stops. The plan and the base are refused with none. A
        // bad recipient logs its own check, and a refused login also gives 1, because an empty
        // recipient skips requireEmail.
        std::size_t calls;
    };
    auto refused = readyPlan();
    refused.refusal = "could not read the video size";
    const std::vector<Case> cases{
        {"refused plan", refused, "", "", "", "could not read the video size", 0},
        {"plain http base", readyPlan(), "http://share.example.test", "", "", "Enter an https:// address.", 0},
        {"bad recipient", readyPlan(), "", "nobody", "", "Enter an email address.", 1},
        {"no desktop token", readyPlan(), "", "", "a desktop token is required", "a desktop token is required", 1},
    };
    for (const auto& item : cases) {
        RecordingClient share;
        share.refuseLogin = item.refuseLogin;
        Renders renders;
        const auto outcome =
            ShareFlow::run(item.plan, item.base, "", item.email, share.client(), FileManager::standard(), renders.launcher(), {});
        EXPECT_EQ(outcome, (ShareFlow::Outcome{item.error, "", item.error})) << item.name;
        EXPECT_EQ(share.calls.size(), item.calls) << item.name;
        EXPECT_EQ(renders.count, 0) << item.name;
        EXPECT_FALSE(fs::exists(readyPlan().output)) << item.name;
        // The sentence shows once, not as a note with the same error under it.
        EXPECT_EQ(ShareFlow::completed(1, 1, outcome, std::string("/t.mp4"), "/t.mp4", "", "")->note, item.error)
            << item.name;
    }
}

// The blocks fail at the render, the copy, the temporary folder and the upload in turn. Once the
// render has succeeded, the export note stays in the outcome and the failure goes into the error
// field.
TEST_F(ShareFlowReview, FailuresAfterTheExportKeepItAndLeaveNoCopy)
{
    const auto plan = readyPlan();
    const auto exported = "Exported to " + plan.output;
    {
        RecordingClient share;
        Renders renders;
        // The launcher returns this before it writes, so there is no export to report and the
        // sentence fills both note and error.
        renders.fail = "Conversion failed!";
        EXPECT_EQ(ShareFlow::run(plan, "", "t", "", share.client(), FileManager::standard(), renders.launcher(), {}),
            (ShareFlow::Outcome{"Conversion failed!", "", "Conversion failed!"}));
        EXPECT_EQ(share.calls.size(), 1u) << "signed in, never uploaded";
    }
    {
        RecordingClient share;
        Renders renders;
        FakeFileManager noCopy;
        // Aims at the copy into the private folder. The launcher writes the export without this
        // file manager, so it is in place by then.
        noCopy.fail(FileOperation::copy, "zephyl-review-share-");
        EXPECT_EQ(ShareFlow::run(plan, "", "t", "", share.client(), noCopy, renders.launcher(), {}),
            (ShareFlow::Outcome{exported, "", "io: could not read the take"}));
        EXPECT_TRUE(share.uploaded.empty());
        EXPECT_TRUE(fs::is_regular_file(plan.output));
        EXPECT_FALSE(copiesLeft());
    }
    {
        // A temporary folder that is not there ends the share with the same sentence.
        RecordingClient share;
        Renders renders;
        const char* kept = std::getenv("TMPDIR");
        const std::string before = kept ? kept : "";
        ::setenv("TMPDIR", (testing::TestHome::path() / "no such folder").c_str(), 1);
        const auto outcome = ShareFlow::run(plan, "", "t", "", share.client(), FileManager::standard(), renders.launcher(), {});
        // Put back right away, because the next block needs the test's own temporary folder again.
        if (kept)
            ::setenv("TMPDIR", before.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        EXPECT_EQ(outcome, (ShareFlow::Outcome{exported, "", "io: could not read the take"}));
        EXPECT_TRUE(share.uploaded.empty());
    }
    {
        RecordingClient share;
        share.uploadFails = true;
        Renders renders;
        const auto outcome = ShareFlow::run(plan, "", "t", "", share.client(), FileManager::standard(), renders.launcher(), {});
        EXPECT_EQ(outcome, (ShareFlow::Outcome{exported, "https://share.example.test/v/1", "The e-mail could not be sent."}));
        EXPECT_FALSE(copiesLeft());
        // Tokens 2 and 2 match and the takes are the same, so the outcome replaces "old" and
        // "old-link". The error goes on a line under the export note, and a finish with an error
        // carries no link.
        EXPECT_EQ(ShareFlow::completed(2, 2, outcome, std::string("/t.mp4"), "/t.mp4", "old", "old-link"),
            (ShareFlow::ShareFinish{false, exported + "\nThe e-mail could not be sent.", ""}));
    }
}

// The arguments of completed are two tokens that must match, the outcome, two take paths to
// compare, and the note and link already shown. Those last two survive when the tokens match but
// the takes differ.
TEST(ShareFlow, BasesLateResultsAndReopenedPagesShowOnlyWhatBelongsToTheTake)
{
    EXPECT_EQ(ShareFlow::base(" \n", "https://default.test"), "https://default.test");
    EXPECT_EQ(ShareFlow::base("  https://mine.test/ ", "https://default.test"), "https://mine.test/");
    RecordingClient share;
    EXPECT_TRUE(ShareFlow::signInReady("", share.client()));
    EXPECT_EQ(ShareFlow::signInHelp(" http://mine.test ", share.client()), "Enter an https:// address.");

    const ShareFlow::Outcome shared{"Exported to /o.mp4", "https://l", ""};
    // Tokens 1 and 2 differ, so the late result gives no finish at all.
    EXPECT_EQ(ShareFlow::completed(1, 2, shared, std::string("/t.mp4"), "/t.mp4", "old", "old-link"), std::nullopt);
    EXPECT_EQ(ShareFlow::completed(2, 2, shared, std::string("/other.mp4"), "/t.mp4", "old", "old-link"),
        (ShareFlow::ShareFinish{false, "old", "old-link"}));
    EXPECT_EQ(ShareFlow::completed(2, 2, shared, std::nullopt, "/t.mp4", "old", "old-link"),
        (ShareFlow::ShareFinish{false, "old", "old-link"}));

    EXPECT_EQ(ShareFlow::appeared(" /t.mp4 ", "/t.mp4", "note", "https://l"),
        (ShareFlow::ShownLink{"/t.mp4", "note", "https://l"}));
    EXPECT_EQ(ShareFlow::appeared("/t.mp4", "/other.mp4", "note", "https://l"), ShareFlow::ShownLink{});
    // Two empty paths are equal, yet they name no take, so nothing is shown.
    EXPECT_EQ(ShareFlow::appeared("", "", "note", "https://l"), ShareFlow::ShownLink{});
}

TEST(ShareFlowLibrary, TakesTheTypedBaseOrTheBuiltInOne)
{
    ::setenv("OSTREL_SHARE_BASE", " https://default.test ", 1);
    EXPECT_EQ(ShareFlow::base("   "), "https://default.test");
    EXPECT_EQ(ShareFlow::base("  https://typed.test "), "https://typed.test");
    // Must run while the variable is still set: the empty base is https only through it.
    EXPECT_TRUE(ShareFlow::signInReady(""));
    ::unsetenv("OSTREL_SHARE_BASE");
    // With the variable cleared there is no default left, so the help asks for a base.
    EXPECT_EQ(ShareFlow::signInHelp(""), "Enter the base URL first.");
    EXPECT_EQ(ShareFlow::help(false), "No take selected");
}

TEST(ShareFlowLibrary, RefusesBeforeAnyRequestWhenThereIsNothingToShare)
{
    FakeShareService service;
    const auto folder = testing::TestHome::path() / "folder.mp4";
    std::filesystem::create_directories(folder);
    // The defaults are a usable token and no recipient, so a case passes only what it wants
    // refused.
    const auto run = [&](std::string path, std::string desktopToken = "desk", std::string email = "") {
        return ShareFlow::run(path, "https://s.test", desktopToken, email, testPaths(), service, FileManager::standard());
    };
    EXPECT_EQ(run("  "), (Outcome {"", "", "No take selected"}));
    EXPECT_EQ(run(folder.string()), (Outcome {"", "", "That take is not on disk."}));
    const auto take = testing::TestHome::path() / "take.mp4";
    testing::writeText(take, "tiny take");
    EXPECT_EQ(run(take.string(), "desk", "you@example.com"),
        (Outcome {"", "", "Enter an email address. Ostrel will not send the share to a placeholder."}));
    // Two spaces count as no token, and this test saves no session that could take its place.
    EXPECT_EQ(run(take.string(), "  "), (Outcome {"", "", "a desktop token is required"}));
    EXPECT_TRUE(service.requests().empty());
}

TEST(ShareFlowLibrary, SharesWithTheSavedSessionWithoutAnExchange)
{
    FakeShareService service;
    signIn("https://s.test", "desk", "tok");
    const auto take = testing::TestHome::path() / "take.mp4";
    testing::writeText(take, "tiny take");
    const auto outcome = ShareFlow::run(take.string(), "https://s.test", "", "", testPaths(), service, FileManager::standard());
    EXPECT_EQ(outcome, (Outcome {"", "https://share.test/v/video-1", ""}));
    // An exchange would have come first, so an upload at the front shows that none was made.
    EXPECT_EQ(calls(service.requests()).front(), "POST /api/upload");
}

// A stale token, another take open and a reopened page are among the review's cases above.
TEST(ShareFlowLibrary, ShowsTheResultOnlyForTheTakeItBelongsTo)
{
    const Outcome failed {"", "", "boom"};
    const Outcome linked {"", "L", ""};
    // The failure clears both the old note "n" and the old link "k".
    EXPECT_EQ(ShareFlow::completed(2, 2, failed, " /t ", "/t", "n", "k"), (ShareFlow::ShareFinish {false, "boom", ""}));
    EXPECT_EQ(ShareFlow::completed(2, 2, linked, "/t", "/t", "n", "k"), (ShareFlow::ShareFinish {false, "", "L"}));

    // Without a link there is nothing to claim, even though the paths match.
    EXPECT_EQ(ShareFlow::claim("/t", "/t", ""), "");
    EXPECT_EQ(ShareFlow::claim(" /t", "/t ", "L"), "/t");
}

} // namespace
} // namespace ostrel
