/*
 * Swaps the process-wide segmenter of PersonCutout for a scope's lifetime and builds a fake one
 * with a fixed mask.
 */
#include "SegmenterScope.hpp"

#include "Composite/PersonCutout.hpp"

#include <utility>
#include <vector>

namespace ostrel::testing {

SegmenterScope::SegmenterScope(std::shared_ptr<PersonSegmenter> segmenter)
{
    PersonCutout::useSegmenter(std::move(segmenter));
}

SegmenterScope::~SegmenterScope()
{
    // Drained before the swap, so masks queued during the test finish first.
    PersonCutout::drain();
    PersonCutout::useSegmenter(PersonSegmenter::system());
}

std::shared_ptr<FakePersonSegmenter> personInTheMiddle()
{
    PersonMask mask {std::vector<std::uint8_t>(16 * 16, 0), 16, 16};
    // Rows and columns 4 to 11 of 16 are set, 64 of the 256 bytes.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            mask.bytes[static_cast<std::size_t>(y * 16 + x)] = 255;
    return std::make_shared<FakePersonSegmenter>(mask);
}

} // namespace ostrel::testing
