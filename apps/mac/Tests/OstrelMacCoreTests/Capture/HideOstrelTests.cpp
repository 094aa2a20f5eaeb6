/*
 * Checks the rules that decide what a display capture leaves out: apps hidden by name, the
 * studio's own processes and windows, and private windows. A plan names either processes or
 * windows, and the other helpers turn it into exclusions, exceptions or a fallback list. The calls
 * work on plain values, with 42 as the studio's own process throughout.
 */
#include "Capture/HideOstrel.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Plan = HideOstrelPlan;

TEST(HiddenApps, MatchesTrimmedNamesIgnoringCaseButNeverABlankName)
{
    const std::vector<RunningApp> running {{10, " Slack "}, {11, "Mail"}, {12, ""}, {13, "slack"}};
    // The blank entry must not match process 12, whose name is empty too; otherwise one stray
    // blank would hide every unnamed app.
    EXPECT_EQ(HiddenApps::processIDs({"  SLACK", " "}, running), (std::set<std::int32_t> {10, 13}));
    EXPECT_EQ(HiddenApps::processIDs({}, running), (std::set<std::int32_t> {}));
}

TEST(HideOstrel, PlanHidesApplicationsOrSwitchesToWindowsForAnUnattributedOwnWindow)
{
    EXPECT_EQ(HideOstrel::plan(false, 42, {}, {}, {500}), (Plan {Plan::Kind::applications, {500}, {}}));

    // Process 77 is recognised by its identifier, since its name alone does not mention the
    // studio.
    const std::vector<HideCandidate> apps {{42, "OstrelMac", "/opt/ostrel/OstrelMac"}, {77, "helper", "com.ostrel.helper"}};
    EXPECT_EQ(HideOstrel::plan(true, 42, apps, {}, {500}), (Plan {Plan::Kind::applications, {42, 77, 500}, {}}));

    // Window 1 carries the studio's title but belongs to process 900, so hiding applications would
    // miss it. The plan lists windows instead: 1 by title, 2 by process and 3 because 500 is
    // hidden; 4 stays visible.
    const std::vector<HideWindow> windows {
        {1, 900, "Viewer", "/usr/bin/viewer", " Ostrel "},
        {2, 42, "", "", "Studio"},
        {3, 500, "Slack", "", "chat"},
        {4, 600, "Mail", "", "inbox"},
    };
    EXPECT_EQ(HideOstrel::plan(true, 42, apps, windows, {500}), (Plan {Plan::Kind::windows, {}, {1, 2, 3}}));
}

TEST(HideOstrel, ApplicationExclusionExceptsOrdinaryOwnWindowsWhenOnlyOverlaysLeave)
{
    const std::vector<HideWindow> windows {{7, 42, "OstrelMac", "", "overlay"}, {8, 42, "OstrelMac", "", "Studio"}};
    const Plan plan {Plan::Kind::applications, {500}, {}};
    // Overlay 7 has to go though the plan keeps the studio visible, so process 42 is excluded
    // whole and its ordinary window 8 is excepted. If the plan already hides 42, there is no
    // exception.
    EXPECT_EQ(HideOstrel::applicationExclusion(plan, 42, windows, {7}),
        (HideOstrel::ApplicationExclusion {{42, 500}, {8}}));
    EXPECT_EQ(HideOstrel::applicationExclusion(plan, 42, windows, {}), (HideOstrel::ApplicationExclusion {{500}, {}}));
    EXPECT_EQ(HideOstrel::applicationExclusion(Plan {Plan::Kind::applications, {42}, {}}, 42, windows, {7}),
        (HideOstrel::ApplicationExclusion {{42}, {}}));
    EXPECT_EQ(HideOstrel::applicationExclusion(Plan {Plan::Kind::windows, {}, {1}}, 42, windows, {7}), std::nullopt);
}

TEST(HideOstrel, WindowIdsOfPlansAndFallbacks)
{
    // Of the two sets only the ids in both count: 7 joins the plan's window 1, while 8 and 9 drop
    // out.
    EXPECT_EQ(HideOstrel::excludedWindowIDs(Plan {Plan::Kind::windows, {}, {1}}, {7, 9}, {7, 8}),
        (std::set<std::uint32_t> {1, 7}));
    EXPECT_EQ(HideOstrel::excludedWindowIDs(Plan {Plan::Kind::applications, {1}, {}}, {7}, {7}), std::nullopt);
    // Window 1 follows from its process 500; window 3 has no matching owner and is there because
    // it is passed in directly.
    const std::vector<HideWindow> windows {{1, 500}, {2, 600}, {3, -1}};
    EXPECT_EQ(HideOstrel::fallbackWindowIDs({500}, windows, {3}), (std::set<std::uint32_t> {1, 3}));
}

TEST(HideOstrel, ExceptionsGoStaleOnlyForANewOrdinaryOwnWindow)
{
    const std::vector<WindowOwner> ownNow {{8, "OstrelMac"}, {7, "OstrelMac"}};
    EXPECT_FALSE(HideOstrel::exceptionsAreStale(true, {8, 9}, ownNow, {7}));
    // Window 10 is the new one: its owner matches whatever the case, and it is not in the known
    // set. Mail's window 11 does not matter, nor does 9 having gone.
    const std::vector<WindowOwner> withNew {{8, "OstrelMac"}, {10, "ostrel studio"}, {11, "Mail"}};
    EXPECT_TRUE(HideOstrel::exceptionsAreStale(true, {8, 9}, withNew, {}));
    EXPECT_FALSE(HideOstrel::exceptionsAreStale(false, {8, 9}, withNew, {}));
}

TEST(HideOstrel, DisplayPlanKeepsPrivateApplicationsOutWhilePrivateWindowsAreHidden)
{
    const std::vector<HideWindow> windows {{1, 300, "KeePassXC", "", "Passwords.kdbx"}, {2, 301, "bitwarden", "", "Vault"},
        {3, 500, "Slack", "", "chat"}, {4, 600, "Mail", "", "inbox"}};
    const std::vector<RunningApp> running {{300, "KeePassXC"}, {301, "bitwarden"}, {500, "Slack"}, {600, "Mail"}};
    CaptureChoice choice {CaptureChoice::Picture::automatic(), {"slack"}, false, false, true};
    // Hiding private windows takes out their whole processes, 300 and 301, beside the 500 matched
    // by name.
    EXPECT_EQ(HideOstrel::displayPlan(choice, 42, {}, windows, running),
        (Plan {Plan::Kind::applications, {300, 301, 500}, {}}));
    choice.hidesPrivateWindows = false;
    EXPECT_EQ(HideOstrel::displayPlan(choice, 42, {}, windows, running), (Plan {Plan::Kind::applications, {500}, {}}));
}

} // namespace
} // namespace ostrel
