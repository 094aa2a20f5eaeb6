/*
 * Three triggers meet here: passes of a one-shot timer, studio changes and the user's edits. Each
 * ends in followPreviews, which compares a key of the present state with the last one and restarts
 * the previews only on a difference, and then in the changed signal, on which readers ask again.
 * Sources are never cached: they are resolved from the picks in m_list and the window's source
 * board. Passes and previews need m_shown, so appear has to come before either can run.
 */
#include "Pages/Project/ProjectPageModel.hpp"

#include "Capture/CaptureDesk.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/ExtraSourceFeed.hpp"
#include "Capture/ProjectSourcePreviews.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Studio/CameraMirrorStore.hpp"

#include <QTimer>

namespace ostrel {

ProjectPageModel::ProjectPageModel(WindowStudio studio, const WindowRegistry& windows, CaptureController& captures,
    const StudioChanges& changes, const ExtraFeedServices& feeds, FileManager& files, QObject* parent)
    : QObject(parent)
    , m_studio(std::move(studio))
    , m_windows(&windows)
    , m_captures(&captures)
    , m_files(files)
    , m_previews(ProjectSourcePreviews::make(feeds))
    , m_loop(new QTimer(this))
{
    // The timer fires once and is armed again after each pass, so every wait is chosen from the
    // capture phase of that moment.
    m_loop->setSingleShot(true);
    connect(m_loop, &QTimer::timeout, this, [this] {
        refreshPass();
        schedule();
    });
    // The feeds call back on the main thread; the guard drops calls that outlive the model.
    m_previews->setOnChange([self = QPointer<ProjectPageModel>(this)] {
        if (self)
            emit self->changed();
    });
    // A studio change can alter what the picks resolve to, so the previews are checked at once;
    // the stored list is left for the next pass.
    connect(&changes, &StudioChanges::changed, this, [this] {
        followPreviews();
        emit changed();
    });
}

ProjectPageModel::~ProjectPageModel()
{
    // The guard in the callback still holds at this point, since a QPointer is cleared only in
    // QObject's own destructor. Taking the callback out before stopping keeps a call made during
    // the stop from emitting on a half-destroyed model.
    m_previews->setOnChange({});
    m_previews->stop();
}

std::uint32_t ProjectPageModel::displayID() const
{
    const std::uint32_t mainID = m_windows ? m_windows->mainDisplay() : 1;
    return CameraMirrorStore::displayID(m_studio.sources->picture(), m_studio.sources->displays(), mainID);
}

std::vector<ProjectStudioSource> ProjectPageModel::studioSources() const
{
    return ProjectSourcePlan::studio(*m_studio.sources, displayID());
}

std::vector<ProjectSourcePick> ProjectPageModel::available() const
{
    return ProjectSourcePlan::available(*m_studio.sources);
}

std::vector<ResolvedSource> ProjectPageModel::resolved() const
{
    return ProjectSourcePlan::resolve(m_list.picks, studioSources(), available());
}

bool ProjectPageModel::sourcesLocked() const
{
    // A controller that is gone counts as idle; the compositor still finishing a recording is
    // passed to the rule separately.
    const CapturePhase phase = m_captures ? m_captures->capture() : CapturePhase(CapturePhases::Idle {});
    return ProjectPageRules::sourcesLocked(phase, m_studio.preview->compositor().isFinishingRecording());
}

bool ProjectPageModel::recordingProject() const
{
    if (!m_captures)
        return false;
    const auto* recording = std::get_if<CapturePhases::Recording>(&m_captures->capture());
    return recording && recording->kind == CaptureKind::project;
}

bool ProjectPageModel::showsStudioPicture(const ResolvedSource& source) const
{
    return ProjectPageRules::showsStudioPicture(source, studioSources());
}

std::string ProjectPageModel::previewKey() const
{
    return ProjectPageRules::previewKey(m_key, sourcesLocked(), resolved());
}

void ProjectPageModel::appear()
{
    // Set first, because both followPreviews and schedule return at once while the page is not
    // shown.
    m_shown = true;
    // While the list is locked refreshPass skips loading, so a page opened during a recording gets
    // its picks from this load alone.
    m_list = ProjectSourceList::load(SourceBoard::defaultHome(), m_files);
    refreshPass();
    schedule();
    emit changed();
}

void ProjectPageModel::disappear()
{
    m_shown = false;
    m_loop->stop();
    // Forgetting the key makes the next appear start the previews again; with the old key kept, an
    // unchanged state would look already followed and they would stay stopped.
    m_previewKey.reset();
    m_previews->stop();
}

void ProjectPageModel::setKey(bool key)
{
    if (key == m_key)
        return;
    m_key = key;
    // A hidden page only remembers the state; appear uses it in its first pass.
    if (!m_shown) {
        emit changed();
        return;
    }
    // A new loop for the new key state: its first pass runs at once.
    m_loop->stop();
    refreshPass();
    schedule();
    emit changed();
}

// Arms the next pass, replacing a pending one. A new phase changes the interval only from the next
// arming: a recording begun 1 s into a 3 s wait is followed at the faster pace after the remaining
// 2 s.
void ProjectPageModel::schedule()
{
    if (!m_shown || !m_captures)
        return;
    m_loop->start(ProjectPageRules::refreshInterval(m_captures->capture()));
}

void ProjectPageModel::refreshPass()
{
    m_isoNote = m_studio.preview->compositor().isoSourceNote();
    if (!sourcesLocked()) {
        // The board is refreshed before the list is loaded, because loadSources hands over studio
        // sources read from that board.
        if (m_key)
            m_studio.sources->refresh(SourceBoard::defaultHome());
        loadSources();
    }
    followPreviews();
    emit changed();
}

void ProjectPageModel::loadSources()
{
    auto loaded = ProjectPageRules::loadSources(SourceBoard::defaultHome(), m_files, studioSources());
    m_list = std::move(loaded.list);
    // A load without a note leaves the last one standing, so the message of an edit outlasts the
    // passes that have nothing to say; edit itself replaces the note every time, also with an
    // empty one.
    if (loaded.note)
        m_sourceNote = std::move(*loaded.note);
}

void ProjectPageModel::followPreviews()
{
    if (!m_shown)
        return;
    std::string key = previewKey();
    // An unset m_previewKey differs from any string, so the first call after appear goes through.
    if (m_previewKey == key)
        return;
    m_previewKey = std::move(key);
    const bool runs = m_key && !sourcesLocked();
    const ScreenPrivacy privacy {m_studio.sources->hiddenAppNames(), m_studio.sources->hidesSelf(),
        m_studio.preview->currentOverlayWindowIDs()};
    // Out of the key window or with the list locked, the run gets an empty list in place of the
    // resolved sources.
    m_previews->run(runs ? resolved() : std::vector<ResolvedSource>(), privacy);
}

void ProjectPageModel::press()
{
    if (!m_captures)
        return;
    const auto current = m_windows->current();
    const bool publishing = current && current->preview->compositor().isPublishing();
    m_captures->apply(CaptureDesk::projectPress(m_captures->capture(), publishing), /*openReview=*/false);
}

// The common path of add, replace and remove, and the one place where the lock is tested for them.
// The list is replaced only if the rules hand one back; otherwise the present picks stay and just
// the note changes.
void ProjectPageModel::edit(const std::function<std::optional<std::string>(ProjectSourceList&)>& change)
{
    if (sourcesLocked())
        return;
    auto edited = ProjectPageRules::editSources(m_list, SourceBoard::defaultHome(), m_files, change);
    if (edited.list)
        m_list = std::move(*edited.list);
    m_sourceNote = std::move(edited.note);
    followPreviews();
    emit changed();
}

void ProjectPageModel::add(ProjectSourceKind kind, const std::string& deviceID, const std::string& label)
{
    edit([&](ProjectSourceList& list) { return list.add(kind, deviceID, label); });
}

void ProjectPageModel::replace(const std::string& id, const std::string& deviceID, const std::string& label)
{
    edit([&](ProjectSourceList& list) { return list.replace(id, deviceID, label); });
}

void ProjectPageModel::remove(const std::string& id)
{
    edit([&](ProjectSourceList& list) {
        list.remove(id);
        // Removing yields no message, so an empty optional fills the signature edit expects.
        return std::optional<std::string>();
    });
}

} // namespace ostrel
