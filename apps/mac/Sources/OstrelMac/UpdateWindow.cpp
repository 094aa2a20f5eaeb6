/*
 * Shows one fixed sentence, held at the top by the stretch below it; the window and its label
 * carry the same object names as those of UpdateCheckWindow, so a lookup by name works for either.
 */
#include "UpdateWindow.hpp"

#include "ZephylTheme.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

UpdateWindow::UpdateWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(identifier);
    setWindowTitle("Software Update");
    resize(440, 240);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    auto* line = new QLabel("Updates are not checked in this build.", this);
    line->setObjectName("updateStatus");
    line->setFont(ZephylTheme::font(13));
    line->setWordWrap(true);
    column->addWidget(line);
    column->addStretch(1);
}

} // namespace ostrel
