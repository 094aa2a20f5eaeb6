// The texts of the library page that come from the catalog alone: the storage folder and the
// free-space line, the browse header, a take's one-line name and card details, the lines of a
// session's tracks, trash rows and the empty state. Pure; nothing throws. Any thread.
#pragma once

#include "Library/LibraryView.hpp"
#include "Support/TimeZone.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::LibraryPageTexts {

// "Not set" for no folder; the home folder as "~" (HomeDisplay), anything else unchanged.
[[nodiscard]] std::string storageFolder(std::string_view folder, std::string_view home);

struct StorageReading {
    std::string line; // "123 GB free" (decimal gigabytes, no decimals)
    double used = 0;  // 0…1
    bool operator==(const StorageReading&) const = default;
};

// None when the total is below one byte, so a failed reading keeps the previous one.
[[nodiscard]] std::optional<StorageReading> storage(std::uintmax_t available, std::uintmax_t total);

// "1 take" or "<n> takes", then " · " and the total text when there is one, then " · " (the
// storage folder follows in its own colour).
[[nodiscard]] std::string headerSubtitle(std::size_t count, std::string_view totalText);

// "project <name>" for a named project entry; a take's title as its card shows it; else the
// kind, a space and the path.
[[nodiscard]] std::string trashLine(const LibraryTrash& item, const TimeZone& timeZone);

// Up to three parts joined by " · ": the take's category (its id when unnamed), else its folder;
// the date text when not empty; the tags joined by ", ". A single space when there is none, so the
// card keeps its second line.
[[nodiscard]] std::string cardMeta(const LibraryView& library, const LibraryTake& take, std::string_view dateText);

// The shown title, "Folder · <name>" when filed in a known folder, and the tags joined by ", ",
// all joined by " · ".
[[nodiscard]] std::string takeLine(const LibraryView& library, const LibraryTake& take, std::string_view shownTitle);

struct TrackLine {
    std::string role; // "Screen", "Camera", "Microphone" or "Session movie"; another role as stored
    std::string file; // the name of the track's file
    bool onDisk = false;
    bool operator==(const TrackLine&) const = default;
};

// One line per track of the take, in the row's order; `exists` tells whether a track's file is there.
[[nodiscard]] std::vector<TrackLine> trackLines(const LibraryTake& take,
    const std::function<bool(const std::string&)>& exists);

// Why the page offers a take's rename, filing, tags and trash (and new folders and categories)
// disabled: the catalog cannot be read, so no change could be saved. None while it can.
[[nodiscard]] std::optional<std::string> editRefusal(const LibraryView& library);

struct EmptyState {
    std::string title;
    std::string text;
    bool clearFilters = false;
};

[[nodiscard]] EmptyState emptyState(bool filterSet);

// The record key hint from the record button's caption ("Record · <key>"): "<key> record"; none
// when the caption carries no key, so the page leaves the hint and its separator out.
[[nodiscard]] std::optional<std::string> recordHint(std::string_view caption);

} // namespace ostrel::LibraryPageTexts
