// The floating-bubble host of one studio window: an invisible, zero-sized widget that decides
// whether the camera bubble floats on the desktop, keeps the two bubble panels in line with that,
// and tells the controller which of its windows stay in the screen capture. The camera is drawn
// only into the program picture, so the decision is always no: each time the host is shown, and
// once more when it goes away, it closes both panels and reports an empty overlay list under its
// own owner id ("live-bubble." and a UUID). Main thread; nothing throws.
#pragma once

#include "LiveBubblePanel.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class BubbleController;
class CaptureController;
class DisplayPreview;
class SourceBoard;

class LiveBubbleHost final : public QWidget {
    Q_OBJECT
public:
    LiveBubbleHost(std::shared_ptr<DisplayPreview> preview, std::shared_ptr<SourceBoard> sources,
        const CaptureController& captures, BubbleController& bubble, QWidget* parent = nullptr);
    ~LiveBubbleHost() override;

    [[nodiscard]] const std::string& overlayOwner() const { return m_overlayOwner; }
    [[nodiscard]] LiveBubblePanel& panel() { return m_panel; }
    [[nodiscard]] LiveBubbleToolbarPanel& toolbar() { return m_toolbar; }
    [[nodiscard]] const LiveBubbleHold& hold() const { return m_hold; }
    // Whether the bubble floats on the desktop in the window's state now: never.
    [[nodiscard]] bool showsWindow() const;
    // How often the host's task ran.
    [[nodiscard]] int runs() const { return m_runs; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void run();
    void disappear();

    std::shared_ptr<DisplayPreview> m_preview;
    std::shared_ptr<SourceBoard> m_sources;
    QPointer<const CaptureController> m_captures;
    QPointer<BubbleController> m_bubble;
    LiveBubblePanel m_panel;
    LiveBubbleToolbarPanel m_toolbar;
    LiveBubbleHold m_hold;
    std::string m_overlayOwner;
    std::optional<bool> m_decided;
    bool m_shown = false;
    int m_runs = 0;
};

} // namespace ostrel
