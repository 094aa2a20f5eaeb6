/*
 * Each build runs on its own thread and its result comes back through the main thread's event
 * queue. m_newest, guarded by m_lock, holds the latest ticket; it is checked before a build starts
 * and again when its result arrives, so `done` runs for the newest load alone.
 */
#include "Pages/Editor/Timeline/SequenceLoader.hpp"

#include "Kit/PlaybackOverlayCompositor.hpp"
#include "Platform/Media/MediaPlayer.hpp"
#include "Support/FileManager.hpp"

#include <QMetaObject>

#include <exception>

namespace ostrel {

SequenceLoader::SequenceLoader(QObject* parent, Build build) : QObject(parent), m_build(std::move(build))
{
    if (!m_build) {
        m_build = [](const EditSequence& sequence) {
            return SequencePlayer::item(sequence, SequenceSources::onDisk(FileManager::standard()));
        };
    }
}

SequenceLoader::~SequenceLoader()
{
    // run() uses the loader's members, and destroying a thread that is still joinable would end
    // the program.
    for (auto& [build, finished] : m_builds)
        build.join();
}

void SequenceLoader::load(int ticket, EditSequence sequence, Done done)
{
    {
        std::lock_guard held(m_lock);
        m_newest = ticket;
    }
    // Joins the builds whose flag is set, which is quick because setting it is a thread's last
    // step. A build still under way is left alone, so load() does not wait for it.
    for (auto entry = m_builds.begin(); entry != m_builds.end();) {
        if (!entry->second->load()) {
            ++entry;
            continue;
        }
        entry->first.join();
        entry = m_builds.erase(entry);
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread build([this, ticket, finished, sequence = std::move(sequence), done = std::move(done)]() mutable {
        run(ticket, sequence, std::move(done));
        *finished = true;
    });
    m_builds.emplace_back(std::move(build), std::move(finished));
}

void SequenceLoader::run(int ticket, const EditSequence& sequence, Done done)
{
    {
        std::lock_guard held(m_lock);
        if (m_newest != ticket)
            return; // overtaken before it started
    }
    std::optional<SequenceItem> item;
    try {
        item = m_build(sequence);
    } catch (const std::exception&) {
        item.reset(); // a build never throws; should one, the edit simply has no item
    }
    // With the loader as context, Qt drops the queued call if the loader goes first.
    QMetaObject::invokeMethod(this, [this, ticket, item = std::move(item), done = std::move(done)]() mutable {
        {
            std::lock_guard held(m_lock);
            if (m_newest != ticket)
                return;
        }
        done(ticket, std::move(item));
    }, Qt::QueuedConnection);
}

MediaPlayer::ItemId SequenceLoader::install(MediaPlayer& player, const SequenceItem& item)
{
    if (item.layered)
        player.setCompositor(PlaybackOverlayCompositor(item.instructions).hook());
    else
        player.setCompositor({});
    return player.replace(item.composition);
}

} // namespace ostrel
