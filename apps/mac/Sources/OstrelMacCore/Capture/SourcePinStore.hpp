// Pinned displays and windows, most recently pinned first, in <home>/.ostrel/source-pins.json
// ({"pins": ["window:8812", "display:1"]}), and the pinned-first order of any source list. Unlike
// the other stores, a pins file that cannot be decoded counts as no pins and the next change
// replaces it. Main thread (board and project pages); no state, no lock.
#pragma once

#include "Support/UserError.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel {

class FileManager;

class SourcePinError : public UserError {
public:
    using UserError::UserError;
};

struct PinBook {
    std::vector<std::string> pins;
    bool operator==(const PinBook&) const = default;
};

namespace SourcePinStore {

inline constexpr std::int64_t unpinnedRank = std::numeric_limits<std::int64_t>::max();

[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home);
[[nodiscard]] std::vector<std::string> load(const std::filesystem::path& home, const FileManager& fileManager);
// "window:<id>" or "display:<id>"; a kind naming a window wins over one naming a display.
[[nodiscard]] std::variant<std::string, SourcePinError> key(std::string_view kind, std::uint32_t id);
[[nodiscard]] bool isPinned(const std::vector<std::string>& pins, std::string_view kind, std::uint32_t id);
[[nodiscard]] std::int64_t rank(const std::vector<std::string>& pins, std::string_view kind, std::uint32_t id);
// The value of `on` once stored.
[[nodiscard]] std::variant<bool, SourcePinError> set(bool on, std::string_view kind, std::uint32_t id,
    const std::filesystem::path& home, FileManager& fileManager);

// Pinned items first in pin order, the rest in their order; items of different kinds keep
// their positions of that kind.
template<typename Item>
[[nodiscard]] std::vector<Item> reorderPinnedFirst(std::vector<Item> items, const std::vector<std::string>& pins,
    const std::function<std::string(const Item&)>& kindOf, const std::function<std::uint32_t(const Item&)>& idOf)
{
    std::vector<std::string> kinds;
    std::map<std::string, std::vector<std::size_t>> positions;
    for (std::size_t index = 0; index < items.size(); ++index) {
        std::string kind = kindOf(items[index]);
        if (positions.find(kind) == positions.end())
            kinds.push_back(kind);
        positions[kind].push_back(index);
    }
    for (const std::string& kind : kinds) {
        const std::vector<std::size_t>& places = positions[kind];
        std::vector<std::pair<std::int64_t, Item>> ranked;
        for (std::size_t place : places)
            ranked.emplace_back(rank(pins, kind, idOf(items[place])), items[place]);
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t index = 0; index < places.size(); ++index)
            items[places[index]] = std::move(ranked[index].second);
    }
    return items;
}

template<typename Item>
[[nodiscard]] std::vector<Item> ordered(std::vector<Item> items, const std::vector<std::string>& pins,
    const std::string& kind, const std::function<std::uint32_t(const Item&)>& idOf)
{
    return reorderPinnedFirst<Item>(std::move(items), pins, [&](const Item&) { return kind; }, idOf);
}

} // namespace SourcePinStore
} // namespace ostrel
