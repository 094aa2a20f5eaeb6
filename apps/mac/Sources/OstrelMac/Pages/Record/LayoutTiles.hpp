// The grid of the nine studio layouts, each a small drawing and a caption; a tap switches the
// studio layout. While the window's compositor records or publishes the grid dims and refuses taps
// (the controller refuses them as well). Below it, only for the smart layout, the chips of the
// displays the smart layout follows. They redraw from the compositor when the controller changes.
// Main thread.
#pragma once

#include "Studio/StudioLayout.hpp"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class BubbleController;
class DisplayPreview;
class KitButton;
class NoteLine;
class SourceBoard;
class StudioChanges;

// The drawing of one layout in the box it is given.
class LayoutThumb final : public QWidget {
    Q_OBJECT
public:
    LayoutThumb(StudioLayout layout, bool on, const QColor& camera, QWidget* parent = nullptr);
    void setOn(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StudioLayout m_layout;
    bool m_on;
    QColor m_camera;
};

class LayoutTile final : public QAbstractButton {
    Q_OBJECT
public:
    LayoutTile(StudioLayout layout, QWidget* parent = nullptr);
    [[nodiscard]] StudioLayout layout() const { return m_layout; }
    void setOn(bool on);
    [[nodiscard]] bool isOn() const { return m_on; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StudioLayout m_layout;
    bool m_on = false;
    LayoutThumb* m_thumb;
    QLabel* m_caption;
};

class LayoutTiles final : public QWidget {
    Q_OBJECT
public:
    LayoutTiles(std::shared_ptr<DisplayPreview> preview, BubbleController& bubble, const StudioChanges& studio,
        QWidget* parent = nullptr);
    [[nodiscard]] LayoutTile* tile(StudioLayout layout) const;
    void refresh();

private:
    std::shared_ptr<DisplayPreview> m_preview;
    QPointer<BubbleController> m_bubble;
    std::vector<LayoutTile*> m_tiles;
};

class SmartScreenChips final : public QWidget {
    Q_OBJECT
public:
    SmartScreenChips(std::shared_ptr<DisplayPreview> preview, std::shared_ptr<SourceBoard> sources,
        const StudioChanges& studio, QWidget* parent = nullptr);
    void refresh();
    [[nodiscard]] std::vector<KitButton*> chips() const { return m_chips; }

private:
    std::shared_ptr<DisplayPreview> m_preview;
    std::shared_ptr<SourceBoard> m_sources;
    QVBoxLayout* m_column;
    QWidget* m_flow;
    NoteLine* m_empty;
    NoteLine* m_message;
    NoteLine* m_presetNote;
    std::vector<KitButton*> m_chips;
};

} // namespace ostrel
