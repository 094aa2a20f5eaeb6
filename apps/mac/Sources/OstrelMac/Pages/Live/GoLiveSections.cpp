#include "Pages/Live/GoLiveSections.hpp"

#include "App/LayoutCaptions.hpp"
#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "Kit/FlowLayout.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/PreviewPictures.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Pages/Live/GoLivePageModel.hpp"
#include "Pages/Record/StageFrame.hpp"
#include "Studio/OutputPick.hpp"
#include "Studio/OutputSizeMath.hpp"
#include "Studio/RecordDeck.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Platform/VirtualCamera/PixelImage.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

OutputFrame deliveredSize(const DisplayPreview& preview)
{
    const Compositor& compositor = preview.compositor();
    return OutputSizeMath::delivered(preview.sourceWidth(), preview.sourceHeight(),
        OutputPicks::longEdge(compositor.outputPick()), compositor.framePicture());
}

std::string rate(const Compositor& compositor)
{
    return compositor.recordPace().rate == RecordRate::fps60 ? "60" : "30";
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* shown = new QLabel(text, parent);
    shown->setTextFormat(Qt::PlainText);
    shown->setFont(font);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, color);
    shown->setPalette(palette);
    return shown;
}

void recolor(QLabel* shown, const QColor& color)
{
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, color);
    shown->setPalette(palette);
}

} // namespace

std::string GoLiveTexts::badgeDetail(const DisplayPreview& preview)
{
    const Compositor& compositor = preview.compositor();
    return std::string(LayoutCaptions::caption(compositor.layout())) + " \u00B7 "
        + std::to_string(deliveredSize(preview).height) + "p" + rate(compositor);
}

std::string GoLiveTexts::qualityRow(const DisplayPreview& preview)
{
    const Compositor& compositor = preview.compositor();
    std::string resolution;
    switch (compositor.outputPick()) {
    case OutputPick::p720: resolution = "720p"; break;
    case OutputPick::p1080: resolution = "1080p"; break;
    case OutputPick::p1440: resolution = "1440p"; break;
    case OutputPick::p4k: resolution = "4K"; break;
    }
    const bool high = compositor.recordPace().quality == RecordQuality::high;
    return resolution + rate(compositor) + " \u00B7 " + (high ? "High" : "Standard");
}

std::string GoLiveTexts::uptime(std::optional<std::chrono::steady_clock::time_point> since,
    std::chrono::steady_clock::time_point now)
{
    if (!since)
        return "00:00:00";
    double seconds = std::chrono::duration<double>(now - *since).count();
    if (!(seconds > 0))
        seconds = 0;
    return RecordDeck::clock(std::uint64_t(seconds * 1000));
}

// --- Program ---

GoLiveProgram::GoLiveProgram(std::shared_ptr<DisplayPreview> preview, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_badge(new ProgramBadge(this))
    , m_frames(new QTimer(this))
{
    setObjectName("goLiveProgram");
    setAccessibleName("Program picture");
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(160);
    m_badge->move(14, 14);
    // While the picture shows, each new preview frame that shows other pixels replaces it; a still
    // screen's frames are looked at once and drawn no more.
    m_frames->setInterval(33);
    connect(m_frames, &QTimer::timeout, this, [this] {
        const auto& image = m_preview->image();
        if (image == m_drawn)
            return;
        if (image && m_drawn && PreviewPictures::same(*image, *m_drawn)) {
            m_drawn = image;
            return;
        }
        update();
    });
    redraw();
}

void GoLiveProgram::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_frames->start();
}

void GoLiveProgram::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_frames->stop();
}

void GoLiveProgram::redraw()
{
    m_badge->setContent("Program", 0, 0, QString::fromStdString(GoLiveTexts::badgeDetail(*m_preview)));
    m_badge->adjustSize();
    // The page redraws every second; the picture's frame changes only as the stream starts or stops.
    if (m_drawnLive != m_preview->compositor().isPublishing())
        update();
}

void GoLiveProgram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    painter.setClipPath(clip);
    painter.fillRect(rect(), Qt::black);
    m_drawn = m_preview->image();
    if (const QImage& picture = fitted(); !picture.isNull()) {
        QRectF target(QPointF(0, 0), picture.deviceIndependentSize());
        target.moveCenter(QRectF(rect()).center());
        painter.drawImage(target.topLeft(), picture);
    } else {
        painter.setPen(ZephylTheme::muted());
        painter.setFont(ZephylTheme::font(13));
        painter.drawText(rect(), Qt::AlignCenter, "Waiting for the picture");
    }
    painter.setClipping(false);
    const bool live = m_preview->compositor().isPublishing();
    m_drawnLive = live;
    const double width = live ? 2 : 1;
    painter.setPen(QPen(live ? ZephylTheme::tally() : ZephylTheme::line(), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
}

const QImage& GoLiveProgram::fitted()
{
    const auto& image = m_drawn;
    if (!image || image->width <= 0 || image->height <= 0
        || image->bgra.size() < std::size_t(image->width) * std::size_t(image->height) * 4) {
        m_fitted = QImage();
        m_fittedFrom.reset();
        return m_fitted;
    }
    // Scaled once per picture at the screen's own pixels, so a repaint is a plain copy.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(image->width, image->height).scaled(QSizeF(size()) * ratio, Qt::KeepAspectRatio)).toSize();
    if (image == m_fittedFrom && m_fitted.size() == pixels)
        return m_fitted;
    m_fittedFrom = image;
    if (pixels.isEmpty()) {
        m_fitted = QImage();
        return m_fitted;
    }
    if (m_fitted.size() != pixels || m_fitted.format() != QImage::Format_ARGB32)
        m_fitted = QImage(pixels, QImage::Format_ARGB32);
    m_fitted.setDevicePixelRatio(ratio);
    if (!PixelImage::scaleBGRA(image->bgra.data(), image->width, image->height, static_cast<std::size_t>(image->width) * 4,
            m_fitted.bits(), m_fitted.width(), m_fitted.height(), static_cast<std::size_t>(m_fitted.bytesPerLine())))
        m_fitted.fill(Qt::black);
    // Premultiplied once here, so that drawing it blends without a conversion at every paint.
    m_fitted.convertTo(QImage::Format_ARGB32_Premultiplied);
    return m_fitted;
}

// --- Statistics ---

GoLiveStats::GoLiveStats(std::shared_ptr<DisplayPreview> preview, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
{
    setObjectName("goLiveStats");
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    const char* labels[4] = {"Output", "Frame rate", "Quality", "Uptime"};
    for (int index = 0; index < 4; ++index) {
        auto* cell = m_cells[index] = new QWidget(this);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(Space::roomy, Space::largeWide, Space::roomy, Space::largeWide);
        stack->setSpacing(Space::small);
        stack->addWidget(new Kicker(labels[index], ZephylTheme::muted(), cell));
        auto* values = new QHBoxLayout;
        values->setSpacing(Space::small);
        m_values[index] = label(QString(), ZephylTheme::monoFont(22, ZephylTheme::Weight::medium), ZephylTheme::faint(), cell);
        m_values[index]->setObjectName(QString("stat") + labels[index]);
        values->addWidget(m_values[index], 0, Qt::AlignBaseline);
        if (index == 1)
            values->addWidget(label("fps", ZephylTheme::monoFont(13), ZephylTheme::faint(), cell), 0, Qt::AlignBaseline);
        values->addStretch(1);
        stack->addLayout(values);
        if (index == 1) {
            m_restarts = label("0 encoder restarts", ZephylTheme::font(12), ZephylTheme::faint(), cell);
            m_restarts->setObjectName("statEncoderRestarts");
            stack->addWidget(m_restarts);
        }
        if (index < 3)
            m_lines[index] = new HairLine(true, this);
    }
    place(true);
}

void GoLiveStats::place(bool oneRow)
{
    if (m_grid->count() > 0 && oneRow == m_oneRow)
        return;
    m_oneRow = oneRow;
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    // One row of four, or two of two where the page is narrower than the four take.
    for (int index = 0; index < 4; ++index) {
        const int row = oneRow ? 0 : index / 2;
        const int column = oneRow ? index * 2 : index % 2 * 2;
        m_grid->addWidget(m_cells[index], row, column);
        m_grid->setColumnStretch(column, 1);
    }
    for (int index = 0; index < 3; ++index) {
        m_lines[index]->setVisible(oneRow || index != 1);
        if (oneRow)
            m_grid->addWidget(m_lines[index], 0, index * 2 + 1);
        else if (index != 1)
            m_grid->addWidget(m_lines[index], index / 2, 1);
    }
    for (int column = 4; column < 7; ++column)
        m_grid->setColumnStretch(column, oneRow && column % 2 == 0 ? 1 : 0);
}

void GoLiveStats::fit()
{
    int oneRow = 3 * m_lines[0]->sizeHint().width();
    for (const QWidget* cell : m_cells)
        oneRow += cell->minimumSizeHint().width();
    place(width() >= oneRow);
}

void GoLiveStats::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

void GoLiveStats::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fit();
}

QSize GoLiveStats::minimumSizeHint() const
{
    int widest = 0;
    for (const QWidget* cell : m_cells)
        widest = std::max(widest, cell->minimumSizeHint().width());
    return {2 * widest + m_lines[0]->sizeHint().width(), QWidget::minimumSizeHint().height()};
}

void GoLiveStats::redraw(std::optional<std::chrono::steady_clock::time_point> liveSince,
    std::chrono::steady_clock::time_point now)
{
    const Compositor& compositor = m_preview->compositor();
    const OutputFrame size = deliveredSize(*m_preview);
    m_values[0]->setText(size.width < 1 ? QString::fromUtf8("\u2014")
                                        : QString("%1\u00D7%2").arg(size.width).arg(size.height));
    const bool publishing = compositor.isPublishing();
    m_values[1]->setText(!publishing ? QString::fromStdString(rate(compositor))
            : m_measured               ? QString::number(std::lround(*m_measured))
                                       : QString::fromUtf8("\u2014"));
    m_values[2]->setText(compositor.recordPace().quality == RecordQuality::high ? "High" : "Standard");
    m_values[3]->setText(QString::fromStdString(GoLiveTexts::uptime(liveSince, now)));
    const QColor color = compositor.isPublishing() ? ZephylTheme::text() : ZephylTheme::faint();
    for (QLabel* value : m_values)
        recolor(value, color);
    fit();
}

void GoLiveStats::setEncoder(std::optional<double> measuredFramesPerSecond, int restarts)
{
    m_measured = measuredFramesPerSecond;
    m_restarts->setText(QString("%1 encoder %2").arg(restarts).arg(restarts == 1 ? "restart" : "restarts"));
    recolor(m_restarts, restarts > 0 ? ZephylTheme::amber() : ZephylTheme::faint());
    fit();
}

QString GoLiveStats::restartsText() const
{
    return m_restarts->text();
}

QStringList GoLiveStats::values() const
{
    QStringList shown;
    for (QLabel* value : m_values)
        shown << value->text();
    return shown;
}

void GoLiveStats::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ZephylTheme::line(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// --- Pre-flight ---

GoLivePreflight::GoLivePreflight(std::shared_ptr<DisplayPreview> preview, std::shared_ptr<CameraMicFeed> devices,
    QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_devices(std::move(devices))
{
    setObjectName("goLivePreflight");
    setToolTip("Your microphone is included in the live stream and the library take. System audio stays out.");
    // The checks wrap onto further lines where the page is narrower than the row.
    auto* row = new FlowLayout(Space::sectionGap, this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new Kicker("Pre-flight", ZephylTheme::muted(), this));
    for (auto*& check : m_checks) {
        check = new QWidget(this);
        auto* line = new QHBoxLayout(check);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(Space::compact);
        line->addWidget(new SymbolView(KitSymbol::checkmark, 12, ZephylTheme::signal(), ZephylTheme::Weight::bold, check));
        auto* text = label(QString(), ZephylTheme::font(13), ZephylTheme::text(), check);
        text->setObjectName("checkText");
        line->addWidget(text);
        row->addWidget(check);
    }
}

GoLiveTexts::DestinationsCheck GoLiveTexts::destinationsCheck(const std::vector<StreamPresetRecord>& presets)
{
    int enabled = 0;
    std::string troubled;
    for (const auto& record : presets) {
        if (!record.enabled)
            continue;
        ++enabled;
        // The test's sentence up to its first full stop: "Server unreachable. Nothing was published."
        if (record.lastTest.starts_with("Server unreachable") && troubled.empty())
            troubled = record.name + ": " + record.lastTest.substr(0, record.lastTest.find('.') + 1);
    }
    std::string text = std::to_string(enabled) + (enabled == 1 ? " destination on" : " destinations on");
    if (!troubled.empty())
        text += " \u00B7 " + troubled;
    return {enabled > 0 && troubled.empty(), text};
}

void GoLivePreflight::redraw(const std::vector<StreamPresetRecord>& presets)
{
    const auto set = [](QWidget* check, bool passes, const QString& pass, const QString& fail) {
        auto* old = check->findChild<SymbolView*>();
        if (old->symbol() != (passes ? KitSymbol::checkmark : KitSymbol::exclamationCircle)) {
            // The symbol's colour goes with it: a new view for a new state.
            auto* line = static_cast<QHBoxLayout*>(check->layout());
            line->removeWidget(old);
            delete old;
            line->insertWidget(0, new SymbolView(passes ? KitSymbol::checkmark : KitSymbol::exclamationCircle, 12,
                                      passes ? ZephylTheme::signal() : ZephylTheme::amber(), ZephylTheme::Weight::bold, check));
        }
        check->findChild<QLabel*>("checkText")->setText(passes ? pass : fail);
    };
    set(m_checks[0], !GoLivePageModel::ffmpegPath().empty(), "ffmpeg ready", "ffmpeg not found");
    const GoLiveTexts::DestinationsCheck destinations = GoLiveTexts::destinationsCheck(presets);
    set(m_checks[1], destinations.passes, QString::fromStdString(destinations.text),
        QString::fromStdString(destinations.text));
    const int fps = m_devices ? m_devices->cameraFramesPerSecond() : 0;
    m_checks[2]->setVisible(m_preview->compositor().isCameraEnabled());
    set(m_checks[2], fps > 0, QString("Camera %1 fps").arg(fps), "Camera has no frames");
    set(m_checks[3], m_preview->image() != nullptr, "Picture ready", "No picture yet");
}

QStringList GoLivePreflight::checks() const
{
    QStringList shown;
    for (QWidget* check : m_checks)
        if (!check->isHidden())
            shown << check->findChild<QLabel*>("checkText")->text();
    return shown;
}

} // namespace ostrel
