// The video filter that burns a take's recorded click zooms into an export: an "fps=" stage and a
// zoompan stage whose zoom factor and window position are expressions of the output time, one
// cut's zooms at a time, with a clip split into shorter cuts where its filter would grow too long
// (zoompan evaluates every expression on every frame, and the centre chooser grows with the square
// of the number of zooms). Also the number and frame-rate texts of every export filter, written
// with "." decimals whatever the locale. Pure text building; any thread; nothing throws.
#pragma once

#include "Editor/TakeExport.hpp"
#include "Takes/ClickEvent.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::TakeExport {

inline constexpr std::size_t maxZoomsPerCut = 8;
inline constexpr std::size_t maxFilterBytes = 16384;

// A rate token ("30", "30000/1001", "29.97") whose rate is 1 to 120 stays as given; otherwise
// fmtSeconds(fps) when fps is finite and 1 to 120; otherwise "30".
[[nodiscard]] std::string cadence(double fps, std::string_view rate);
// Digits with at most one "/" or ".".
[[nodiscard]] bool isRateToken(std::string_view text);
// "a" or "a/b" with b not 0, finite; none otherwise.
[[nodiscard]] std::optional<double> parsedRate(std::string_view text);

// Three decimals with the trailing zeros and point dropped: 30, 2.5, -0.25; "0" for what rounds to nothing.
[[nodiscard]] std::string fmtSeconds(double value);

// The window of an event's zoom: half its length either side of the click (from 0 at the
// earliest), at least 1 ms. Whether it overlaps startMs...endMs (end exclusive); false without a zoom.
[[nodiscard]] bool zoomOverlaps(const ClickEvent& event, std::uint64_t startMs, std::uint64_t endMs);

// The zoom amount (0 to 1) of one event as an expression of zoompan's output time for a cut
// starting at `startMs` in the source; "0" without a zoom.
[[nodiscard]] std::string amountExpr(const ClickEvent& event, std::uint64_t startMs);
// name(a,name(b,c)) nesting to the right; "0" for none.
[[nodiscard]] std::string nested(const std::vector<std::string>& expressions, std::string_view name);
// The centre of the strongest zoom; of equally strong ones, the earlier.
[[nodiscard]] std::string pickCenter(const std::vector<std::string>& amounts, const std::vector<std::string>& centers);

// The filter of one cut from the zoomed events overlapping it; empty with none, or a picture of
// one pixel or less in either direction.
[[nodiscard]] std::string zoomFilter(int width, int height, const std::vector<ClickEvent>& events,
    std::uint64_t startMs, std::uint64_t endMs, std::string_view cadence);

// Where to split a span with many zooms: the upper middle click strictly inside it, else the
// middle of the span; none when that is not strictly inside.
[[nodiscard]] std::optional<std::uint64_t> splitTime(std::uint64_t start, std::uint64_t end,
    const std::vector<ClickEvent>& zooms);

// Cuts covering start...end without gaps, each filtered for its own zooms, split while a cut has
// more than eight zooms or a filter over 16 384 bytes and a split separates them. `zooms` sorted
// by time.
[[nodiscard]] std::vector<Cut> fittedCuts(const std::vector<ClickEvent>& zooms, std::uint64_t start,
    std::uint64_t end, int width, int height, std::string_view cadence);

} // namespace ostrel::TakeExport
