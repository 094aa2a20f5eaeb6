/*
 * Shows the unfinished saves that the recovery controller offers, one amber row each, above a
 * message line and a fixed hint. The controller holds the state: its change signal leads to
 * refresh(), which rebuilds the rows from the current offers, and a click on a row only passes the
 * offer's id back. A row therefore goes away when the offers change, not through the click itself.
 */
#include "RecoveryBanner.hpp"

#include "Controllers/RecoveryController.hpp"
#include "Kit/AmberNotice.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

RecoveryBanner::RecoveryBanner(RecoveryController& recovery, std::string windowID, QWidget* parent)
    : QWidget(parent)
    , m_recovery(&recovery)
    , m_windowID(std::move(windowID))
    , m_rows(new QVBoxLayout)
    , m_message(new NoteLine(QString(), ZephylTheme::muted(), this))
{
    setObjectName("recoveryBanner");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    column->addLayout(m_rows);
    m_message->setObjectName("recoveryMessage");
    column->addWidget(m_message);
    auto* hint = new QLabel(QString::fromUtf8(LibraryRecoveryBanner::dismissNote), this);
    hint->setObjectName("recoveryHint");
    hint->setFont(ZephylTheme::font(12));
    hint->setWordWrap(true);
    QPalette faint = hint->palette();
    faint.setColor(QPalette::WindowText, ZephylTheme::faint());
    hint->setPalette(faint);
    column->addWidget(hint);
    connect(&recovery, &RecoveryController::changed, this, &RecoveryBanner::refresh);
    refresh();
}

void RecoveryBanner::refresh()
{
    if (!m_recovery)
        return;
    const std::vector<LibraryRecovery> offers = m_recovery->bannerOffers();
    std::string shown = m_recovery->message();
    // Joins all that the banner displays into one string to compare with the last one. A change
    // signal that alters none of it leaves the rows, and the keyboard focus in them, untouched.
    for (const LibraryRecovery& offer : offers)
        shown += "\n" + offer.id + "\t" + offer.kind + "\t" + offer.path;
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_offers = static_cast<int>(offers.size());
    clearLayout(*m_rows);
    for (const LibraryRecovery& offer : offers) {
        const QString line = QString::fromStdString(LibraryRecoveryBanner::line(offer.kind, offer.path));
        // Every kind other than "recording" is worded as an edit.
        const QString title = offer.kind == "recording" ? QStringLiteral("A recording did not finish saving.")
                                                        : QStringLiteral("An edit did not finish saving.");
        auto* row = new AmberNotice(QStringLiteral("arrow.counterclockwise"), title, line, QStringLiteral("Open"),
            QStringLiteral("Dismiss"), /*compact=*/true, this);
        row->setObjectName("recoveryOffer");
        row->setAccessibleName(line);
        // The id is copied into the handler, because `offers` is local and gone by the time of a
        // click.
        connect(row, &AmberNotice::actionClicked, this, [this, id = offer.id] {
            if (m_recovery)
                m_recovery->open(id, m_windowID);
        });
        connect(row, &AmberNotice::quietClicked, this, [this, id = offer.id] {
            if (m_recovery)
                m_recovery->dismiss(id);
        });
        m_rows->addWidget(row);
    }
    m_message->setNote(QString::fromStdString(LibraryRecoveryBanner::bannerNote(m_recovery->message())));
}

} // namespace ostrel
