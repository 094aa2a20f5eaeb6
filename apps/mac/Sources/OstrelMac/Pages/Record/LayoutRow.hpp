// One block of the studio inspector, by concern: the scene (layout tiles and smart screens), the
// camera (on, mirror, outline, shape, size, look, position, per-layout memory), the frame (fit and
// fill), the encoding (size, rate, format, quality) and the capture (noise reduction, system
// sound, cursor, the preview still with save, copy and reveal). It shows values and calls the
// controller, the source board and the preview; the only rules of its own are which controls a
// busy studio disables (RecordTabRules). It redraws when its page asks (after each change of the
// controller or of the preview). Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace ostrel {

class BubbleController;
class BubbleCornerPad;
class BubbleLookSliders;
class BubbleShapeBar;
class BubbleSizeRow;
class CaptureController;
class Clipboard;
class DisplayPreview;
class KitButton;
class LookController;
class MicMonitorPlayer;
class NoteLine;
class OutlineSwitch;
class OutputController;
class PaperSegment;
class SourceBoard;
class StudioChanges;
class SwitchRow;
class WindowRegistry;
class Workspace;

class LayoutRow final : public QWidget {
    Q_OBJECT
public:
    enum class Part { scene, camera, frame, encode, capture };

    // The desktop services the still actions reach; the standard ones unless a test hands others.
    struct Desktop {
        Clipboard* clipboard = nullptr;
        Workspace* workspace = nullptr;
        std::shared_ptr<MicMonitorPlayer> microphoneTest;
    };

    // The studio's concerns the rows reach. They live as long as the studio's change cue, on which
    // the rows redraw.
    struct Concerns {
        BubbleController& bubble;
        LookController& looks;
        OutputController& output;
        const CaptureController& captures;
        const WindowRegistry& windows;
        const StudioChanges& changes;
    };

    LayoutRow(std::shared_ptr<DisplayPreview> preview, std::shared_ptr<SourceBoard> sources, Concerns concerns,
        Part part, Desktop desktop, QWidget* parent = nullptr);
    [[nodiscard]] Part part() const { return m_part; }
    void refresh();

    // The still actions, as their buttons run them.
    void saveStill();
    void copyStill();
    void copyStillPath();
    void revealStill();
    [[nodiscard]] QString stillPath() const { return m_stillPath; }
    [[nodiscard]] QString stillNote() const;

private:
    // A note in the muted colour that takes no room while empty, refreshed from `text`.
    NoteLine* note(std::function<std::string()> text);
    PaperSegment* segment(const QStringList& labels, const QString& accessible, std::function<void(int)> pick);
    void buildScene();
    void buildCamera();
    void buildFrame();
    void buildEncode();
    void buildCapture();
    void showStill(const QString& path, const QString& note);

    std::shared_ptr<DisplayPreview> m_preview;
    std::shared_ptr<SourceBoard> m_sources;
    Concerns m_concerns;
    QPointer<const StudioChanges> m_changes; // none once the studio is gone
    Part m_part;
    Desktop m_desktop;
    std::vector<std::function<void()>> m_refreshers;
    QString m_stillPath;
    QString m_stillNote;
    QWidget* m_stillActions = nullptr;
    QLabel* m_stillPathLabel = nullptr;
    NoteLine* m_stillNoteLine = nullptr;
};

} // namespace ostrel
