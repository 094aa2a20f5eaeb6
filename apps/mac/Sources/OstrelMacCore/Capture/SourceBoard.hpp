// The source board of a studio window: what can be shown and heard, and the presenter's choice.
// Every store receives its home folder from defaultHome().
#pragma once

#include <filesystem>

namespace ostrel {

class SourceBoard {
public:
    // OSTREL_HOME when it is set and not empty (not trimmed), else the user's home folder ($HOME,
    // or the password database's entry when HOME is unset). Never fails.
    [[nodiscard]] static std::filesystem::path defaultHome();
};

} // namespace ostrel
