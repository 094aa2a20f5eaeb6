// The small rules of the record page's inspector tabs: which controls of the layout rows a busy
// studio disables, which applications the keep-out menu marks and what choosing one does, the
// prompter tab's texts and button states. Pure; any thread.
#pragma once

#include "Library/PrompterScript.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::RecordTabRules {

// What the layout rows leave usable. Busy: the compositor records or publishes; capturing: it
// records or the capture phase is recording (which lasts through the save of a stopped take).
struct Enablement {
    bool look = true;   // fit, aspect, crop, resolution, frame rate, quality, outline, shape, size
    bool format = true; // the recording format and the cursor
    bool swap = true;   // the bubble corner swap
    bool operator==(const Enablement&) const = default;
};
[[nodiscard]] Enablement enablement(bool recording, bool publishing, bool captureRecording);

// An application counts as hidden when an entry equals its name ignoring letter case.
[[nodiscard]] bool isHidden(const std::vector<std::string>& hidden, std::string_view app);
// Un-hides every entry matching the name, else appends the name as listed.
[[nodiscard]] std::vector<std::string> toggled(const std::vector<std::string>& hidden, std::string_view app);
// "None", or the hidden names joined with ", " in their order.
[[nodiscard]] std::string hiddenValue(const std::vector<std::string>& hidden);

struct PrompterButtons {
    std::string openTitle;
    bool openEnabled = true;
    std::string pauseTitle;
    bool pauseEnabled = false;
    bool operator==(const PrompterButtons&) const = default;
};
// The open button is usable only while the window is closed, the pause button only while open;
// the pause title follows the stored flag either way.
[[nodiscard]] PrompterButtons prompterButtons(bool windowOpen, bool paused);
// "140 wpm", "48 pt", "On" or "Off".
[[nodiscard]] std::string speedText(const PrompterScript& script);
[[nodiscard]] std::string textSizeText(const PrompterScript& script);
[[nodiscard]] std::string mirroredText(const PrompterScript& script);
// The script's first 14 lines, or none for an empty script (the tab shows its hint instead).
[[nodiscard]] std::string scriptPreview(const PrompterScript& script);
inline constexpr std::string_view emptyScriptHint = "No script on this project yet. Open the prompter to write one.";

} // namespace ostrel::RecordTabRules
