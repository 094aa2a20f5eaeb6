// The live previews of the project page: one extra feed in preview mode (320 pixels, 2 frames a
// second) for each project source the studio does not carry. Sources the studio carries are seen
// in its own picture and missing ones have nothing to show, so neither gets a feed.
//
// run() stops the previous previews and opens the new ones on a worker thread of their own, one
// after the other (a slow device delays those after it); it returns once the worker runs. stop()
// ends the worker and waits until every feed has let go of its device; stopAll() does that for
// every instance alive, which the studio controller awaits before a project recording opens the
// same devices. There is no diffing: every run() opens every preview afresh. A feed that fails
// stays in feeds() showing its note. Any thread; stop() and stopAll() block.
#pragma once

#include "Capture/ExtraSourceFeed.hpp"
#include "Capture/ProjectSourcePlan.hpp"
#include "Capture/ScreenPrivacy.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {

class ProjectSourcePreviews : public std::enable_shared_from_this<ProjectSourcePreviews> {
public:
    // Registers the instance with stopAll().
    [[nodiscard]] static std::shared_ptr<ProjectSourcePreviews> make(ExtraFeedServices services);
    ~ProjectSourcePreviews();
    ProjectSourcePreviews(const ProjectSourcePreviews&) = delete;
    ProjectSourcePreviews& operator=(const ProjectSourcePreviews&) = delete;

    void run(const std::vector<ResolvedSource>& sources, const ScreenPrivacy& privacy);
    void stop();
    // Also drops the entries of instances that are gone.
    static void stopAll();
    // The number of registered entries, gone instances included until the next stopAll().
    [[nodiscard]] static std::size_t registeredCount();

    // The preview feeds by pick id; each appears before it starts.
    [[nodiscard]] std::map<std::string, std::shared_ptr<ExtraSourceFeed>> feeds() const;
    [[nodiscard]] bool isRunning() const;
    // Called on the main thread when feeds() changes or a feed's picture, level or note does.
    void setOnChange(std::function<void()> onChange);

    explicit ProjectSourcePreviews(ExtraFeedServices services);

private:
    void work(std::vector<ResolvedSource> sources, ScreenPrivacy privacy, std::stop_token stop);
    void announce();
    void notifyNow();

    const ExtraFeedServices m_services;
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<ExtraSourceFeed>> m_feeds;
    std::function<void()> m_onChange;
    mutable std::mutex m_workerMutex;
    std::jthread m_worker;
};

} // namespace ostrel
