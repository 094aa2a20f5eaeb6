// The main of every test executable. Each test runs in a fresh temporary home: OSTREL_HOME, HOME,
// XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR all point below it, so no test can touch the
// real data folder or settings, and nothing leaks from one test into the next.
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

class FreshHome final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { ostrel::testing::TestHome::begin(); }
    void OnTestEnd(const testing::TestInfo&) override { ostrel::testing::TestHome::end(); }
};

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    ::setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);
    return RUN_ALL_TESTS();
}
