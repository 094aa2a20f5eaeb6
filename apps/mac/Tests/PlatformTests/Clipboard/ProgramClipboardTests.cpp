/*
 * Checks URI encoding and the failure sentences without a real clipboard program. The clipboard is
 * given its own environment, so PATH decides which xclip it can find, here none or a shell script
 * written by the test.
 */
#include "Platform/Clipboard/ProgramClipboard.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ostrel {
namespace {

TEST(ProgramClipboard, FileURIsEncodeEverythingButPlainCharacters)
{
    // É is two bytes in UTF-8, so it becomes %C3%89, while the slashes stay as they are.
    EXPECT_EQ(ProgramClipboard::fileURI("/a/b c/Été#1.mp4"), "file:///a/b%20c/%C3%89t%C3%A9%231.mp4");
}

TEST(ProgramClipboard, SaysWhenNoClipboardProgramIsThere)
{
    ProgramClipboard clipboard({{"PATH", (testing::TestHome::path() / "empty").string()}, {"DISPLAY", ":0"}});
    EXPECT_EQ(clipboard.copyFile("/a.mp4"), "no clipboard program is installed (xclip or wl-copy)");
}

// A stand-in xclip that fails as the real one does, with or without a message, and once while a
// server it left behind still holds its standard error.
TEST(ProgramClipboard, GivesTheClipboardProgramsOwnReasonWhenItFails)
{
    struct Case {
        const char* label;
        const char* body;
        std::optional<std::string> expected;
    };
    // An empty string means failure without a message, and nullopt means success, so the two must
    // stay apart.
    const Case cases[] = {
        {"message", "echo '  Error: target UTF8_STRING not available  ' >&2\nexit 1", "Error: target UTF8_STRING not available"},
        {"silent", "exit 1", std::string()},
        {"server left behind", "sleep 5 &\necho 'Error: cannot hold the selection' >&2\nexit 2",
            "Error: cannot hold the selection"},
        {"success with a server", "sleep 5 &\nexit 0", std::nullopt},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.label);
        const auto folder = testing::TestHome::path() / item.label;
        testing::writeText(folder / "xclip", std::string("#!/bin/sh\ncat >/dev/null\n") + item.body + "\n");
        ::chmod((folder / "xclip").c_str(), 0755);
        // The script's folder comes first so that it wins over an installed xclip; the system
        // folders let it find cat and sleep.
        ProgramClipboard clipboard({{"PATH", folder.string() + ":/usr/bin:/bin"}, {"DISPLAY", ":0"}});
        EXPECT_EQ(clipboard.copyText("https://example.com/v/1"), item.expected);
    }
}

} // namespace
} // namespace ostrel
