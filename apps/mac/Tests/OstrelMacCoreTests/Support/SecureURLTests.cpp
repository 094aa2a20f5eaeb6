/*
 * Runs tables of addresses and names through the URL rule and the loose text comparison, both of
 * which ignore letter case.
 */
#include "Support/SecureURL.hpp"
#include "Support/TextMatch.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SecureURL, AllowsHTTPSAnywhereAndPlainHTTPOnlyOnThisMachine)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://share.example.com", true},
        {"HTTPS://Share.Example.com/base", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.4.5.6", true},
        {"http://LOCALHOST:3000/x", true},
        {"http://[::1]:9000", true},
        {"http://example.test", false},
        {"http://128.0.0.1", false},
        {"http://localhost.example.com", false},
        {"http://[::2]", false},
        {"ftp://127.0.0.1", false},
        {"file:///tmp/x", false},
        {"https://", false},
        {" https://share.example.com", false},
        {"not a url", false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.url);
        EXPECT_EQ(SecureURL::allows(entry.url), entry.allowed);
    }
}

TEST(Text, FoldsCaseAndDiacriticsForMatching)
{
    EXPECT_TRUE(equalIgnoringCaseAndMarks("Renée", "RENEE"));
    EXPECT_TRUE(equalIgnoringCaseAndMarks("ALICE@Example.org", "alice@example.org"));
    EXPECT_FALSE(equalIgnoringCaseAndMarks("alice", "alicia"));
}

} // namespace
} // namespace ostrel
