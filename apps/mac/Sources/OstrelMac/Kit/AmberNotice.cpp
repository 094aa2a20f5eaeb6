#include "Kit/AmberNotice.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/Paper.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

struct NoticeMetrics {
    int spacing, symbol, vertical, leading, trailing;
    double radius;
    FillButtonStyle action;
};

NoticeMetrics metrics(bool compact)
{
    using ZephylTheme::Weight;
    if (compact)
        return {12, 14, 10, 14, 12, 10, {ZephylTheme::amber(), Paper::onAmber(), 28, 7, 12, Weight::semibold, 12}};
    return {14, 16, 14, 16, 16, 12, {ZephylTheme::amber(), Paper::onAmber(), 32, 8, 13, Weight::semibold, 14}};
}

QLabel* coloured(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, color);
    label->setPalette(colours);
    return label;
}

} // namespace

AmberNotice::AmberNotice(const QString& symbol, const QString& title, const QString& detail, const QString& action,
    const QString& quiet, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_compact(compact)
{
    using ZephylTheme::Weight;
    const NoticeMetrics size = metrics(compact);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(size.leading, size.vertical, size.trailing, size.vertical);
    row->setSpacing(size.spacing);
    auto* mark = new SymbolView(KitSymbols::named(symbol.toStdString()).value_or(KitSymbol::dot), size.symbol,
        ZephylTheme::amber(), Weight::semibold, this);
    mark->setObjectName("noticeSymbol");
    row->addWidget(mark, 0, Qt::AlignVCenter);

    if (compact) {
        QString run = QStringLiteral("<span style=\"color:%1\">%2</span>")
                          .arg(ZephylTheme::text().name(), title.toHtmlEscaped());
        if (!detail.isEmpty())
            run += QStringLiteral(" <span style=\"color:%1\">%2</span>").arg(ZephylTheme::muted().name(), detail.toHtmlEscaped());
        QLabel* text = coloured(run, ZephylTheme::font(13), ZephylTheme::text(), this);
        text->setObjectName("noticeText");
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text, 1);
    } else {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        QLabel* heading = coloured(title, ZephylTheme::font(14, Weight::semibold), ZephylTheme::text(), this);
        heading->setObjectName("noticeTitle");
        heading->setWordWrap(true);
        column->addWidget(heading);
        if (!detail.isEmpty()) {
            QLabel* text = coloured(detail, ZephylTheme::font(13), ZephylTheme::muted(), this);
            text->setObjectName("noticeDetail");
            text->setWordWrap(true);
            column->addWidget(text);
        }
        row->addLayout(column, 1);
    }
    if (!action.isEmpty()) {
        m_action = new KitButton(action, size.action, this);
        m_action->setObjectName("noticeAction");
        connect(m_action, &QAbstractButton::clicked, this, &AmberNotice::actionClicked);
        row->addWidget(m_action, 0, Qt::AlignVCenter);
    }
    if (!quiet.isEmpty()) {
        m_quiet = new KitButton(quiet, TextButtonStyle{ZephylTheme::muted(), 12, Weight::medium, 28, 10}, this);
        m_quiet->setObjectName("noticeQuiet");
        connect(m_quiet, &QAbstractButton::clicked, this, &AmberNotice::quietClicked);
        row->addWidget(m_quiet, 0, Qt::AlignVCenter);
    }
}

void AmberNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitPainting::roundedCard(painter, QRectF(rect()), metrics(m_compact).radius,
        ZephylTheme::withOpacity(ZephylTheme::amber(), 0.1), ZephylTheme::withOpacity(ZephylTheme::amber(), 0.3));
}

} // namespace ostrel
