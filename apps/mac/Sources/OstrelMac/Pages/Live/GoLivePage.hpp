// The go-live page of a studio window: the top bar (title, air chip, what it sends, the Go live
// button), the content column (live alert banners, program, statistics, pre-flight, chat, the
// health-file and page notes) and the destinations column (the list, the Stream section with the
// retry limit, the share section). The page owns its model: the model's passes run while the page
// is shown and stop when it goes. Every reading of the compositor happens at redraw. Main thread.
#pragma once

#include "Pages/Live/DestinationEditor.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;

namespace ostrel {

class ActiveWindowTimer;
class DestinationEditor;
class GoLiveButton;
class GoLivePageModel;
class GoLivePreflight;
class GoLiveProgram;
class GoLiveStats;
class LiveAlertBanners;
class LiveAlerts;
class LiveChatPanel;
class LiveDestinations;
class NoteLine;
class PlatformAccountConnector;
class PulsingDot;
class RowValue;
class ShareAccountControls;
class ShareLinkRow;
class KitButton;
class StatusDot;
class WrappedNote;

// OFF AIR, STARTING, ON AIR.
class AirChip final : public QWidget {
    Q_OBJECT
public:
    explicit AirChip(QWidget* parent = nullptr);
    void setPhase(bool publishing, bool starting);
    [[nodiscard]] QString word() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_publishing = false;
    StatusDot* m_dot;
    PulsingDot* m_pulse;
    QLabel* m_word;
};

class GoLivePage final : public QWidget {
    Q_OBJECT
public:
    GoLivePage(std::unique_ptr<GoLivePageModel> model, QWidget* parent = nullptr);
    ~GoLivePage() override;

    [[nodiscard]] GoLivePageModel& model() const { return *m_model; }
    [[nodiscard]] AirChip* airChip() const { return m_chip; }
    [[nodiscard]] QString statusLine() const;
    [[nodiscard]] GoLiveButton* button() const { return m_button; }
    [[nodiscard]] LiveDestinations* destinations() const { return m_destinations; }
    [[nodiscard]] GoLiveStats* stats() const { return m_stats; }
    [[nodiscard]] GoLivePreflight* preflight() const { return m_preflight; }
    [[nodiscard]] GoLiveProgram* program() const { return m_program; }
    [[nodiscard]] QSpinBox* retryStepper() const { return m_retries; }
    [[nodiscard]] DestinationEditor* editor() const { return m_editor; }
    [[nodiscard]] LiveAlertBanners* banners() const { return m_banners; }
    [[nodiscard]] LiveChatPanel* chatPanel() const { return m_chatPanel; }
    [[nodiscard]] QString message() const;
    [[nodiscard]] ShareAccountControls* account() const { return m_account; }
    [[nodiscard]] KitButton* shareButton() const { return m_share; }
    void redraw();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeDestinationsColumn();
    void followEditor();
    void followBanners();
    void followChat();

    std::unique_ptr<GoLivePageModel> m_model;
    std::unique_ptr<PlatformAccountConnector> m_connector;
    bool m_shownOnce = false;
    AirChip* m_chip;
    QLabel* m_status;
    GoLiveButton* m_button;
    QVBoxLayout* m_content;
    QVBoxLayout* m_bannerSpot;
    LiveAlertBanners* m_banners = nullptr;
    GoLiveProgram* m_program;
    GoLiveStats* m_stats;
    GoLivePreflight* m_preflight;
    QWidget* m_chatSpot;
    LiveChatPanel* m_chatPanel = nullptr;
    NoteLine* m_snapshotNote;
    NoteLine* m_messageNote;
    LiveDestinations* m_destinations;
    NoteLine* m_presetProblem;
    RowValue* m_quality;
    QSpinBox* m_retries;
    WrappedNote* m_storage;
    ShareAccountControls* m_account;
    KitButton* m_share;
    QVBoxLayout* m_shareColumn;
    ShareLinkRow* m_link = nullptr;
    std::string m_shownLink;
    ActiveWindowTimer* m_clock;
    QPointer<DestinationEditor> m_editor;
    std::string m_editorDraft;
};

} // namespace ostrel
