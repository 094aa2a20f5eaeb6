#include "Library/CatalogWriter.hpp"

#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"

namespace ostrel {

struct CatalogWriter::Queue {
    struct Job {
        Edit edit;
        Failed failed;
    };
    std::mutex mutex;
    std::deque<Job> jobs; // guarded by `mutex`, as `running` is
    bool running = false;
    int unreported = 0; // main thread only: edits whose outcome has not run yet
};

namespace {

// Runs the queued edits until none is left; one runner at a time, so they land in order.
void drain(const std::shared_ptr<CatalogWriter::Queue>& queue, MainExecutor& main)
{
    for (;;) {
        CatalogWriter::Queue::Job job;
        {
            std::lock_guard lock(queue->mutex);
            if (queue->jobs.empty()) {
                queue->running = false;
                return;
            }
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
        }
        try {
            CatalogWriter::Landed landed = job.edit();
            main.post([queue, landed = std::move(landed)] {
                --queue->unreported;
                if (landed)
                    landed();
            });
        } catch (...) {
            main.post([queue, failed = std::move(job.failed), error = std::current_exception()] {
                --queue->unreported;
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& thrown) {
                    if (failed)
                        failed(thrown);
                } catch (...) {
                    // Only std::exception carries a sentence to show; nothing else is thrown here.
                }
            });
        }
    }
}

} // namespace

CatalogWriter::CatalogWriter(BackgroundTasks& background, MainExecutor& main)
    : m_background(background)
    , m_main(main)
    , m_queue(std::make_shared<Queue>())
{
}

void CatalogWriter::write(Edit edit, Failed failed)
{
    ++m_queue->unreported;
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->jobs.push_back({std::move(edit), std::move(failed)});
        if (m_queue->running)
            return;
        m_queue->running = true;
    }
    m_background.launch([queue = m_queue, &main = m_main] { drain(queue, main); });
}

bool CatalogWriter::writing() const
{
    return m_queue->unreported > 0;
}

} // namespace ostrel
