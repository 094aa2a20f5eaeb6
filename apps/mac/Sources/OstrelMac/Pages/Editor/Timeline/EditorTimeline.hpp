// The lower half of the editor page: the preview of the take or edit with its caption and
// transport row, a handle that sets the preview's height, the tools row ("Skip cut parts", the
// page's timeline tools, the zoom controls) and the lanes. The timeline owns its player, its
// transport, its load ticket and its viewport; the page owns the data, hands it in through
// present() on every change and hears back through the callbacks, which the timeline calls only
// for the user's own moves (a scrub, a settled position, a chip, a bar, a resize).
//
// Loads: a composed edit is built off the main thread by the sequence loader and installed only
// while its ticket is the newest; a take plays its movie directly. Seeks pin the page's clock at
// once and move the player exactly; the skips object's navigation serial keeps its jump quiet
// until the newest seek or step has landed. The transport shortcuts ("ostrel.shortcut", userInfo
// {"id"}) are obeyed only while the page says its window is focused and the timeline is shown.
//
// Main thread. The clock and the skips object belong to the page and outlive the timeline.
#pragma once

// The edit's headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Editor/LatestLoad.hpp"
#include "Editor/TakeSpans.hpp"
#include "Pages/Editor/Timeline/SequenceLoader.hpp"
#include "Platform/Media/MediaPlayer.hpp"
#include "Playback/TimelineLaneKit.hpp"
#include "Playback/TimelineViewport.hpp"
#include "Support/NotificationCenter.hpp"
#include "Takes/CaptionLine.hpp"
#include "Takes/ClickEvent.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/EditorStage.hpp"
#include "Takes/MotionSpec.hpp"
#endif

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;

namespace ostrel {

class CaptionOverlay;
class EditorPlaybackSkips;
class KitButton;
class KitToggle;
class PaperSlider;
class PlaybackView;
class PlayheadClock;
class TakeFullscreenButton;
class TakeSpeedControls;
class TakeTransport;
class TakeVolumeControls;
class TimelineLanes;
class TimelinePreview;
class UserDefaults;

class EditorTimeline final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<std::filesystem::path> video;
        std::optional<EditSequence> sequence;
        int focusTake = 0;
        std::vector<ClickEvent> clicks;
        std::vector<MotionInstance> motion;
        EditorStage::Picture picture;
        std::uint64_t durationMs = 0;
        std::uint64_t playheadMs = 0;
        std::int64_t seekSerial = 0;
        int previewPx = 420;
        bool focused = false;
        bool playing = false;
        std::vector<CaptionLine> captions;
        std::string chosenClick;
    };
    struct Callbacks {
        std::function<void(int px)> onPreview;
        // `settled`: the page stores the position; false while it is only passing by.
        std::function<void(std::uint64_t ms, bool settled)> onPlayhead;
        std::function<void(const EditorStage::Span& span)> onPickClip;
        std::function<void(int take, const std::string& word)> onTake;
        std::function<void(const std::string& id)> onRemovePlaced;
    };
    struct Services {
        std::unique_ptr<MediaPlayer> player;
        std::shared_ptr<NotificationCenter> notifications; // none: no shortcuts
        UserDefaults* defaults = nullptr;                   // none: the standard store
        SequenceLoader::Build build;                        // none: the sequence player on disk
    };

    EditorTimeline(PlayheadClock& clock, EditorPlaybackSkips* skips, Services services, QWidget* parent = nullptr);
    ~EditorTimeline() override;

    // The page's update; changes react as the inputs say (see the header comment).
    void present(Inputs inputs);
    Callbacks callbacks;

    [[nodiscard]] const Inputs& inputs() const { return m_in; }
    [[nodiscard]] MediaPlayer& player() const { return *m_player; }
    [[nodiscard]] TakeTransport& transport() const { return *m_transport; }
    [[nodiscard]] PlayheadClock& clock() const { return m_clock; }
    [[nodiscard]] EditorPlaybackSkips* playbackSkips() const { return m_skips; }
    [[nodiscard]] int loadTicket() const { return m_loads.ticket(); }
    [[nodiscard]] float menuRate() const { return m_menuRate; }
    [[nodiscard]] float loudness() const { return m_loudness; }
    [[nodiscard]] bool skipCuts() const { return m_skipCuts; }
    [[nodiscard]] TimelineLanes* lanes() const { return m_lanes; }

    // Playback commands.
    void seek(std::uint64_t ms);
    void pressSpace();
    void pressPlay(bool playing);
    void stepFrame(bool forward);
    void shuttle(const std::string& command);
    void pickSpeed(float rate, bool playing);
    void pickVolume(float level);
    void setSkipCuts(bool on);
    // A shortcut's command id; ignored unless focused and shown.
    void command(const std::string& id);
    // Each take's program range in an edit of two or more takes.
    [[nodiscard]] std::vector<TakeSpans::Span> takeSpans() const;

    // The viewport.
    [[nodiscard]] const TimelineViewport& viewport() const { return m_viewport; }
    [[nodiscard]] double laneWidth() const { return m_laneWidth; }
    [[nodiscard]] TimelineLaneKit::Geometry geometry() const { return {m_viewport, m_laneWidth}; }
    void setViewport(const TimelineViewport& viewport);
    void noteLaneWidth(double stackWidth);
    [[nodiscard]] double zoomAnchor() const;
    void zoomBy(double factor);
    void zoomToSlider(double value);
    // A wheel or pinch over the lanes at `laneX`; false when it travels on.
    bool laneEvent(const TimelineLaneKit::LaneInput& input, double laneX);
    // Scroll-bar drags: the offset at the drag's start, moved by the pointer.
    void dragBar(double translation);
    void endBarDrag();

    // The preview's resize handle.
    void dragPreview(double dy);
    void endPreviewDrag();
    void nudgePreview(bool down, bool shift);

signals:
    void viewportChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The window's focus can change between the page's updates; the shortcuts follow it at once.
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTransportRow();
    // The transport on one line, or its buttons above the clock and the volume where the room is short.
    void placeTransport(bool oneLine);
    // The clock as wide as the longest time of the take shows.
    void fitClock();
    void fitTransport();
    QWidget* buildTools();
    void showItem(const std::optional<std::filesystem::path>& url);
    void install(int ticket, std::optional<SequenceItem> item);
    void comeOnScreen();
    void leaveScreen();
    void refreshPicture();
    void refreshControls();
    [[nodiscard]] bool layered() const;
    void beginNavigation(std::int64_t& serial);
    void endNavigation(std::int64_t serial);

    PlayheadClock& m_clock;
    EditorPlaybackSkips* m_skips;
    std::unique_ptr<MediaPlayer> m_player;
    std::shared_ptr<NotificationCenter> m_notifications;
    NotificationCenter::Token m_shortcuts = 0;
    UserDefaults* m_defaults;
    TakeTransport* m_transport;
    SequenceLoader* m_loader;
    LatestLoad m_loads;
    Inputs m_in;
    bool m_onScreen = false;
    bool m_skipCuts = true;
    float m_menuRate = 1;
    float m_loudness = 1;
    int m_dragStart = 420;
    bool m_draggingPreview = false;
    TimelineViewport m_viewport;
    double m_laneWidth = 1;
    std::optional<double> m_barStart;

    TimelinePreview* m_preview = nullptr;
    QWidget* m_transportRow = nullptr;
    QGridLayout* m_transportGrid = nullptr;
    QWidget* m_buttons = nullptr;
    QWidget* m_volumeBox = nullptr;
    bool m_transportOneLine = true;
    QLabel* m_clockText = nullptr;
    TakeSpeedControls* m_speed = nullptr;
    TakeVolumeControls* m_volume = nullptr;
    TakeFullscreenButton* m_fullscreen = nullptr;
    QWidget* m_handle = nullptr;
    KitToggle* m_skipToggle = nullptr;
    KitButton* m_zoomOut = nullptr;
    PaperSlider* m_zoomSlider = nullptr;
    KitButton* m_zoomIn = nullptr;
    KitButton* m_fit = nullptr;
    QLabel* m_readout = nullptr;
    TimelineLanes* m_lanes = nullptr;
};

// "m:ss.t / m:ss.t", the position in the theme's text colour and the length in its faint one.
[[nodiscard]] QString playheadClockText(std::uint64_t ms, std::uint64_t durationMs);

} // namespace ostrel
