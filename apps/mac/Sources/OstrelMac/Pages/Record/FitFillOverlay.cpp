/*
 * Draws a small glass panel with two buttons that choose how the captured screen sits in its slot.
 * A press only asks the look controller; the marks change in refresh, which reads the compositor's
 * frame picture when the studio reports a change.
 */
#include "Pages/Record/FitFillOverlay.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/Paper.hpp"
#include "Controllers/LookController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QPainter>

namespace ostrel {

namespace {

// The selected button differs in fill, text colour and weight, while the sizes stay the same for
// both states.
FillButtonStyle itemLook(bool on)
{
    return FillButtonStyle {on ? Paper::switchOff() : QColor(Qt::transparent), on ? ZephylTheme::text() : ZephylTheme::muted(),
        22, 5, 11, on ? ZephylTheme::Weight::semibold : ZephylTheme::Weight::medium, 9};
}

} // namespace

FitFillOverlay::FitFillOverlay(std::shared_ptr<DisplayPreview> preview, LookController& looks,
    const StudioChanges& studio, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_looks(&looks)
    , m_fit(new KitButton("Fit", itemLook(false), this))
    , m_fill(new KitButton("Fill", itemLook(false), this))
{
    setObjectName("fitFillOverlay");
    setAccessibleName("Frame");
    m_fit->setObjectName("fitButton");
    m_fill->setObjectName("fillButton");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::hair, Space::hair, Space::hair, Space::hair);
    row->setSpacing(0);
    row->addWidget(m_fit);
    row->addWidget(m_fill);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_fit, &QAbstractButton::clicked, this, [this] {
        if (m_looks)
            m_looks->setFrameFit(FrameFit::fit);
    });
    connect(m_fill, &QAbstractButton::clicked, this, [this] {
        if (m_looks)
            m_looks->setFrameFit(FrameFit::fill);
    });
    connect(&studio, &StudioChanges::changed, this, &FitFillOverlay::refresh);
    refresh();
}

void FitFillOverlay::refresh()
{
    const Compositor& compositor = m_preview->compositor();
    // Each button is compared with the fit in force on its own, so a value that is neither fit nor
    // fill leaves both unmarked.
    const FrameFit fit = compositor.framePicture().fit;
    m_fit->setLook(itemLook(fit == FrameFit::fit));
    m_fill->setLook(itemLook(fit == FrameFit::fill));
    // Qt ignores setChecked on a button that is not checkable, so this has to come first.
    m_fit->setCheckable(true);
    m_fill->setCheckable(true);
    m_fit->setChecked(fit == FrameFit::fit);
    m_fill->setChecked(fit == FrameFit::fill);
    setEnabled(!compositor.isRecording() && !compositor.isPublishing());
    // The semibold label of the marked button can be wider than the medium one, so the panel takes
    // its size afresh after the looks change.
    adjustSize();
}

// The panel is painted before its child buttons, so a transparent button lets the glass show
// through.
void FitFillOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Paper::glass());
    painter.drawRoundedRect(QRectF(rect()), 7, 7);
}

} // namespace ostrel
