// The two-way switch over the studio stage: does the captured screen fit inside its slot or fill
// it. The mark follows the compositor's frame picture on every redraw; a press asks the
// controller, which keeps a stretch set elsewhere until one is chosen here and refuses while
// recording or live. Disabled while the window's compositor records or publishes. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ostrel {

class DisplayPreview;
class KitButton;
class LookController;
class StudioChanges;

class FitFillOverlay final : public QWidget {
    Q_OBJECT
public:
    FitFillOverlay(std::shared_ptr<DisplayPreview> preview, LookController& looks, const StudioChanges& studio,
        QWidget* parent = nullptr);
    void refresh();
    [[nodiscard]] KitButton* fitButton() const { return m_fit; }
    [[nodiscard]] KitButton* fillButton() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<DisplayPreview> m_preview;
    QPointer<LookController> m_looks;
    KitButton* m_fit;
    KitButton* m_fill;
};

} // namespace ostrel
