// Person masks for the camera cutout, made away from the capture queues. The compositor submits
// each camera frame while a cutout or background is in force; one serial queue
// ("com.ostrel.person-mask") segments one frame at a time, only the newest waiting frame is kept,
// and each taken frame's mask is delivered exactly once, on that queue, through the callback that
// came with it. Masks of frames replaced while waiting are never delivered.
//
// Process-wide and never torn down. submit() may be called from any thread and returns at once;
// the lock it takes is never held while segmenting or delivering. Nothing throws: a failed
// segmentation, or one that finds no person, delivers `absent`.
#pragma once

#include "Composite/CutoutMask.hpp"
#include "Studio/CutoutQuality.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

class PersonSegmenter;

namespace PersonCutout {

using Delivery = std::function<void(CutoutMask)>;

// Queues the frame (width × height × 4 BGRA bytes) as the newest job.
void submit(std::vector<std::uint8_t> bytes, std::int64_t width, std::int64_t height, CutoutQuality quality,
    Delivery delivery);
// Whether segmentation can run at all (its model is installed); without it nothing is to be
// submitted and the camera is shown whole.
[[nodiscard]] bool isAvailable();
// The segmenter behind the queue; the system one until a test replaces it. Affects later jobs.
void useSegmenter(std::shared_ptr<PersonSegmenter> segmenter);
// Blocks until every job submitted so far has been delivered or dropped; for tests and benches.
void drain();

} // namespace PersonCutout
} // namespace ostrel
