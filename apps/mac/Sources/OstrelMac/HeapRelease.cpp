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
    m_timer.setInterval(trimInterval);
    connect(&m_timer, &QTimer::timeout, this, &HeapRelease::trimWhileIdle);
    m_timer.start();
}

void HeapRelease::trimWhileIdle()
{
    if (!isIdle(m_captures) || m_trimming->exchange(true))
        return;
    m_background.launch([trimming = m_trimming] {
        (void)::malloc_trim(0);
        trimming->store(false);
    });
}

} // namespace ostrel
