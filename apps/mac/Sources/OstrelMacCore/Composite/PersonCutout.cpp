/*
 * Turns submitted pictures into person masks on one queue, keeping a single waiting job so that a
 * slow segmenter skips pictures instead of building a backlog. submit() stores the job and posts
 * pump() unless one is already pending or running; pump() then takes jobs until none waits,
 * handing each mask to its job's delivery. The waiting job, the pumping flag and the segmenter
 * share one mutex.
 */
#include "Composite/PersonCutout.hpp"

#include "Platform/PersonSegmentation/PersonSegmenter.hpp"
#include "Support/SerialQueue.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace ostrel {

namespace {

struct Job {
    std::vector<std::uint8_t> bytes;
    std::int64_t width = 0;
    std::int64_t height = 0;
    CutoutQuality quality = CutoutQuality::accurate;
    PersonCutout::Delivery deliver;
};

struct State {
    std::mutex gate;
    std::condition_variable idle;
    std::optional<Job> latest;
    bool pumping = false;
    std::shared_ptr<PersonSegmenter> segmenter;
    // Kept apart from the pointer so that a null segmenter, too, counts as a choice and is not
    // looked up again.
    bool chosen = false;

    std::shared_ptr<PersonSegmenter> segmenterLocked()
    {
        if (!chosen) {
            segmenter = PersonSegmenter::system();
            chosen = true;
        }
        return segmenter;
    }
};

// Both live for the rest of the process: masks may still be delivered while it exits.
State& state()
{
    static State* const shared = new State();
    return *shared;
}

SerialQueue& queue()
{
    static SerialQueue* const shared = new SerialQueue("com.ostrel.person-mask");
    return *shared;
}

SegmentationQuality levelOf(CutoutQuality quality)
{
    switch (quality) {
    case CutoutQuality::fast: return SegmentationQuality::fast;
    case CutoutQuality::balanced: return SegmentationQuality::balanced;
    case CutoutQuality::accurate: return SegmentationQuality::accurate;
    }
    return SegmentationQuality::accurate;
}

CutoutMask segment(PersonSegmenter* segmenter, const Job& job)
{
    if (!segmenter || job.width <= 0 || job.height <= 0
        || job.bytes.size() < static_cast<std::size_t>(job.width * job.height * 4))
        return CutoutMask::absent();
    std::optional<PersonMask> mask = segmenter->segment(job.bytes.data(), job.width, job.height, levelOf(job.quality));
    if (!mask || mask->width <= 0 || mask->height <= 0)
        return CutoutMask::absent();
    // Also true for an empty mask, which therefore becomes absent as well.
    const bool nobody = std::all_of(mask->bytes.begin(), mask->bytes.end(), [](std::uint8_t b) { return b == 0; });
    if (nobody)
        return CutoutMask::absent();
    return CutoutMask::person(std::move(mask->bytes), mask->width, mask->height);
}

void pump()
{
    State& shared = state();
    for (;;) {
        std::optional<Job> job;
        std::shared_ptr<PersonSegmenter> segmenter;
        {
            const std::lock_guard lock(shared.gate);
            if (!shared.latest) {
                // Cleared under the same lock as the check for a job, so a concurrent submit() is
                // either seen here or posts a new pump.
                shared.pumping = false;
                shared.idle.notify_all();
                return;
            }
            job = std::move(shared.latest);
            // A moved-from optional still holds a value; without the reset the loop would take an
            // emptied job again.
            shared.latest.reset();
            segmenter = shared.segmenterLocked();
        }
        // Runs unlocked, so submit() need not wait for it and a delivery may submit again.
        CutoutMask mask = segment(segmenter.get(), *job);
        if (job->deliver)
            job->deliver(std::move(mask));
    }
}

} // namespace

void PersonCutout::submit(std::vector<std::uint8_t> bytes, std::int64_t width, std::int64_t height,
    CutoutQuality quality, Delivery delivery)
{
    State& shared = state();
    {
        const std::lock_guard lock(shared.gate);
        // Replaces a job still waiting, whose delivery is then never called: with A in work,
        // submitting B and then C delivers A and C.
        shared.latest = Job {std::move(bytes), width, height, quality, std::move(delivery)};
        if (shared.pumping)
            return;
        shared.pumping = true;
    }
    queue().post(pump);
}

bool PersonCutout::isAvailable()
{
    State& shared = state();
    const std::lock_guard lock(shared.gate);
    const auto segmenter = shared.segmenterLocked();
    return segmenter && segmenter->isAvailable();
}

// A job already taken keeps its own reference and finishes with the previous segmenter.
void PersonCutout::useSegmenter(std::shared_ptr<PersonSegmenter> segmenter)
{
    State& shared = state();
    const std::lock_guard lock(shared.gate);
    shared.segmenter = std::move(segmenter);
    shared.chosen = true;
}

void PersonCutout::drain()
{
    State& shared = state();
    std::unique_lock lock(shared.gate);
    // Pumping stays set during deliveries, so calling this from one would wait forever.
    shared.idle.wait(lock, [&] { return !shared.pumping && !shared.latest; });
}

} // namespace ostrel
