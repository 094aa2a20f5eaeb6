// A desktop busy with another program's dialog (the stand-in portal on a bus of its own, serving
// nothing until the dialog is done) replies to no call of the studio's within the call time-out
// (1 s here): the stream asks once more, then waits with the sentence that the desktop does not
// answer and goes on asking, the stored choice keeping its restore token; it stops only when
// asked to. Once the dialog is done, the desktop's chooser is asked again.
#include "Platform/ScreenCapture/PortalScreenCapture.hpp"
#include "Platform/ScreenCapture/ScreenCastChoices.hpp"

#include "Platform/UserDefaults/FakeUserDefaults.hpp"
#include "PortalScreenCastStandIn.hpp"
#include "Wait.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <mutex>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using StandIn = fakes::PortalScreenCastStandIn;

class Ends final : public ScreenStreamOutput {
public:
    void streamDidOutputScreen(const ScreenFrame&) noexcept override {}
    void streamDidOutputAudio(const AudioSampleBuffer&) noexcept override {}
    void streamDidStop(const std::string& message) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_messages.push_back(message);
    }
    void streamDidLoseAudio(const std::string&) noexcept override {}
    void streamIsWaiting(const std::string& message) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_waits.push_back(message);
    }

    std::vector<std::string> messages()
    {
        const std::lock_guard lock(m_mutex);
        return m_messages;
    }
    std::vector<std::string> waits()
    {
        const std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_waits;
};

// Another client of the desktop's, whose request it closes while the desktop's dialog is open.
class BusyingClient {
public:
    explicit BusyingClient(const std::string& address)
        : m_connection(g_dbus_connection_new_for_address_sync(address.c_str(),
              static_cast<GDBusConnectionFlags>(
                  G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
              nullptr, nullptr, nullptr))
    {
    }
    ~BusyingClient()
    {
        if (m_connection) {
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
        }
    }
    BusyingClient(const BusyingClient&) = delete;
    BusyingClient& operator=(const BusyingClient&) = delete;

    // True once its CreateSession was answered and the Close of that request sent.
    bool closeARequest()
    {
        if (!m_connection)
            return false;
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string("busy"));
        g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string("busy"));
        GVariant* reply = g_dbus_connection_call_sync(m_connection, "org.freedesktop.portal.Desktop",
            "/org/freedesktop/portal/desktop", "org.freedesktop.portal.ScreenCast", "CreateSession",
            g_variant_new("(a{sv})", &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        if (!reply)
            return false;
        const gchar* request = nullptr;
        g_variant_get(reply, "(&o)", &request);
        g_dbus_connection_call(m_connection, "org.freedesktop.portal.Desktop", request, "org.freedesktop.portal.Request",
            "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
        g_variant_unref(reply);
        return true;
    }

private:
    GDBusConnection* m_connection;
};

TEST(PortalScreenCaptureUnansweredTest, ADesktopThatDoesNotAnswerIsSaidSoAskedAgainAndTheChoiceKeepsItsToken)
{
    // The dialog is done 8 s after the other client's Close: longer than both of the stream's tries.
    StandIn portal(StandIn::Dialog::leftOpen, 8s);
    BusyingClient other(portal.busAddress());
    ASSERT_TRUE(other.closeARequest());
    ASSERT_TRUE(testing::until([&] { return portal.closedRequests().size() == 1; }, 10s));

    const nlohmann::json stored {{"display:1234",
        {{"token", "6d1e0a52-4b1c-4a8e-9f3e-2c5b7d9a1e40"}, {"name", "Display 1920 × 1080"}, {"x", 0}, {"y", 0},
            {"width", 1920}, {"height", 1080}, {"used", 1}}}};
    FakeUserDefaults settings;
    settings.setValue(ScreenCastChoices::settingsKey, stored);
    PortalScreenCapture capture(settings, portal.busAddress(), 1s);
    ScreenCaptureConfiguration configuration;
    configuration.width = 1920;
    configuration.height = 1080;
    auto ends = std::make_shared<Ends>();
    const auto stream = capture.makeStream(ScreenContentFilter::display(1234), configuration, ends);
    stream->startCapture();

    ASSERT_TRUE(testing::until([&] { return ends->waits().size() == 2; }, 20s)) << ::testing::PrintToString(ends->waits());
    EXPECT_EQ(ends->waits(), (std::vector<std::string> {"Waiting for the desktop…", "The desktop does not answer."}));
    EXPECT_TRUE(ends->messages().empty()) << ::testing::PrintToString(ends->messages());
    EXPECT_EQ(settings.value(ScreenCastChoices::settingsKey), std::optional<nlohmann::json>(stored))
        << "no answer refuses nothing of the token";
    // Once the other dialog is done the desktop answers, and the stream asks it again.
    EXPECT_TRUE(testing::until([&] { return portal.offeredTokens().size() >= 1; }, 20s)) << "asked again";
    stream->stopCapture();
    EXPECT_TRUE(ends->messages().empty()) << ::testing::PrintToString(ends->messages());
}

} // namespace
} // namespace ostrel
