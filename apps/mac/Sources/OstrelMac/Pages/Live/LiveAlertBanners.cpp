#include "Pages/Live/LiveAlertBanners.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Live/LiveAlerts.hpp"
#include "Live/SimulcastSession.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ostrel {

LiveAlertBanners::LiveAlertBanners(std::shared_ptr<LiveAlerts> controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(std::move(controller))
    , m_rows(new QVBoxLayout)
    , m_note(new NoteLine(QString(), ZephylTheme::amber(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::regular);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(Space::regular);
    column->addLayout(m_rows);
    m_note->setObjectName("liveNotificationsNote");
    m_note->setTextFormat(Qt::PlainText);
    column->addWidget(m_note);
    QPointer<LiveAlertBanners> self(this);
    m_observer = m_controller->addObserver([self] {
        if (self)
            self->redraw();
    });
    redraw();
}

LiveAlertBanners::~LiveAlertBanners()
{
    m_controller->removeObserver(m_observer);
}

void LiveAlertBanners::redraw()
{
    // A row's own button may be what asked for this redraw: old rows leave once its click is done.
    clearLayout(*m_rows);
    for (const auto& alert : m_controller->monitor().state().alerts())
        m_rows->addWidget(makeRow(alert));
    m_note->setNote(m_controller->notifier()->denied() ? QString::fromUtf8(deniedNote) : QString());
}

QWidget* LiveAlertBanners::makeRow(const LiveWatchdogAlert& alert)
{
    auto* card = new PaperCard(ZephylTheme::raised(), 10, ZephylTheme::line(), this);
    card->setObjectName("liveAlertRow");
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Space::mediumWide, Space::mediumWide, Space::mediumWide, Space::mediumWide);
    row->setSpacing(Space::mediumWide);
    card->content()->addLayout(row);

    auto* symbol = new SymbolView(KitSymbol::exclamationCircle, 12, ZephylTheme::text(),
        ZephylTheme::Weight::regular, card);
    symbol->setAccessibleName(QString());
    row->addWidget(symbol, 0, Qt::AlignTop);
    const QString message = QString::fromStdString(alert.message);
    // Destination names and server texts come from outside: never rich text.
    auto* text = new QLabel(message, card);
    text->setObjectName("liveAlertMessage");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(ZephylTheme::font(12));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, ZephylTheme::text());
    text->setPalette(palette);
    row->addWidget(text, 1, Qt::AlignTop);
    row->addSpacing(Space::tight);

    if (alert.destinationID) {
        auto* retry = new KitButton("Retry", OutlineButtonStyle {}, card);
        retry->setObjectName("liveAlertRetry");
        retry->setAccessibleName("Retry destination");
        const std::weak_ptr<FreedesktopLiveNotifier> notifier = m_controller->notifier();
        const std::string destination = *alert.destinationID;
        connect(retry, &KitButton::clicked, this, [notifier, destination] {
            if (const auto owner = notifier.lock())
                if (const auto session = owner->session())
                    (void)session->retry(destination);
        });
        row->addWidget(retry, 0, Qt::AlignTop);
    }
    auto* dismiss = new KitButton("Dismiss", OutlineButtonStyle {}, card);
    dismiss->setObjectName("liveAlertDismiss");
    dismiss->setAccessibleName(QString("Dismiss: ").append(message));
    const std::weak_ptr<LiveAlerts> controller = m_controller;
    connect(dismiss, &KitButton::clicked, this, [controller, id = alert.id] {
        if (const auto owner = controller.lock())
            owner->dismiss(id);
    });
    row->addWidget(dismiss, 0, Qt::AlignTop);
    return card;
}

} // namespace ostrel
