// A person segmenter of the tests' choosing for the length of one test, the system's back after.
#pragma once

#include "Platform/PersonSegmentation/FakePersonSegmenter.hpp"

#include <memory>

namespace ostrel::testing {

// Installs `segmenter` for the compositor's person cutout; the destructor lets the queued masks
// finish and puts the system's segmenter back.
struct SegmenterScope {
    explicit SegmenterScope(std::shared_ptr<PersonSegmenter> segmenter);
    ~SegmenterScope();
    SegmenterScope(const SegmenterScope&) = delete;
    SegmenterScope& operator=(const SegmenterScope&) = delete;
};

// A segmenter that finds the person in the middle half of every picture, each way.
[[nodiscard]] std::shared_ptr<FakePersonSegmenter> personInTheMiddle();

} // namespace ostrel::testing
