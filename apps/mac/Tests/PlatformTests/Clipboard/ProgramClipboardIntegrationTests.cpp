/*
 * Copies a file path, two texts and some JPEG bytes through ProgramClipboard to an X server, then
 * runs xclip as a separate program to paste them back. Each paste names its target, so a match
 * shows both the content and the type it was offered under. Both tests stop early unless DISPLAY
 * is set and xclip is executable.
 */
#include "Platform/Clipboard/ProgramClipboard.hpp"
#include "Support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

namespace ostrel {
namespace {

TEST(ProgramClipboardIntegration, PutsTheFileOnTheXClipboard)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "needs the X server of scripts/test";
    ASSERT_EQ(::access("/usr/bin/xclip", X_OK), 0) << "needs xclip (scripts/setup installs it)";
    EXPECT_EQ(ProgramClipboard().copyFile("/media/take one.mp4"), std::nullopt);

    ProcessOptions paste;
    paste.program = "/usr/bin/xclip";
    paste.arguments = {"-selection", "clipboard", "-target", "text/uri-list", "-out"};
    const auto result = runProcess(paste, std::chrono::seconds(5));
    EXPECT_EQ(result.exit.status, 0) << result.error;
    // The space comes back as %20, and the line ends in CRLF, as text/uri-list requires.
    EXPECT_EQ(result.output, "file:///media/take%20one.mp4\r\n");
}

TEST(ProgramClipboardIntegration, PutsTextAndPictureBytesOnTheXClipboardUnderTheirTypes)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "needs the X server of scripts/test";
    ASSERT_EQ(::access("/usr/bin/xclip", X_OK), 0) << "needs xclip (scripts/setup installs it)";
    // Bytes a text pipe would mangle: a zero byte, a high byte and no closing line break.
    const std::string jpeg("\xFF\xD8\xFF\xE0\0JFIF\0\xFF\xD9", 12);
    struct Case {
        std::function<std::optional<std::string>(ProgramClipboard&)> copy;
        const char* target;
        std::string expected;
    };
    // The JPEG case captures the local string by reference, which holds because the cases run
    // before it leaves scope.
    const Case cases[] = {
        {[](ProgramClipboard& clipboard) { return clipboard.copyText("/home/me/.ostrel/preview-snapshot.jpg"); },
            "UTF8_STRING", "/home/me/.ostrel/preview-snapshot.jpg"},
        {[](ProgramClipboard& clipboard) { return clipboard.copyText("Caf\u00E9 \u00B7 take"); }, "UTF8_STRING",
            "Caf\u00E9 \u00B7 take"},
        {[&jpeg](ProgramClipboard& clipboard) { return clipboard.copyJPEG(jpeg); }, "image/jpeg", jpeg},
    };
    for (const Case& item : cases) {
        ProgramClipboard clipboard;
        EXPECT_EQ(item.copy(clipboard), std::nullopt);
        ProcessOptions paste;
        paste.program = "/usr/bin/xclip";
        paste.arguments = {"-selection", "clipboard", "-target", item.target, "-out"};
        const auto result = runProcess(paste, std::chrono::seconds(5));
        EXPECT_EQ(result.exit.status, 0) << result.error;
        // Both sides are std::string, so the comparison covers the length and goes on past the
        // zero byte of the JPEG case.
        EXPECT_EQ(result.output, item.expected) << item.target;
    }
}

} // namespace
} // namespace ostrel
