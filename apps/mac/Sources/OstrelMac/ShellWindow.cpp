#include "ShellWindow.hpp"

#include "OwedFrames.hpp"
#include "ShellServices.hpp"
#include "ShellView.hpp"
#include "Controllers/StudioMenuCommands.hpp"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

namespace ostrel {

ShellWindow::ShellWindow(ShellServices& services, QWidget* parent)
    : QMainWindow(parent)
    , m_view(new ShellView(services, this))
{
    setObjectName("shellWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Ostrel");
    resize(defaultSize);
    // No minimum of its own: the window's layout makes it the view's minimum with the menu bar
    // above it, so the smallest window cuts no page.
    setCentralWidget(m_view);

    QMenu* application = menuBar()->addMenu("Ostrel");
    application->setObjectName("applicationMenu");
    QAction* newWindow = application->addAction("New Window");
    newWindow->setObjectName("new-window");
    newWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(newWindow, &QAction::triggered, this, [&services] { services.newWindow(); });
    QAction* updates = application->addAction(QStringLiteral("Check for Updates\u2026"));
    updates->setObjectName("check-for-updates");
    connect(updates, &QAction::triggered, this, [&services] { services.checkForUpdates(); });
    application->addSeparator();
    QAction* quit = application->addAction("Quit");
    quit->setObjectName("quit");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [&services] { services.quit(); });
    m_commands = new StudioMenuCommands(services.menu, *menuBar());
}

ShellWindow::~ShellWindow()
{
    // Let go of the studio and hidden here, while the window is whole: a take this window owned
    // ends with it, and the recovery banner that hears of it builds its rows again; its pages stop
    // their players as they hide, and the rows that change then are laid out again. Left to
    // QWidget's destructor, both would build widgets inside a window already half destroyed.
    m_view->disappear();
    hide();
}

void ShellWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    m_view->appear();
    if (isActiveWindow())
        m_view->becameKey();
}

void ShellWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_view->becameKey();
}

void ShellWindow::closeEvent(QCloseEvent* event)
{
    // The window hides once its close is taken.
    OwedFrames::settle({this});
    m_view->disappear();
    event->accept();
    emit closed();
}

} // namespace ostrel
