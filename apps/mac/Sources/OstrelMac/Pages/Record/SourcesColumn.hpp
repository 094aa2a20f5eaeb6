// The picker of one kind of source, shown in a source card's popover: the displays and windows
// (with pins, custom names and the window filter), the cameras of the current layout's cast and
// the second camera, or the microphones (with noise reduction and the microphone test). A tap
// changes the source board's choice and restarts the feed concerned; what the catalogue refuses
// shows in its messages under the lists. The lists are rebuilt when the board or the feeds change
// (looked at four times a second while the column is shown); the name fields keep their drafts.
// Main thread.
#pragma once

#include "Pages/Record/SourceStrip.hpp"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace ostrel {

class BubbleController;
class CameraMicFeed;
class CaptureController;
class Compositor;
class DisplayPreview;
class KitField;
class LookController;
struct ListedDisplay;
struct ListedWindow;
class MicMonitorPlayer;
class SecondCameraFeed;
class SourceBoard;
class StudioChanges;
class WindowRegistry;

class SourcesColumn final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { screen, camera, microphone };

    struct Feeds {
        std::shared_ptr<SourceBoard> sources;
        std::shared_ptr<DisplayPreview> preview;
        std::shared_ptr<CameraMicFeed> devices;
        std::shared_ptr<SecondCameraFeed> secondCamera;
        std::shared_ptr<MicMonitorPlayer> microphoneTest;
    };

    // The studio's concerns a column reaches; they live as long as the studio's change cue.
    struct Concerns {
        BubbleController& bubble;
        LookController& looks;
        const CaptureController& captures;
        const WindowRegistry& windows;
        const StudioChanges& changes;
    };

    SourcesColumn(Kind kind, Feeds feeds, Concerns concerns, QWidget* parent = nullptr);
    // A source strip's three popovers, each a column of its kind; an empty one once the studio is
    // gone.
    [[nodiscard]] static SourceStrip::Pickers pickers(const Feeds& feeds, Concerns concerns);
    // A source strip's system-sound switch: flips the board's choice, and the preview restarts its
    // capture with it once the event loop turns (the page does not wait); `context` bounds that.
    static void toggleSystemAudio(const Feeds& feeds, QObject& context);
    [[nodiscard]] Kind kind() const { return m_kind; }
    void refresh();

    // The return key in "Find a window".
    void pickFilteredWindow();

protected:
    // The column looks for changes only while it shows, and catches up as it shows again.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Signature {
        std::uint64_t sources = 0;
        std::uint64_t devices = 0;
        std::uint64_t second = 0;
        // Whether a take records or the studio is live, which the name fields' Save follows. The
        // preview's own changes are left out: they come with every picture, and a list rebuilt
        // between a press and its release would lose the click.
        bool recording = false;
        bool publishing = false;
        bool operator==(const Signature&) const = default;
    };
    [[nodiscard]] Signature signature() const;
    void rebuild();
    // The displays and windows: the header with its refresh, the displays with the picked one's
    // name field, the window filter and the windows with the picked one's name field.
    void buildScreen();
    void buildScreenHeader();
    void buildDisplays(const std::filesystem::path& home);
    void buildDisplayName(const ListedDisplay& display, const std::filesystem::path& home);
    void buildWindows(const std::filesystem::path& home);
    void buildWindowName(const ListedWindow& window, const std::filesystem::path& home);
    void buildCamera();
    void buildMicrophone();
    // The source row's button: full width, the check mark on the selected one.
    QWidget* sourceButton(const QString& text, bool selected, std::function<void()> action);
    QWidget* sourceRow(const QString& text, bool selected, const std::string& kind, std::uint32_t id,
        std::function<void()> action);
    void note(const std::string& text, const QColor& color);
    // After a display or window pick: the preview follows, then the fit, mirror and bubble stored
    // for the new source.
    void screenChanged();
    void cameraChanged();
    [[nodiscard]] std::string layoutKey() const;
    [[nodiscard]] std::shared_ptr<Compositor> compositor() const;

    Kind m_kind;
    Feeds m_feeds;
    Concerns m_concerns;
    QPointer<const StudioChanges> m_changes; // none once the studio is gone
    QVBoxLayout* m_column;
    // The name fields outlive the rebuilds of the lists, so their drafts and focus stay.
    KitField* m_displayName = nullptr;
    KitField* m_windowName = nullptr;
    KitField* m_filter = nullptr;
    std::vector<QWidget*> m_built;
    Signature m_seen;
    QTimer* m_watch;
};

} // namespace ostrel
