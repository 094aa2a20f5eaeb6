// A project session's note on its per-source files, split for a test: the files whose encoder fell
// behind the session ("<label>: queued. Other sources continue." or "backpressure") and those that
// held a picture over slots their encoder could not take ("<label>: its encoder fell behind, so its
// file holds a picture longer in places (0.9 s in all)."), which only a starved machine causes, and
// the rest of the note, which names real faults.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ostrel::testing {

struct SourceNote {
    std::vector<std::string> behind; // "Camera: queued", one a file
    std::map<std::string, double> held; // label to the seconds its file held a picture
    std::string rest; // the note without those sentences, trimmed
};

[[nodiscard]] SourceNote splitSourceNote(const std::string& note);

} // namespace ostrel::testing
