/*
 * Lays the sidebar beside a stack of three areas and redraws them from the model. The model's
 * changed signal runs refresh(), which picks the area, shows or hides the bulk bar and opens the
 * Empty Trash question. The answer goes back to the model, whose next changed signal updates the
 * page. The bar belongs to no layout, so placeBulkBar() positions it by hand after a refresh or a
 * resize.
 */
#include "Pages/Library/LibraryPage.hpp"

#include "Kit/PageFrame.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Pages/Library/LibraryBrowse.hpp"
#include "Pages/Library/LibraryBulkBar.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/Library/LibrarySidebar.hpp"
#include "Pages/Library/LibraryTrashView.hpp"
#include "Pages/Library/LibraryPlayerPane.hpp"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int sidebarWidth = 248;
constexpr int bulkBarMargin = 28;

} // namespace

LibraryPage::LibraryPage(LibraryPageModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
{
    setObjectName(QStringLiteral("libraryPage"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    SideColumn* column = sidebarColumn(sidebarWidth, this);
    m_sidebar = new LibrarySidebar(model, column);
    column->content()->addWidget(m_sidebar, 1);
    row->addWidget(column);
    m_main = new QStackedWidget(this);
    m_browse = new LibraryBrowse(model, m_main);
    m_trash = new LibraryTrashView(model, m_main);
    m_pane = new LibraryPlayerPane(model, m_main);
    m_main->addWidget(m_browse);
    m_main->addWidget(m_trash);
    m_main->addWidget(m_pane);
    row->addWidget(m_main, 1);
    m_bulkBar = new LibraryBulkBar(model, this);
    connect(&model, &LibraryPageModel::changed, this, &LibraryPage::refresh);
    refresh();
}

QMessageBox* LibraryPage::trashConfirmation() const
{
    return m_confirm;
}

QWidget* LibraryPage::shownArea() const
{
    return m_main->currentWidget();
}

void LibraryPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_model)
        m_model->appear();
}

void LibraryPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_model)
        m_model->disappear();
}

void LibraryPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBulkBar();
}

void LibraryPage::refresh()
{
    if (!m_model)
        return;
    const LibraryPageModel& model = *m_model;
    // An open take wins over the chosen collection, so its pane shows even while the trash is
    // selected.
    if (model.opened())
        m_main->setCurrentWidget(m_pane);
    else if (model.collection() == LibraryCollection::trash())
        m_main->setCurrentWidget(m_trash);
    else
        m_main->setCurrentWidget(m_browse);
    m_bulkBar->setVisible(!model.opened() && !model.pickedTakes().empty());
    // Runs after setVisible(), because placeBulkBar() reads the bar's visibility to reserve or
    // give back its strip.
    placeBulkBar();
    // The signal can come again while the question is up; the m_confirm check keeps it to one box.
    if (model.confirmingTrash() && !m_confirm) {
        m_confirm = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Empty Trash? The files stay on disk."),
            QStringLiteral("Empty Trash? The files stay on disk."), QMessageBox::NoButton, this);
        m_confirm->setObjectName(QStringLiteral("emptyTrashConfirmation"));
        m_confirm->setTextFormat(Qt::PlainText);
        QPushButton* empty = m_confirm->addButton(QStringLiteral("Empty Trash"), QMessageBox::DestructiveRole);
        empty->setObjectName(QStringLiteral("confirmEmptyTrash"));
        m_confirm->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        // Escape presses Cancel, the only reject button, so it arrives here too. Both branches
        // clear the model's confirming flag, else a later refresh would ask again.
        connect(m_confirm, &QMessageBox::buttonClicked, this, [this, empty](QAbstractButton* button) {
            if (!m_model)
                return;
            if (button == empty)
                m_model->emptyTrash();
            else
                m_model->setConfirmingTrash(false);
        });
        // Once the box is deleted m_confirm reads null, which lets the next request build a new
        // one.
        connect(m_confirm, &QDialog::finished, m_confirm, &QObject::deleteLater);
        m_confirm->open();
    }
}

void LibraryPage::placeBulkBar()
{
    // The bar floats in a strip of its own at the bottom, so the cards scroll above it, never
    // under it.
    if (!m_bulkBar->isVisible()) {
        m_main->setContentsMargins(0, 0, 0, 0);
        return;
    }
    m_bulkBar->adjustSize();
    const QSize size = m_bulkBar->sizeHint();
    m_main->setContentsMargins(0, 0, 0, size.height() + bulkBarMargin + Space::medium);
    const QRect area = m_main->geometry();
    // The area's geometry ignores its contents margins, so the bar lands inside the reserved
    // strip. With an area at x 248, 800 wide and 700 high from y 0, a 300 by 44 bar goes to x 647
    // - 150 = 497 and y 699 - 28 - 44 = 627.
    m_bulkBar->setGeometry(area.center().x() - size.width() / 2, area.bottom() - bulkBarMargin - size.height(),
        size.width(), size.height());
    m_bulkBar->raise();
}

} // namespace ostrel
