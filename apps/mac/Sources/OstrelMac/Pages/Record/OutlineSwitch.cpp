/*
 * Edits the outline of the camera bubble and places the camera background controls below it. User
 * input goes straight to the BubbleController, and the widgets are not updated in the handlers:
 * the controller's changed signal calls refresh, which copies the stored values back. Colours
 * cross this border as text, written by hexText and read by shownColor. The controller is held
 * weakly, so every use tests it first.
 */
#include "Pages/Record/OutlineSwitch.hpp"

#include "Capture/SourceBoard.hpp"
#include "Composite/CutoutMath.hpp"
#include "Controllers/BubbleController.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Kit/ValueControls.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Below 1 the studio picks the width; the slider then rests at 3.
constexpr double autoRest = 3;

// Rounds to a whole number, halves upward: 0 reads "Auto", 2.5 reads "3" and 4.4 reads "4".
QString widthText(double width)
{
    return width < 1 ? QString("Auto") : QString::fromStdString(fmt::format("{}", std::llround(width)));
}

std::optional<QColor> colorDialog(const QColor& current, QWidget* owner)
{
    // Blocks until the dialog closes and returns an invalid colour on cancel. The owner's window
    // is the parent, so the dialog belongs to the whole window and not to this row.
    const QColor picked = QColorDialog::getColor(current, owner ? owner->window() : nullptr, "Outline color");
    if (!picked.isValid())
        return std::nullopt;
    return picked;
}

} // namespace

OutlineSwitch::OutlineSwitch(BubbleController& bubble, QWidget* parent, ColorChooser chooseColor,
    CameraBackgroundControls::ImageChooser chooseImage)
    : QWidget(parent)
    , m_bubble(&bubble)
    , m_chooseColor(chooseColor ? std::move(chooseColor) : ColorChooser(&colorDialog))
    , m_outline(new SwitchRow("Outline", false, 36))
    , m_details(new QWidget)
    , m_color(new KitButton({}, IconButtonStyle {22, 6, Qt::white}))
    , m_width(new PaperSlider(autoRest, 1, 16, 1, ZephylTheme::text(), "Outline width"))
    , m_widthValue(kitLabel(widthText(0), ZephylTheme::monoFont(12), ZephylTheme::faint()))
    , m_backgrounds(new CameraBackgroundControls(bubble, std::move(chooseImage)))
{
    setObjectName("outlineSwitch");
    m_outline->toggle()->setAccessibleName("Outline");
    m_color->setObjectName("outlineColor");
    m_color->setAccessibleName("Outline color");
    m_width->setObjectName("outlineWidth");
    m_widthValue->setObjectName("outlineWidthValue");
    m_widthValue->setFixedWidth(36);
    m_widthValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::regular);
    column->addWidget(m_outline);
    // The colour and width rows share one container, so refresh can hide both with a single call
    // while the outline is off.
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, Space::tight);
    details->setSpacing(Space::medium);
    details->addWidget(new InspectorRow("Color", 32, m_color));
    auto* widthRow = new QWidget;
    widthRow->setAccessibleName("Outline width");
    auto* widthLine = new QHBoxLayout(widthRow);
    widthLine->setContentsMargins(0, 0, 0, 0);
    widthLine->setSpacing(Space::regular);
    widthLine->setAlignment(Qt::AlignVCenter);
    widthLine->addWidget(kitLabel("Width", ZephylTheme::font(13), ZephylTheme::muted()));
    widthLine->addWidget(m_width, 1);
    widthLine->addWidget(m_widthValue);
    details->addWidget(widthRow);
    column->addWidget(m_details);
    column->addWidget(m_backgrounds);
    connect(m_outline, &SwitchRow::setRequested, this, [this](bool on) {
        if (m_bubble)
            m_bubble->setBubbleBorder(on, SourceBoard::defaultHome());
    });
    connect(m_color, &QAbstractButton::clicked, this, &OutlineSwitch::chooseColor);
    connect(m_width, &PaperSlider::valueRequested, this, [this](double width) {
        if (m_bubble)
            m_bubble->setOutlineWidth(width, SourceBoard::defaultHome());
    });
    connect(&bubble, &BubbleController::changed, this, &OutlineSwitch::refresh);
    refresh();
}

void OutlineSwitch::chooseColor()
{
    if (!m_bubble)
        return;
    const std::optional<QColor> picked = m_chooseColor(shownColor(m_bubble->outlineColor()), this);
    // Tested again because the dialog runs its own event loop, in which the controller can be
    // destroyed; the QPointer is then null. A cancelled pick leaves the stored colour alone.
    if (picked && m_bubble)
        m_bubble->setOutlineColor(hexText(*picked), SourceBoard::defaultHome());
}

void OutlineSwitch::refresh()
{
    if (!m_bubble)
        return;
    m_outline->setOn(m_bubble->bubbleBorder());
    m_details->setVisible(m_bubble->bubbleBorder());
    m_color->setLook(IconButtonStyle {22, 6, shownColor(m_bubble->outlineColor())});
    const double width = m_bubble->outlineWidth();
    // The slider has no position below 1, so an automatic width rests it at 3 while the text reads
    // "Auto". A stored 0 gives 3 and "Auto"; a stored 6 gives 6 and "6".
    m_width->setValue(width < 1 ? autoRest : width);
    m_widthValue->setText(widthText(width));
}

// Writes a # and two capital hex digits per component, dropping alpha. A component of 0.5 gives
// 127.5, rounds to 128 and is written as 80.
std::string OutlineSwitch::hexText(const QColor& color)
{
    const QColor srgb = color.isValid() ? color.toRgb() : QColor();
    const auto byte = [&](double component) {
        // Without the validity test an invalid colour, whose components are 0, would come out
        // black.
        if (!srgb.isValid() || !std::isfinite(component))
            return 255;
        return static_cast<int>(std::clamp(std::round(component * 255), 0.0, 255.0));
    };
    return fmt::format("#{:02X}{:02X}{:02X}", byte(srgb.redF()), byte(srgb.greenF()), byte(srgb.blueF()));
}

// The result is opaque, as the text carries no alpha. It serves both the button's swatch and the
// colour the dialog starts from.
QColor OutlineSwitch::shownColor(const std::string& text)
{
    const auto rgb = CutoutMath::outlineRGB(text);
    return QColor(rgb[0], rgb[1], rgb[2]);
}

} // namespace ostrel
