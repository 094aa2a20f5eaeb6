// Hands the memory that finished work freed back to the system. glibc keeps freed memory in its
// arenas (a new one whenever threads allocate at the same moment, up to eight per core) and
// returns little of it by itself: the top of a thread's arena stays resident below a trim
// threshold that rises with the largest buffer ever freed (a full-screen frame lifts it to tens of
// megabytes), and free chunks inside an arena go back only through malloc_trim, which never
// shrinks a thread arena's top. A take's capture and encoder threads, the review's player, an
// export and the library page each left their peak behind, so a session of a few takes kept
// several hundred megabytes it no longer used, and each further session kept more. The studio
// therefore keeps few arenas, maps large blocks on their own while no take records, and then trims
// the arenas every few seconds on a background thread, once the user has rested a few seconds.
// With few arenas the main thread shares its own with other threads, and the small blocks they
// all free there were left in glibc's fast bins: a library of 100,000 takes left hundreds of
// thousands, and the next large block the window asked for (a painter's state, a picture) merged
// them all first, holding a click 40 to 70 ms. The studio keeps no fast bins, so a small block is
// merged as it is freed.
//
// Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

namespace ostrel {

class BackgroundTasks;
class CaptureController;

class HeapRelease final : public QObject {
public:
    // Caps the number of arenas and keeps no fast bins; call it before the program starts its
    // first thread, since arenas already made stay.
    static void setUpAllocator();

    HeapRelease(const CaptureController& captures, BackgroundTasks& background, QObject* parent = nullptr);

protected:
    // Notes the user's keys, buttons and wheel, anywhere in the application.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mapLargeBlocks(bool idle);
    void trimWhileIdle();

    const CaptureController& m_captures;
    BackgroundTasks& m_background;
    // Set while a trim runs, so a slow one is never joined by the next.
    std::shared_ptr<std::atomic<bool>> m_trimming;
    std::optional<bool> m_mapsLargeBlocks;
    QElapsedTimer m_sinceInput;
    QTimer m_timer;
};

} // namespace ostrel
