#include "HeapRelease.hpp"

#include "Controllers/CaptureController.hpp"
#include "Support/BackgroundTasks.hpp"

#include <QCoreApplication>
#include <QEvent>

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
// A trim holds each arena, the main thread's too, while it walks it: a few milliseconds in a small
// heap, a third of a second in one that holds a library of 100,000 takes on a busy machine. It
// waits until the user has left the keys, the buttons and the wheel alone this long, so that it
// falls between their actions rather than on one.
constexpr auto restBeforeTrim = 5s;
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

void HeapRelease::setUpAllocator()
{
    (void)::mallopt(M_ARENA_MAX, arenaLimit);
    (void)::mallopt(M_MXFAST, 0);
}

HeapRelease::HeapRelease(const CaptureController& captures, BackgroundTasks& background, QObject* parent)
    : QObject(parent)
    , m_captures(captures)
    , m_background(background)
    , m_trimming(std::make_shared<std::atomic<bool>>(false))
{
    mapLargeBlocks(isIdle(m_captures));
    m_sinceInput.start();
    QCoreApplication::instance()->installEventFilter(this);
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

bool HeapRelease::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        m_sinceInput.restart();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void HeapRelease::trimWhileIdle()
{
    const bool idle = isIdle(m_captures);
    mapLargeBlocks(idle);
    const bool rested = m_sinceInput.elapsed() >= std::chrono::milliseconds(restBeforeTrim).count();
    if (!idle || !rested || m_trimming->exchange(true))
        return;
    m_background.launch([trimming = m_trimming] {
        (void)::malloc_trim(0);
        trimming->store(false);
    });
}

} // namespace ostrel
