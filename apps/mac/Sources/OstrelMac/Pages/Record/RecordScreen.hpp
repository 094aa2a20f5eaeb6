// The names the record pages title and caption with: what is being captured, the record button's
// caption with the key that starts a recording, and the active look. Computed afresh on every call;
// lookName reads the studio catalog from disk, so pages call it when they rebuild, never on a
// frame. Main thread (the models are the window's).
#pragma once

#include "App/MenuKeys.hpp"

#include <string>
#include <string_view>

namespace ostrel {

class SourceBoard;
class WindowRegistry;

namespace RecordScreen {

// The picked window's label ("Window" once it has closed), else the captured display's title.
[[nodiscard]] std::string name(const SourceBoard& sources, const WindowRegistry& windows);
// "<text> · <record key>", or the text alone when the record binding does not parse.
[[nodiscard]] std::string caption(std::string_view text, const ShortcutBindings& bindings);
// The active preset's name; empty when none is active, it is not listed or the catalog is unreadable.
[[nodiscard]] std::string lookName(const SourceBoard& sources);

} // namespace RecordScreen
} // namespace ostrel
