/*
 * Builds a clickable header over the content and draws the group from two inputs: the desk's state
 * for its fold and the summary text last set. A click writes the flipped state to the desk and
 * then calls refresh(), which reads it back, so the group keeps no open flag of its own that could
 * drift from the desk's. The content is reparented to the group and is deleted with it.
 */
#include "Pages/Looks/StudioFoldGroup.hpp"

#include "Kit/KitSymbols.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Studio/StudioFoldDesk.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// The header: its whole rectangle takes the click.
class FoldHeader final : public QAbstractButton {
public:
    explicit FoldHeader(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // QAbstractButton leaves painting to its subclasses, so this override is required; it draws
    // nothing because the labels, dot and chevron inside the header draw themselves.
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

StudioFoldGroup::StudioFoldGroup(StudioFold fold, StudioFoldDesk& desk, const QString& title, QWidget* content,
    QWidget* parent)
    : QWidget(parent)
    , m_fold(fold)
    , m_desk(desk)
    , m_header(new FoldHeader(this))
    , m_title(new QLabel(title.isEmpty() ? QString::fromUtf8(StudioFolds::title(fold).data()) : title, m_header))
    , m_summary(new QLabel(m_header))
    , m_changed(new StatusDot(ZephylTheme::amber(), 6, m_header))
    , m_chevron(new SymbolView(KitSymbol::chevronDown, 11, ZephylTheme::muted(), ZephylTheme::Weight::semibold, m_header))
    , m_content(content)
{
    setObjectName(QString("fold-") + QString::fromUtf8(StudioFolds::id(fold).data()));
    m_header->setAccessibleName(m_title->text());
    auto* column = new QVBoxLayout(this);
    column->setSpacing(Space::roomy);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::mediumWide);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::hair);
    m_title->setFont(ZephylTheme::font(14, ZephylTheme::Weight::semibold));
    m_summary->setFont(ZephylTheme::font(12));
    // With its width hint ignored, a long summary cannot widen the column.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette ink = m_summary->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::muted());
    m_summary->setPalette(ink);
    texts->addWidget(m_title);
    texts->addWidget(m_summary);
    row->addLayout(texts, 1);
    row->addWidget(m_changed);
    row->addWidget(m_chevron);
    m_changed->hide();
    column->addWidget(m_header);
    m_content->setParent(this);
    column->addWidget(m_content);
    // Only this group is redrawn here; another group of the same fold follows once its own
    // refresh() runs.
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        m_desk.set(m_fold, !m_desk.isOpen(m_fold));
        refresh();
    });
    refresh();
}

void StudioFoldGroup::setSummary(const QString& summary)
{
    m_summaryText = summary;
    refresh();
}

void StudioFoldGroup::setChanged(bool changed)
{
    m_changed->setVisible(changed);
}

bool StudioFoldGroup::isOpen() const
{
    return m_desk.isOpen(m_fold);
}

QString StudioFoldGroup::summaryShown() const
{
    // Asks about visibility relative to the group, so the answer holds even while the page itself
    // is not on screen.
    return m_summary->isVisibleTo(this) ? m_summaryText : QString();
}

void StudioFoldGroup::refresh()
{
    const bool open = isOpen();
    m_content->setVisible(open);
    m_summary->setVisible(!open && !m_summaryText.isEmpty());
    // Cut from the full text kept in m_summaryText, so a shortened summary is not shortened again.
    // The floor of 60 leaves some text when the label is narrower: a width of 20 still elides at
    // 60.
    m_summary->setText(QFontMetrics(m_summary->font()).elidedText(m_summaryText, Qt::ElideRight,
        std::max(60, m_summary->width())));
    m_summary->setToolTip(m_summaryText);
    m_chevron->setSymbol(open ? KitSymbol::chevronUp : KitSymbol::chevronDown);
    m_header->setMinimumHeight(open ? 18 : 38);
    m_header->setAccessibleDescription(open ? "Open" : "Closed");
    layout()->setContentsMargins(Space::sectionGap, open ? Space::section : Space::medium, Space::sectionGap,
        open ? Space::sectionGap : Space::medium);
}

void StudioFoldGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - ZephylTheme::hairline, width(), ZephylTheme::hairline), ZephylTheme::line());
}

} // namespace ostrel
