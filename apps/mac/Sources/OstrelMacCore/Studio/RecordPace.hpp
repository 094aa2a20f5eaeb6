// The frame rate and quality recordings are made with. Plain values; any thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

enum class RecordRate { fps30, fps60 };
enum class RecordQuality { standard, high };

namespace RecordRates {
inline constexpr std::array<RecordRate, 2> allCases{RecordRate::fps30, RecordRate::fps60};
// 30 or 60, also the title's number.
[[nodiscard]] int rawValue(RecordRate rate);
[[nodiscard]] std::string title(RecordRate rate);
// Exactly 30 and 60.
[[nodiscard]] std::optional<RecordRate> fromRawValue(int value);
// 60 for anything above 44, else 30.
[[nodiscard]] RecordRate fromFPS(long long fps);
} // namespace RecordRates

namespace RecordQualities {
inline constexpr std::array<RecordQuality, 2> allCases{RecordQuality::standard, RecordQuality::high};
// "standard", "high".
[[nodiscard]] std::string_view rawValue(RecordQuality quality);
// "Standard", "High".
[[nodiscard]] std::string_view title(RecordQuality quality);
[[nodiscard]] std::optional<RecordQuality> fromRawValue(std::string_view text);
} // namespace RecordQualities

struct RecordPace {
    RecordRate rate = RecordRate::fps30;
    RecordQuality quality = RecordQuality::standard;

    static const RecordPace standard;

    // "60 fps · High".
    [[nodiscard]] std::string line() const;

    bool operator==(const RecordPace&) const = default;
};

inline constexpr RecordPace RecordPace::standard {};

} // namespace ostrel
