/*
 * Builds the page once in the constructor: a titled bar for every section, and for quick and
 * studio also the picture with a strip below it for the count and the record note. Nothing is
 * rebuilt afterwards; the menu's change signal leads to refresh(), which rewrites the two labels
 * from the capture state. The text readers look only at the labels, so they report what was last
 * shown.
 */
#include "SectionPage.hpp"

#include "BubblePicture.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/PageFrame.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <variant>

namespace ostrel {

namespace {

constexpr double barHeight = 56;
constexpr double padding = 24;

QLabel* line(const QFont& font, const QColor& color, const char* name, QWidget* parent)
{
    QLabel* label = kitLabel({}, font, color, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

SectionPage::SectionPage(ShellSection section, std::shared_ptr<DisplayPreview> preview, StudioMenu& menu, QWidget* parent)
    : QWidget(parent)
    , m_section(section)
    , m_menu(&menu)
{
    setObjectName("sectionPage");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new PageBar(barHeight, padding, padding, this);
    auto* title = new PageTitle(QString::fromUtf8(ShellSections::rawValue(section)), bar);
    title->setObjectName("pageTitle");
    bar->addLeading(title);
    column->addWidget(bar);

    const bool record = section == ShellSection::quick || section == ShellSection::studio;
    // Returning here leaves the picture and both labels null and makes no connection to the menu,
    // which is why the readers and refresh() test the pointers first.
    if (!record) {
        column->addStretch(1);
        return;
    }
    auto* body = new QVBoxLayout;
    body->setContentsMargins(static_cast<int>(padding), static_cast<int>(padding), static_cast<int>(padding),
        static_cast<int>(padding));
    body->setSpacing(16);
    m_picture = new BubblePicture(std::move(preview), menu.windows(), menu.bubble(), menu,
        /*fillsStage=*/section == ShellSection::studio, this);
    body->addWidget(m_picture, 1);
    // Under the picture, starting at its left edge.
    auto* strip = new QWidget(this);
    strip->setObjectName("recordStatus");
    if (section == ShellSection::quick)
        strip->setMaximumWidth(BubblePicture::smallMaximumWidth);
    auto* status = new QHBoxLayout(strip);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(16);
    m_count = line(ZephylTheme::font(40, ZephylTheme::Weight::bold), ZephylTheme::tally(), "countdown", strip);
    m_recordNote = line(ZephylTheme::font(14, ZephylTheme::Weight::medium), ZephylTheme::muted(), "recordNote", strip);
    m_recordNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The status line keeps its place while the count comes and goes.
    QSizePolicy kept = m_count->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    m_count->setSizePolicy(kept);
    // While hidden the label's text is empty, so the retained size alone would have no digit's
    // width; this minimum reserves the room of one digit in the count's font.
    m_count->setMinimumWidth(QFontMetrics(m_count->font()).horizontalAdvance("3"));
    status->addWidget(m_count);
    status->addWidget(m_recordNote, 1);
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // With stretches of 1, 100 and 1 the strip takes nearly the whole row. On the quick page its
    // maximum width stops it earlier, and the two outer stretches share the rest equally.
    centred->addWidget(strip, 100);
    centred->addStretch(1);
    body->addLayout(centred);
    if (section == ShellSection::quick)
        body->addStretch(1);
    column->addLayout(body, 1);
    connect(&menu, &StudioMenu::changed, this, &SectionPage::refresh);
    refresh();
}

QString SectionPage::countText() const
{
    return m_count ? m_count->text() : QString();
}

QString SectionPage::recordNoteText() const
{
    return m_recordNote ? m_recordNote->text() : QString();
}

void SectionPage::refresh()
{
    if (!m_menu || !m_count)
        return;
    // The pointer is null in every phase but Counting. With secondsLeft at 2 the label shows "2";
    // in another phase it is emptied and hidden.
    const auto* counting = std::get_if<CapturePhases::Counting>(&m_menu->captures().capture());
    m_count->setText(counting ? QString::number(counting->secondsLeft) : QString());
    m_count->setVisible(counting != nullptr);
    m_recordNote->setText(QString::fromStdString(m_menu->captures().recordNote()));
}

} // namespace ostrel
