/*
 * Builds the camera background group and keeps it in step with the bubble controller. A chip, the
 * blur slider or a picked file becomes one call on the controller, and the controller's changed
 * signal leads back to refresh, which rereads the background and the bubble shape and sets the
 * chips, slider, image row and note from them. The chip, slider and file handlers do not alter the
 * widgets themselves, so the group shows what the controller holds. The problem note has a second
 * path, a timer that runs only between the show and hide events.
 */
#include "Pages/Record/CameraBackgroundControls.hpp"

#include "Capture/SourceBoard.hpp"
#include "Composite/BackgroundLibrary.hpp"
#include "Composite/CameraBackground.hpp"
#include "Controllers/BubbleController.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ValueControls.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ostrel {

namespace {

// Thumbnails are decoded at 64 by 36 and shown in a 48 by 27 label. Both are 16:9, so scaling the
// contents to the label does not distort them; changing one size alone would.
constexpr int thumbWidth = 64;
constexpr int thumbHeight = 36;

struct Choice {
    const char* title;
    CameraBackground::Kind kind;
};

// The order here is the order of the chips from left to right and the index that chip() takes. The
// constructor and refresh both walk this array and m_chips with one index, so the two must keep
// the same length.
constexpr std::array<Choice, 4> choices {{
    {"Off", CameraBackground::Kind::off},
    {"Blur", CameraBackground::Kind::blur},
    {"Replace", CameraBackground::Kind::replace},
    {"Remove", CameraBackground::Kind::remove},
}};

// What a chip sets: Replace keeps the image already chosen.
CameraBackground chosen(CameraBackground::Kind kind, const CameraBackground& current)
{
    switch (kind) {
    case CameraBackground::Kind::off: return {};
    // The chip sets the middle of the slider's 0 to 1 range. It does not look at the current
    // strength, so a press while the blur stands at 0.8 sets 0.5 again.
    case CameraBackground::Kind::blur: return CameraBackground::blurred(0.5);
    // The id is carried over only from a background that is already a replacement. Coming from
    // Blur, the replacement starts without an image and the user picks one with the choose button.
    case CameraBackground::Kind::replace:
        return CameraBackground::replaced(
            current.kind() == CameraBackground::Kind::replace ? current.imageID() : std::string());
    case CameraBackground::Kind::remove: return CameraBackground::removed();
    }
    // Reached only by a value outside the four kinds, which then counts as Off.
    return {};
}

// The blur and replacement need a background behind the person; the cutout shape has none.
bool allowedWithCutout(CameraBackground::Kind kind)
{
    return kind == CameraBackground::Kind::off || kind == CameraBackground::Kind::remove;
}

} // namespace

// Most widgets are created without a parent and are adopted when their layout is attached to this
// widget or to m_imageRow, which then owns them. A widget added to the members must also be placed
// in a layout, or nothing here deletes it.
CameraBackgroundControls::CameraBackgroundControls(BubbleController& bubble, ImageChooser chooser, QWidget* parent)
    : QWidget(parent)
    , m_bubble(&bubble)
    , m_chooser(chooser ? std::move(chooser) : ImageChooser(&CameraBackgroundControls::chooseImageFile))
    , m_backgrounds(std::make_unique<BackgroundLibrary>(SourceBoard::defaultHome()))
    , m_cutoutHint(kitLabel("Pick a bubble shape to show a background.", ZephylTheme::font(12), ZephylTheme::faint()))
    , m_blur(new PaperSlider(0.5, 0, 1, 0, ZephylTheme::text(), "Background blur strength"))
    , m_imageRow(new QWidget)
    , m_choose(new KitButton("Choose image…", ZephylChipStyle {}))
    , m_thumbnail(new QLabel)
    , m_imageLine(kitLabel({}, ZephylTheme::font(11), ZephylTheme::faint()))
    , m_problem(new NoteLine({}, ZephylTheme::muted()))
    , m_problemTimer(new QTimer(this))
{
    setObjectName("cameraBackgroundControls");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::regular);
    column->addWidget(kitLabel("Background", ZephylTheme::font(13), ZephylTheme::muted()));

    auto* chips = new QWidget;
    chips->setObjectName("cameraBackgroundChips");
    chips->setAccessibleName("Camera background");
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(0);
    for (std::size_t index = 0; index < choices.size(); ++index) {
        const Choice choice = choices[index];
        auto* chip = new KitButton(choice.title, ZephylChipStyle {}, chips);
        chip->setObjectName(QString("background%1").arg(choice.title));
        chip->setAccessibleName(QString("Background %1").arg(choice.title));
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The kind is captured by value because choice ends with each pass of the loop. The
        // controller is held by a QPointer and tested at each press, since it may be gone before
        // this widget.
        connect(chip, &QAbstractButton::clicked, this, [this, kind = choice.kind] {
            if (m_bubble)
                m_bubble->setBackground(chosen(kind, m_bubble->background()), SourceBoard::defaultHome());
        });
        chipRow->addWidget(chip, 1);
        m_chips[index] = chip;
    }
    column->addWidget(chips);

    m_cutoutHint->setObjectName("backgroundCutoutHint");
    m_cutoutHint->setWordWrap(true);
    column->addWidget(m_cutoutHint);

    m_blur->setObjectName("backgroundBlur");
    m_blur->setAccessibleName("Background blur strength");
    // A request replaces the whole background by a blur of that strength. That loses no image,
    // because refresh shows the slider only while the stored kind is Blur.
    connect(m_blur, &PaperSlider::valueRequested, this, [this](double strength) {
        if (m_bubble)
            m_bubble->setBackground(CameraBackground::blurred(strength), SourceBoard::defaultHome());
    });
    column->addWidget(m_blur);

    auto* imageColumn = new QVBoxLayout(m_imageRow);
    imageColumn->setContentsMargins(0, 0, 0, 0);
    imageColumn->setSpacing(Space::tight);
    auto* imageRow = new QHBoxLayout;
    imageRow->setSpacing(Space::regular);
    imageRow->setAlignment(Qt::AlignVCenter);
    m_choose->setObjectName("chooseBackgroundImage");
    m_choose->setAccessibleName("Choose background image");
    connect(m_choose, &QAbstractButton::clicked, this, &CameraBackgroundControls::choose);
    imageRow->addWidget(m_choose);
    m_thumbnail->setObjectName("backgroundThumbnail");
    m_thumbnail->setFixedSize(48, 27);
    m_thumbnail->setScaledContents(true);
    imageRow->addWidget(m_thumbnail);
    imageRow->addStretch(1);
    imageColumn->addLayout(imageRow);
    m_imageLine->setObjectName("backgroundImageFile");
    imageColumn->addWidget(m_imageLine);
    column->addWidget(m_imageRow);

    column->addWidget(kitLabel("Flip mirrors the background too", ZephylTheme::font(12), ZephylTheme::faint()));
    m_problem->setObjectName("backgroundProblem");
    column->addWidget(m_problem);

    // The compositor finds an unreadable image while drawing, with no command to announce it.
    m_problemTimer->setInterval(500);
    // The timer is only wired here; showEvent starts it.
    connect(m_problemTimer, &QTimer::timeout, this, &CameraBackgroundControls::showProblem);
    connect(&bubble, &BubbleController::changed, this, &CameraBackgroundControls::refresh);
    // This must come after every widget has been placed: refresh calls setVisible, and showing a
    // widget that still has no parent would open it as a window of its own.
    refresh();
}

// Defined here because the header only declares BackgroundLibrary, and the unique_ptr needs the
// complete type to delete it.
CameraBackgroundControls::~CameraBackgroundControls() = default;

// The note is read at once because the first tick of the timer comes half a second after the
// start.
void CameraBackgroundControls::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showProblem();
    m_problemTimer->start();
}

void CameraBackgroundControls::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_problemTimer->stop();
}

void CameraBackgroundControls::showProblem()
{
    if (m_bubble)
        m_problem->setNote(QString::fromStdString(m_bubble->backgroundProblem()));
}

void CameraBackgroundControls::refresh()
{
    if (!m_bubble)
        return;
    const bool cutout = m_bubble->bubbleShape() == BubbleShape::cutout;
    const CameraBackground& background = m_bubble->background();
    // The marked chip follows the background as it applies to the current shape, while the slider
    // and the image row below test the stored kind. The two can differ for the cutout shape, which
    // is why those rows also test cutout.
    const CameraBackground::Kind inForce = background.forShape(m_bubble->bubbleShape()).kind();
    for (std::size_t index = 0; index < choices.size(); ++index) {
        const bool on = choices[index].kind == inForce;
        m_chips[index]->setLook(ZephylChipStyle {on});
        m_chips[index]->setAccessibleDescription(on ? "selected" : QString());
        // For the cutout shape only Off and Remove stay enabled; for other shapes all four do.
        m_chips[index]->setEnabled(!cutout || allowedWithCutout(choices[index].kind));
    }
    m_cutoutHint->setVisible(cutout);
    m_blur->setVisible(!cutout && background.kind() == CameraBackground::Kind::blur);
    m_blur->setValue(background.strength());
    m_imageRow->setVisible(!cutout && background.kind() == CameraBackground::Kind::replace);
    showThumbnail(background.imageID());
    const QString id = QString::fromStdString(background.imageID());
    // The line sits inside m_imageRow, so this only drops it when there is no id; whether it is on
    // screen also depends on the row.
    m_imageLine->setVisible(!id.isEmpty());
    // The accessible name carries the whole id, because the visible text may lose its middle to
    // the elision below.
    m_imageLine->setAccessibleName("Background image file: " + id);
    setElidedText(*m_imageLine, id, Qt::ElideMiddle);
    m_problem->setNote(QString::fromStdString(m_bubble->backgroundProblem()));
}

// No id and an image that cannot be decoded end the same way, with the label hidden and the
// remembered id cleared. Clearing it matters: otherwise the same image, once readable again, would
// match the old id and show an empty label.
void CameraBackgroundControls::showThumbnail(const std::string& imageID)
{
    const auto bytes = imageID.empty() ? std::nullopt : m_backgrounds->decode(imageID, thumbWidth, thumbHeight);
    m_thumbnail->setVisible(bytes.has_value());
    if (!bytes) {
        m_thumbnail->clear();
        m_thumbnailID.clear();
        return;
    }
    if (imageID == m_thumbnailID)
        return;
    // BGRA bytes in memory are Qt's 32-bit ARGB on a little-endian machine.
    const QImage picture(bytes->data(), thumbWidth, thumbHeight, thumbWidth * 4, QImage::Format_ARGB32_Premultiplied);
    // The QImage only wraps the decoded buffer, 64 times 4 or 256 bytes a row, and that buffer
    // ends with this method. The copy gives the pixmap pixels that do not depend on it.
    m_thumbnail->setPixmap(QPixmap::fromImage(picture.copy()));
    m_thumbnailID = imageID;
}

// The chooser may run a modal dialog, during which other events are handled, so the controller is
// tested after it returns and not before.
void CameraBackgroundControls::choose()
{
    const std::optional<std::filesystem::path> file = m_chooser(this);
    if (file && m_bubble)
        m_bubble->importBackground(*file, SourceBoard::defaultHome());
}

std::optional<std::filesystem::path> CameraBackgroundControls::chooseImageFile(QWidget* owner)
{
    QFileDialog dialog(owner ? owner->window() : nullptr, "Choose a still image for the program camera background.");
    dialog.setObjectName("backgroundImageDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter("Images (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.heic *.HEIC *.tiff *.TIFF)");
    // Cancelling and an empty selection both give no path, which choose() takes as no change.
    // ExistingFile allows a single file, so the front entry is the pick.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

} // namespace ostrel
