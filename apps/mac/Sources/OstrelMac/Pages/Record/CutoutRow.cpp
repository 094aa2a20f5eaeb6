/*
 * Shows the compositor's cutout look as two switches and four sliders and sends the user's changes
 * back by two routes. The cutout switch writes to the compositor itself, while the shadow and the
 * sliders go through the bubble controller. Each handler ends in refresh, which reads the look
 * again, so a change that was refused puts the control back to the value in force. The studio's
 * changed signal leads to the same refresh.
 */
#include "Pages/Record/CutoutRow.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Kit/ValueControls.hpp"
#include "Pages/InspectorSection.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QVBoxLayout>

#include <fmt/format.h>

namespace ostrel {

namespace {

struct MaskSlider {
    const char* title;
    BubbleShapeLook::Field field;
    double lower;
    double upper;
    double step;
    const char* format;
};

// Rows are built in this order, and refresh pairs m_rows[i] with maskSliders[i], so both must
// follow this table. Each format must suit a double: a feather of 12 reads 12 and an opacity of
// 0.5 reads 0.50.
constexpr MaskSlider maskSliders[] = {
    {"Feather", BubbleShapeLook::Field::feather, 0, 64, 1, "{:.0f}"},
    {"Opacity", BubbleShapeLook::Field::featherOpacity, 0, 1, 0.1, "{:.2f}"},
    {"Edge", BubbleShapeLook::Field::edge, 0.02, 1, 0.05, "{:.2f}"},
    {"Threshold", BubbleShapeLook::Field::threshold, 0, 1, 0.05, "{:.2f}"},
};

double maskValue(const CutoutLook& look, BubbleShapeLook::Field field)
{
    switch (field) {
    case BubbleShapeLook::Field::feather: return look.feather;
    case BubbleShapeLook::Field::featherOpacity: return look.featherOpacity;
    case BubbleShapeLook::Field::edge: return look.edge;
    // Threshold is the default, so a new row for another field needs its own case here or it would
    // show the threshold.
    default: return look.threshold;
    }
}

QString shown(const MaskSlider& slider, double value)
{
    // The format comes from the table at run time, and fmt checks formats at compile time unless
    // they are wrapped in runtime.
    return QString::fromStdString(fmt::format(fmt::runtime(slider.format), value));
}

} // namespace

// The preview is moved into m_preview, so the body must use the member; the parameter is empty by
// then.
CutoutRow::CutoutRow(std::shared_ptr<DisplayPreview> preview, BubbleController& bubble, const StudioChanges& studio,
    QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_bubble(&bubble)
    , m_cutout(new SwitchRow("Cut me out of my background", false, 36))
    , m_shadow(new SwitchRow("Drop shadow", false, 36))
    , m_sliders(new QWidget)
{
    setObjectName("cutoutRow");
    m_cutout->setObjectName("cutoutSwitch");
    m_shadow->setObjectName("shadowSwitch");
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* section = new InspectorSection("Cutout", 4, this);
    frame->addWidget(section);
    section->add(m_cutout);
    section->add(m_shadow);
    auto* column = new QVBoxLayout(m_sliders);
    column->setContentsMargins(0, Space::medium, 0, 0);
    column->setSpacing(Space::large);
    const CutoutLook look = m_preview->compositor().cutoutLook();
    for (const MaskSlider& slider : maskSliders) {
        const double value = maskValue(look, slider.field);
        auto* row = new SliderRow(slider.title, shown(slider, value), value, slider.lower, slider.upper, slider.step,
            ZephylTheme::text(), 8, m_sliders);
        // The field is copied into the handler, since the loop's reference is not kept by the
        // capture.
        connect(row, &SliderRow::valueRequested, this, [this, field = slider.field](double next) {
            if (m_bubble)
                m_bubble->setShapeField(field, next, SourceBoard::defaultHome());
            refresh();
        });
        column->addWidget(row);
        m_rows.push_back(row);
    }
    section->add(m_sliders);
    // The switch toggles whatever it reports: the compositor's look is the truth.
    connect(m_cutout, &SwitchRow::setRequested, this, [this](bool) {
        Compositor& compositor = m_preview->compositor();
        CutoutLook next = compositor.cutoutLook();
        next.cutout = !next.cutout;
        compositor.setCutout(next);
        // This change does not pass through the controller, so the preview is told of it here.
        m_preview->noteStudioChanged();
        refresh();
    });
    connect(m_shadow, &SwitchRow::setRequested, this, [this](bool on) {
        // Shape fields are numbers, so the switch is sent as 1 for on and 0 for off.
        if (m_bubble)
            m_bubble->setShapeField(BubbleShapeLook::Field::shadow, on ? 1 : 0, SourceBoard::defaultHome());
        refresh();
    });
    connect(&studio, &StudioChanges::changed, this, &CutoutRow::refresh);
    refresh();
}

void CutoutRow::refresh()
{
    if (!m_bubble)
        return;
    const CutoutLook look = m_preview->compositor().cutoutLook();
    m_cutout->setOn(look.cutout);
    m_shadow->setOn(look.shadow);
    // With the cutout on and any other bubble shape the sliders show; with the cutout shape they
    // stay hidden even though the look's cutout is on.
    m_sliders->setVisible(look.cutout && m_bubble->bubbleShape() != BubbleShape::cutout);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const double value = maskValue(look, maskSliders[i].field);
        m_rows[i]->setValue(value, shown(maskSliders[i], value));
    }
}

} // namespace ostrel
