// A test whose disk must be small, full or read-only runs its other half in a mount namespace of
// its own (as an unprivileged user may make one), on a folder of the test's home that a shell line
// mounts: the disabled test `child` of the running test's suite, in this same program.
#pragma once

#include <chrono>
#include <string>

namespace ostrel::testing {

// The folder the child finds in OSTREL_TEST_SMALL_DISK; `mount` is a shell line with that folder
// as "$0" ("mount -t tmpfs -o size=8m tmpfs \"$0\""). The child's failures are this test's.
void runOnOwnMount(const std::string& mount, const std::string& child, std::chrono::seconds limit);

} // namespace ostrel::testing
