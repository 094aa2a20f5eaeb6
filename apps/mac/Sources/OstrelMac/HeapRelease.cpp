#include "HeapRelease.hpp"

#include "Controllers/CaptureController.hpp"
#include "Support/BackgroundTasks.hpp"

#include <malloc.h>

#include <chrono>
#include <variant>

namespace ostrel {

namespace {

using namespace std::chrono_literals;

// Enough for the main thread, the capture and encoder threads and the players to rarely wait on
// one another's allocations, few enough that the arenas' resident tops stay small.
constexpr int arenaLimit = 4;
constexpr auto trimInterval = 5s;
// Blocks from this size up are mapped on their own while nothing records, so a decoded picture, an
// export's or a player's buffer goes back to the system the moment it is freed instead of lifting an
// arena's resident top. While a take or a live program runs they come from the arenas again: a
// frame mapped afresh each time would fault in every page it touches, dozens of times a second.
constexpr int idleMappedBlock = 1 << 20;
// glibc's own ceiling, which a threshold that has grown by itself also stops at.
constexpr int busyMappedBlock = 32 << 20;

// A trim walks each arena under its lock, so it waits while a take or a live program writes.
bool isIdle(const CaptureController& captures)
{
    const CapturePhase& phase = captures.capture();
    const bool idleLike
        = std::holds_alternative<CapturePhases::Idle>(phase) || std::holds_alternative<CapturePhases::Review>(phase);
    return idleLike && !captures.liveProgramWindow();
}

} // namespace

void HeapRelease::limitArenas()
{
    (void)::mallopt(M_ARENA_MAX, arenaLimit);
}

HeapRelease::HeapRelease(const CaptureController& captures, BackgroundTasks& background, QObject* parent)
    : QObject(parent)
    , m_captures(captures)
    , m_background(background)
    , m_trimming(std::make_shared<std::atomic<bool>>(false))
{
    mapLargeBlocks(isIdle(m_captures));
    m_timer.setInterval(trimInterval);
    connect(&m_timer, &QTimer::timeout, this, &HeapRelease::trimWhileIdle);
    m_timer.start();
}

void HeapRelease::mapLargeBlocks(bool idle)
{
    if (m_mapsLargeBlocks == idle)
        return;
    m_mapsLargeBlocks = idle;
    (void)::mallopt(M_MMAP_THRESHOLD, idle ? idleMappedBlock : busyMappedBlock);
}

void HeapRelease::trimWhileIdle()
{
    const bool idle = isIdle(m_captures);
    mapLargeBlocks(idle);
    if (!idle || m_trimming->exchange(true))
        return;
    m_background.launch([trimming = m_trimming] {
        (void)::malloc_trim(0);
        trimming->store(false);
    });
}

} // namespace ostrel
