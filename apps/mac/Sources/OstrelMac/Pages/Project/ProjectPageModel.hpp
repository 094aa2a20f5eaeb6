// The state of a window's project page: its copy of the session's source list with the notes under
// it, the live previews of the sources the studio does not carry, and the loop that follows the
// stored list (every 3 s, every 0.5 s while a project session records). Sources are resolved
// afresh on every read from the window's source board. The page's widgets show this model and
// send it their intents; the record press goes to the controller, which records the session.
//
// Main thread. Previews run only while the page is shown in the key window and the list is not
// locked; they are stopped when the model goes.
#pragma once

#include "App/ProjectPageRules.hpp"
#include "Controllers/WindowStudio.hpp"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace ostrel {

class CaptureController;
class FileManager;
struct ExtraFeedServices;
class ProjectSourcePreviews;
class StudioChanges;
class WindowRegistry;

class ProjectPageModel final : public QObject {
    Q_OBJECT
public:
    ProjectPageModel(WindowStudio studio, const WindowRegistry& windows, CaptureController& captures,
        const StudioChanges& changes, const ExtraFeedServices& feeds, FileManager& files, QObject* parent = nullptr);
    ~ProjectPageModel() override;

    [[nodiscard]] const WindowStudio& studio() const { return m_studio; }
    [[nodiscard]] const ProjectSourceList& sourceList() const { return m_list; }
    [[nodiscard]] const std::string& sourceNote() const { return m_sourceNote; }
    [[nodiscard]] const std::string& isoNote() const { return m_isoNote; }
    [[nodiscard]] const ProjectSourcePreviews& previews() const { return *m_previews; }
    [[nodiscard]] bool isKey() const { return m_key; }

    [[nodiscard]] std::vector<ProjectStudioSource> studioSources() const;
    [[nodiscard]] std::vector<ProjectSourcePick> available() const;
    [[nodiscard]] std::vector<ResolvedSource> resolved() const;
    [[nodiscard]] ProjectPageRules::Tracks tracks() const { return ProjectPageRules::tracks(resolved()); }
    [[nodiscard]] bool sourcesLocked() const;
    // The controller records a project session right now (not while it starts).
    [[nodiscard]] bool recordingProject() const;
    [[nodiscard]] bool showsStudioPicture(const ResolvedSource& source) const;
    [[nodiscard]] std::string previewKey() const;

    // The page was shown: the list as stored (not seeded yet), then the loop's first pass at once.
    void appear();
    // The page went away: the loop and the previews stop.
    void disappear();
    // The page's window became (true) or stopped being the key window.
    void setKey(bool key);
    // One pass of the loop: the per-source note, then, unless the list is locked, the board's
    // refresh (key window only) and the stored list.
    void refreshPass();
    void loadSources();

    // The record button: start, stop, cancel or refuse, as the capture rules answer.
    void press();
    // The add, change and remove actions; they do nothing while the list is locked.
    void add(ProjectSourceKind kind, const std::string& deviceID, const std::string& label);
    void replace(const std::string& id, const std::string& deviceID, const std::string& label);
    void remove(const std::string& id);

signals:
    void changed();

private:
    [[nodiscard]] std::uint32_t displayID() const;
    void edit(const std::function<std::optional<std::string>(ProjectSourceList&)>& change);
    void schedule();
    // Restarts the previews when their identity changed.
    void followPreviews();

    WindowStudio m_studio;
    QPointer<const WindowRegistry> m_windows;
    QPointer<CaptureController> m_captures;
    FileManager& m_files;
    std::shared_ptr<ProjectSourcePreviews> m_previews;
    QTimer* m_loop;
    ProjectSourceList m_list;
    std::string m_sourceNote;
    std::string m_isoNote;
    bool m_shown = false;
    bool m_key = false;
    std::optional<std::string> m_previewKey;
};

} // namespace ostrel
