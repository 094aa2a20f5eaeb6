#include "Platform/Clipboard/ProgramClipboard.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ProgramClipboard, FileURIsEncodeEverythingButPlainCharacters)
{
    EXPECT_EQ(ProgramClipboard::fileURI("/a/b c/Été#1.mp4"), "file:///a/b%20c/%C3%89t%C3%A9%231.mp4");
}

TEST(ProgramClipboard, SaysWhenNoClipboardProgramIsThere)
{
    ProgramClipboard clipboard({{"PATH", (testing::TestHome::path() / "empty").string()}, {"DISPLAY", ":0"}});
    EXPECT_EQ(clipboard.copyFile("/a.mp4"), "no clipboard program is installed (xclip or wl-copy)");
}

} // namespace
} // namespace ostrel
