// The quick page of a studio window: the program picture as the take will record it, with the
// count-down over it, the source strip with the one record button, and the quick inspector. The
// page decides nothing about recording: its button calls the controller's quick press (count
// down, start, cancel, stop, or refuse while a project records), and the page follows the
// controller's phase on every change. While the phase is the review of a take, the page shows
// that take's review pane in place of the capture view. Main thread.
#pragma once

#include "Pages/Record/LayoutRow.hpp"
#include "Pages/Quick/QuickReviewPane.hpp"
#include "Controllers/WindowStudio.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QStackedLayout;

namespace ostrel {

class BubbleController;
class BubblePicture;
class CaptureController;
class CatalogController;
class LookController;
class PageOpener;
class QuickInspector;
class RecordModeBar;
class RecoveryController;
class SourceStrip;
class StudioChanges;
class WindowRegistry;

class QuickPage final : public QWidget {
    Q_OBJECT
public:
    struct Review {
        // The page's one take player; none plays through FFmpeg and the session's sound server.
        std::function<std::unique_ptr<MediaPlayer>()> makePlayer;
        std::shared_ptr<NotificationCenter> notifications;
        // The share's transport and upload wake-up; none: the application's own.
        std::function<std::shared_ptr<ShareTransport>()> makeTransport;
        std::function<void(const LegacyPaths&)> resumeUploads;
        // The window's review state, which outlives the page; none: the review pane's own.
        QPointer<QuickReviewModel> model;
    };

    // The studio's concerns the page reaches; they live as long as the studio's change cue, on
    // which the page redraws.
    struct Concerns {
        const WindowRegistry& windows;
        BubbleController& bubble;
        LookController& looks;
        CaptureController& captures;
        RecoveryController& recovery;
        PageOpener& pages;
        const CatalogController& catalog;
        const StudioChanges& changes;
    };

    QuickPage(WindowStudio studio, Concerns concerns, std::string windowID, LayoutRow::Desktop desktop = {},
        Review review = {}, QWidget* parent = nullptr);
    ~QuickPage() override;

    // Reads the controller, the preview and the board again.
    void refresh();
    // The number over the stage; empty unless a quick count runs.
    [[nodiscard]] QString countText() const;
    // The record button's status line: the studio's record note, or the count-down caption.
    [[nodiscard]] QString recordNoteText() const;
    [[nodiscard]] SourceStrip* strip() const { return m_strip; }
    [[nodiscard]] QuickInspector* inspector() const { return m_inspector; }
    [[nodiscard]] BubblePicture* picture() const { return m_picture; }
    // The review pane, built now if the page has not built it yet.
    [[nodiscard]] QuickReviewPane* review();
    [[nodiscard]] bool showsReview() const;

signals:
    // The review transcript's "Open Settings": the window shows its settings section.
    void openSettingsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeCount();
    // The review pane is built once the page has first been drawn (a window opens on capture), or
    // at the first review, whichever comes first.
    void buildReview();

    WindowStudio m_studio;
    std::unique_ptr<MediaPlayer> m_player; // before the pane, which plays through it
    Concerns m_concerns;
    QPointer<const StudioChanges> m_changes; // none once the studio is gone
    std::string m_windowID;
    BubblePicture* m_picture;
    QLabel* m_count;
    SourceStrip* m_strip;
    QuickInspector* m_inspector;
    QStackedLayout* m_views = nullptr;
    QWidget* m_capture = nullptr;
    QuickReviewPane::Services m_reviewServices; // until the pane is built
    QuickReviewPane* m_review = nullptr;
    bool m_reviewQueued = false;
};

} // namespace ostrel
