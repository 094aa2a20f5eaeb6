// One mark on a chat message shown as a chip: paid (with its amount), question, mention, report,
// moderator or common question. A plain value; any thread.
#pragma once

#include <string>

namespace ostrel {

struct ChatFlag {
    enum class Kind { paid, question, mention, report, moderator, commonQuestion };

    Kind kind = Kind::question;
    std::string amount; // paid only

    [[nodiscard]] static ChatFlag paid(std::string amount) { return {Kind::paid, std::move(amount)}; }
    [[nodiscard]] static ChatFlag of(Kind kind) { return {kind, {}}; }

    [[nodiscard]] std::string label() const;
    bool operator==(const ChatFlag&) const = default;
};

} // namespace ostrel
