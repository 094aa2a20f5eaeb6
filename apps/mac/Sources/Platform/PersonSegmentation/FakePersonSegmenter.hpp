// A person segmenter for tests: answers a fixed mask (or a failure), counts its calls and can
// hold each call until released, to show which jobs the worker takes.
#pragma once

#include "Platform/PersonSegmentation/PersonSegmenter.hpp"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace ostrel {

class FakePersonSegmenter final : public PersonSegmenter {
public:
    explicit FakePersonSegmenter(std::optional<PersonMask> answer, bool available = true);

    bool isAvailable() const override { return m_available; }
    std::optional<PersonMask> segment(const std::uint8_t* bgra, std::int64_t width, std::int64_t height,
        SegmentationQuality quality) override;

    // While held, segment() waits until release() (or until the hold ends).
    void hold(bool held);
    void release();
    // The sizes and first bytes of the pictures segmented so far, in order.
    struct Call {
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::uint8_t firstByte = 0;
        SegmentationQuality quality = SegmentationQuality::accurate;
    };
    [[nodiscard]] std::vector<Call> calls() const;

private:
    const std::optional<PersonMask> m_answer;
    const bool m_available;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_held = false;
    std::size_t m_releases = 0;
    std::vector<Call> m_calls;
};

} // namespace ostrel
