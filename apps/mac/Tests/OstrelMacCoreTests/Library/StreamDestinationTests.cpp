#include "Library/StreamDestination.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(StreamDestination, RedactsCredentialsFromDestinationURLs)
{
    struct Case {
        const char* label;
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        {"rtmps key dropped", " rtmps://live.example.com:443/app/sk_live_123?x=1#f ", "rtmps://live.example.com:443/app"},
        {"rtmp user info dropped", "rtmp://user:pw@ingest.example/live//key", "rtmp://ingest.example/live"},
        {"rtmp bare host", "rtmp://ingest.example", "rtmp://ingest.example"},
        {"rtmp empty host", "rtmp://user@/live/key", ""},
        {"https query items", "https://h.example/p?authorization=abc&room=5&&Bearer=x", "https://h.example/p?room=5"},
        {"credential names in any case", "https://h.example/w?KEY=1&Token=2&access_token=3&Stream_Key=4&sig=5&view=6",
            "https://h.example/w?view=6"},
        {"percent-encoded name", "https://h.example/w?%6Bey=1&a=2", "https://h.example/w?a=2"},
        {"no item left, no question mark", "https://h.example/w?token=1", "https://h.example/w"},
        {"no path, no slash", "https://h.example", "https://h.example"},
        {"bare slash kept", "https://h.example/", "https://h.example/"},
        {"user info in https", "https://me:secret@h.example/x", "https://h.example/x"},
        {"other scheme", "srt://h.example:9000", ""},
        {"upper-case scheme", "HTTPS://h.example", ""},
        {"no scheme separator", "h.example/live", ""},
        {"only white space", "  \n", ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(redactDestination(item.url), item.expected);
    }
}

} // namespace
} // namespace ostrel
