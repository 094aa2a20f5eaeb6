/*
 * Shows and hides a share-link card in answer to upload notices. The constructor registers an
 * observer, whose handler checks the notice's JSON and hands a usable link to present(); the close
 * button goes to dismiss(). Both only change m_link or m_visible and leave it to apply() to bring
 * the row and the widget's visibility in line with them. The destructor takes the observer out
 * again.
 */
#include "Kit/UploadToast.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/Paper.hpp"
#include "Kit/ShareLinkRow.hpp"
#include "Share/ShareConstants.hpp"
#include "Support/NotificationCenter.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

constexpr int cardWidth = 420;
constexpr double cardRadius = 12;

} // namespace

UploadToast::UploadToast(ShareKitServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(services.resolved())
    , m_row(new ShareLinkRow({}, m_services, this))
    , m_close(new KitButton(QStringLiteral("×"), IconButtonStyle {28, 7, Paper::track()}, this))
{
    setObjectName("uploadToast");
    setAccessibleName("Share ready");
    setMaximumWidth(cardWidth);
    // paintEvent draws a rounded card, so the corners outside it must stay unfilled.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* title = new QLabel("Share link ready", this);
    title->setObjectName("uploadToast-title");
    title->setFont(ZephylTheme::font(13, ZephylTheme::Weight::semibold));
    QPalette ink = title->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::text());
    title->setPalette(ink);
    m_close->setObjectName("uploadToast-close");
    m_close->setAccessibleName("Close");
    m_close->setFont(ZephylTheme::font(11, ZephylTheme::Weight::semibold));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(title);
    column->addWidget(m_row);
    row->addLayout(column, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 16);
    // The widget takes ownership of the effect.
    setGraphicsEffect(shadow);

    connect(m_close, &KitButton::clicked, this, &UploadToast::dismiss);
    if (m_services.notifications) {
        // The handler holds a QPointer, not a bare this, so a call that arrives once the toast is
        // gone finds null and returns.
        m_observer = m_services.notifications->addObserver(std::string(ShareConstants::uploadNotification),
            [toast = QPointer<UploadToast>(this)](const Notification& notice) {
                if (!toast || !notice.userInfo.is_object())
                    return;
                const auto link = notice.userInfo.find("link");
                // The type is checked before get<std::string>(), which throws on a value that is
                // not a string.
                if (link == notice.userInfo.end() || !link->is_string())
                    return;
                // The link goes in first, so that the copy failure is shown on a row that already
                // holds the link it belongs to.
                toast->present(QString::fromStdString(link->get<std::string>()));
                const auto failure = notice.userInfo.find("copyFailure");
                if (failure != notice.userInfo.end() && failure->is_string() && toast->presented())
                    toast->m_row->showCopyFailure(failure->get<std::string>());
            });
    }
    // m_visible is still false here, so this hides the toast explicitly; Qt would otherwise show
    // it along with its parent.
    apply();
}

UploadToast::~UploadToast()
{
    if (m_services.notifications)
        m_services.notifications->removeObserver(m_observer);
}

void UploadToast::present(const QString& link)
{
    if (link.isEmpty())
        return;
    m_link = link;
    m_visible = true;
    apply();
}

// m_link is kept, so link() still returns the last link after the card is closed, and a notice
// with the same link brings the card back.
void UploadToast::dismiss()
{
    m_visible = false;
    apply();
}

void UploadToast::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::roundedCard(painter, QRectF(rect()), cardRadius, Paper::floatFill(), Paper::floatEdge());
}

void UploadToast::apply()
{
    m_row->setLink(m_link);
    setVisible(presented());
}

} // namespace ostrel
