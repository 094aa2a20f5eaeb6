// The processes a test started, as /proc shows them: for finding a child program (an encoder, a
// forwarder) to kill or count.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace ostrel::testing {

// The running (not zombie) children of `parent` whose command line holds `needle`.
[[nodiscard]] std::vector<pid_t> childrenWith(pid_t parent, const std::string& needle);

} // namespace ostrel::testing
