// The pointer devices of the kernel's input layer: the event nodes whose device reports a left or a
// right button, and whether this user may read each. The buttons are read from sysfs, which anyone
// may read, so an unreadable mouse is still known to be one (and which group may read it). Safe from
// any thread; nothing throws: a folder that cannot be read lists nothing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel {

struct PointerNode {
    std::filesystem::path node; // <devices>/input/eventN
    bool readable = false; // this process may open it for reading
    std::string group; // the group that owns the node: its name, else its number
    bool operator==(const PointerNode&) const = default;
};

namespace EvdevPointers {

// The pointers among `devices`/input/event*, in the order of their names, their buttons read from
// `sys`/class/input/eventN/device/capabilities/key. A node without that file is left out.
[[nodiscard]] std::vector<PointerNode> list(const std::filesystem::path& devices, const std::filesystem::path& sys);

// Whether a capabilities "key" bitmap (hexadecimal words of `wordBits` bits, the most significant
// first, as sysfs writes them) holds BTN_LEFT or BTN_RIGHT.
[[nodiscard]] bool reportsButtons(const std::string& bitmap, unsigned wordBits = sizeof(long) * 8);

} // namespace EvdevPointers
} // namespace ostrel
