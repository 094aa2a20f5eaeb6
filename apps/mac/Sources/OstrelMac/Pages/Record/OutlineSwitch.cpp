#include "Pages/Record/OutlineSwitch.hpp"

#include "Capture/SourceBoard.hpp"
#include "Controllers/BubbleController.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Kit/ValueControls.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QVBoxLayout>

#include <fmt/format.h>

namespace ostrel {

namespace {

QString widthText(double width)
{
    return width <= 0 ? QString("Auto") : QString::fromStdString(fmt::format("{:.0f} px", width));
}

} // namespace

OutlineSwitch::OutlineSwitch(BubbleController& bubble, QWidget* parent)
    : QWidget(parent)
    , m_bubble(&bubble)
    , m_outline(new SwitchRow("Outline", false, 36))
    , m_details(new QWidget)
    , m_color(new KitField(KitField::Kind::paper, "#FFFFFF", true))
    , m_width(new SliderRow("Outline width", widthText(0), 0, 0, 32, 1, ZephylTheme::text(), 8))
{
    setObjectName("outlineSwitch");
    m_outline->toggle()->setAccessibleName("Bubble outline");
    m_color->setAccessibleName("Outline colour");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::regular);
    column->addWidget(m_outline);
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, Space::tight);
    details->setSpacing(Space::medium);
    details->addWidget(new InspectorRow("Colour", 32, m_color));
    m_color->setFixedWidth(110);
    details->addWidget(m_width);
    column->addWidget(m_details);
    connect(m_outline, &SwitchRow::setRequested, this, [this](bool on) {
        if (m_bubble)
            m_bubble->setBubbleBorder(on, SourceBoard::defaultHome());
    });
    connect(m_color, &KitField::submitted, this, [this] {
        if (m_bubble)
            m_bubble->setOutlineColor(m_color->text().toStdString(), SourceBoard::defaultHome());
    });
    connect(m_width, &SliderRow::valueRequested, this, [this](double width) {
        if (m_bubble)
            m_bubble->setOutlineWidth(width, SourceBoard::defaultHome());
    });
    connect(&bubble, &BubbleController::changed, this, &OutlineSwitch::refresh);
    refresh();
}

void OutlineSwitch::refresh()
{
    if (!m_bubble)
        return;
    m_outline->setOn(m_bubble->bubbleBorder());
    m_details->setVisible(m_bubble->bubbleBorder());
    if (!m_color->hasFocus())
        m_color->setText(QString::fromStdString(m_bubble->outlineColor()));
    m_width->setValue(m_bubble->outlineWidth(), widthText(m_bubble->outlineWidth()));
}

} // namespace ostrel
