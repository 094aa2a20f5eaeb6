// The camera tab's cutout section: the person cutout (straight to the compositor, at any time),
// the drop shadow and, while the cutout is on for a shape other than the cutout itself, the four
// mask sliders (through the controller, which refuses while recording or live). It shows the
// compositor's cutout look, read afresh on every change of the studio. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace ostrel {

class BubbleController;
class DisplayPreview;
class SliderRow;
class StudioChanges;
class SwitchRow;

class CutoutRow final : public QWidget {
    Q_OBJECT
public:
    CutoutRow(std::shared_ptr<DisplayPreview> preview, BubbleController& bubble, const StudioChanges& studio,
        QWidget* parent = nullptr);
    void refresh();
    [[nodiscard]] SwitchRow* cutoutSwitch() const { return m_cutout; }
    [[nodiscard]] SwitchRow* shadowSwitch() const { return m_shadow; }
    [[nodiscard]] QWidget* sliders() const { return m_sliders; }

private:
    std::shared_ptr<DisplayPreview> m_preview;
    QPointer<BubbleController> m_bubble;
    SwitchRow* m_cutout;
    SwitchRow* m_shadow;
    QWidget* m_sliders;
    std::vector<SliderRow*> m_rows;
};

} // namespace ostrel
