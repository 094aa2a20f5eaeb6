#include "RecoveryBanner.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

namespace {

QLabel* text(const QString& value, double size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setFont(ZephylTheme::font(size));
    label->setWordWrap(true);
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, color);
    label->setPalette(ink);
    return label;
}

} // namespace

RecoveryBanner::RecoveryBanner(StudioMenu& menu, std::string windowID, QWidget* parent)
    : QWidget(parent)
    , m_menu(&menu)
    , m_windowID(std::move(windowID))
    , m_rows(new QVBoxLayout)
    , m_message(text(QString(), 12, ZephylTheme::amber(), this))
{
    setObjectName("recoveryBanner");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(text("These recordings did not finish saving.", 13, ZephylTheme::text(), this));
    column->addLayout(m_rows);
    column->addWidget(text(QString::fromUtf8(LibraryRecoveryBanner::dismissNote), 11, ZephylTheme::faint(), this));
    column->addWidget(m_message);
    m_message->setObjectName("recoveryMessage");
    connect(&menu, &StudioMenu::changed, this, &RecoveryBanner::refresh);
    refresh();
}

void RecoveryBanner::refresh()
{
    if (!m_menu)
        return;
    const std::vector<LibraryRecovery> offers = m_menu->recoveryBannerOffers();
    std::string shown = m_menu->recoveryMessage();
    for (const LibraryRecovery& offer : offers)
        shown += "\n" + offer.id + "\t" + offer.kind + "\t" + offer.path;
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_offers = static_cast<int>(offers.size());
    clearLayout(*m_rows);
    for (const LibraryRecovery& offer : offers) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(text(QString::fromStdString(LibraryRecoveryBanner::line(offer.kind, offer.path)), 12,
                           ZephylTheme::muted(), this), 1);
        auto* open = new KitButton("Open", OutlineButtonStyle {}, this);
        auto* dismiss = new KitButton("Dismiss", TextButtonStyle {ZephylTheme::muted()}, this);
        connect(open, &QAbstractButton::clicked, this, [this, id = offer.id] {
            if (m_menu)
                m_menu->openRecovery(id, m_windowID);
        });
        connect(dismiss, &QAbstractButton::clicked, this, [this, id = offer.id] {
            if (m_menu)
                m_menu->dismissRecovery(id);
        });
        row->addWidget(open);
        row->addWidget(dismiss);
        m_rows->addLayout(row);
    }
    m_message->setText(QString::fromStdString(LibraryRecoveryBanner::bannerNote(m_menu->recoveryMessage())));
    m_message->setVisible(!m_message->text().isEmpty());
}

} // namespace ostrel
