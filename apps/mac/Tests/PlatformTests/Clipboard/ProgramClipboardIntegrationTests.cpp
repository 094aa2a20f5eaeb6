#include "Platform/Clipboard/ProgramClipboard.hpp"
#include "Support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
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
    EXPECT_EQ(result.output, "file:///media/take%20one.mp4\r\n");
}

} // namespace
} // namespace ostrel
