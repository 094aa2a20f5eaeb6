/*
 * Checks the library's share action against a fake service: how the base URL is chosen, which
 * input is turned down before a request goes out, and whether a finished share still belongs to
 * the take on screen. An Outcome carries a link and a message, and in these cases one of the two
 * is empty.
 */
#include "Share/LibraryShare.hpp"

#include "Share/FakeShareService.hpp"

#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel {
namespace {

using testing::calls;
using testing::signIn;
using testing::testPaths;
using Outcome = LibraryShare::Outcome;

TEST(LibraryShare, TakesTheTypedBaseOrTheBuiltInOne)
{
    ::setenv("OSTREL_SHARE_BASE", " https://default.test ", 1);
    // A blank entry falls back to the environment variable, and both sources are trimmed.
    EXPECT_EQ(LibraryShare::base("   "), "https://default.test");
    EXPECT_EQ(LibraryShare::base("  https://typed.test "), "https://typed.test");
    // This needs the variable still set; once it is unset, the same empty input yields the prompt
    // for a URL.
    EXPECT_TRUE(LibraryShare::signInReady(""));
    ::unsetenv("OSTREL_SHARE_BASE");
    EXPECT_EQ(LibraryShare::signInHelp(""), "Enter the base URL first.");
    EXPECT_EQ(LibraryShare::help(false), "No take selected");
}

TEST(LibraryShare, RefusesBeforeAnyRequestWhenThereIsNothingToShare)
{
    FakeShareService service;
    const auto folder = testing::TestHome::path() / "folder.mp4";
    // A directory with a movie's name exists on disk but is still refused as a take.
    std::filesystem::create_directories(folder);
    const auto run = [&](std::string path, std::string desktopToken = "desk", std::string email = "") {
        return LibraryShare::run(path, "https://s.test", desktopToken, email, testPaths(), service, FileManager::standard());
    };
    EXPECT_EQ(run("  "), (Outcome {"", "No take selected"}));
    EXPECT_EQ(run(folder.string()), (Outcome {"", "That take is not on disk."}));
    const auto take = testing::TestHome::path() / "take.mp4";
    testing::writeText(take, "tiny take");
    EXPECT_EQ(run(take.string(), "desk", "you@example.com"),
        (Outcome {"", "Enter an email address. Ostrel will not send the share to a placeholder."}));
    EXPECT_EQ(run(take.string(), "  "), (Outcome {"", "a desktop token is required"}));
    EXPECT_TRUE(service.requests().empty());
}

TEST(LibraryShare, SharesWithTheSavedSessionWithoutAnExchange)
{
    FakeShareService service;
    signIn("https://s.test", "desk", "tok");
    const auto take = testing::TestHome::path() / "take.mp4";
    testing::writeText(take, "tiny take");
    // The desktop token is empty, which the test above shows being refused; here the saved session
    // takes its place.
    const auto outcome = LibraryShare::run(take.string(), "https://s.test", "", "", testPaths(), service, FileManager::standard());
    EXPECT_EQ(outcome, (Outcome {"https://share.test/v/video-1", ""}));
    EXPECT_EQ(calls(service.requests()).front(), "POST /api/upload");
}

TEST(LibraryShare, ShowsTheResultOnlyForTheTakeItBelongsTo)
{
    const Outcome failed {"", "boom"};
    const Outcome linked {"L", ""};
    // The two leading numbers differ, so the result is out of date and nothing is reported.
    EXPECT_EQ(LibraryShare::completed(1, 2, linked, "/t", "/t", "n", "k"), std::nullopt);
    EXPECT_EQ(LibraryShare::completed(2, 2, failed, " /t ", "/t", "n", "k"), (LibraryShare::ShareFinish {false, "boom", ""}));
    EXPECT_EQ(LibraryShare::completed(2, 2, linked, "/t", "/t", "n", "k"), (LibraryShare::ShareFinish {false, "", "L"}));
    // The result belongs to another take, so the message and link passed in come back unchanged
    // and "L" is dropped.
    EXPECT_EQ(LibraryShare::completed(2, 2, linked, "/other", "/t", "n", "k"), (LibraryShare::ShareFinish {false, "n", "k"}));

    EXPECT_EQ(LibraryShare::appeared(" /t ", "/t", "n", "L"), (LibraryShare::ShownLink {"/t", "n", "L"}));
    EXPECT_EQ(LibraryShare::appeared("/t", "/u", "n", "L"), LibraryShare::ShownLink {});
    EXPECT_EQ(LibraryShare::claim("/t", "/t", ""), "");
    EXPECT_EQ(LibraryShare::claim(" /t", "/t ", "L"), "/t");
}

} // namespace
} // namespace ostrel
