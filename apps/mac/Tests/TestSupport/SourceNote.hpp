// A project session's note on its per-source files, split for a test: the files whose encoder fell
// behind the session ("<label>: queued. Other sources continue." or "backpressure"), which only a
// starved machine causes, and the rest of the note, which names real faults.
#pragma once

#include <string>
#include <vector>

namespace ostrel::testing {

struct SourceNote {
    std::vector<std::string> behind; // "Camera: queued", one a file
    std::string rest; // the note without those sentences, trimmed
};

[[nodiscard]] SourceNote splitSourceNote(const std::string& note);

} // namespace ostrel::testing
