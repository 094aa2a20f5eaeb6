#include "Kit/MenuSection.hpp"

#include "Kit/PageFrame.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QMenu>
#include <QWidgetAction>

namespace ostrel {

namespace {

// In line with the items' text (the style sheet's item padding), a little room above.
constexpr int titleInset = 10;
constexpr int titleTop = 6;
constexpr int titleBottom = 2;

} // namespace

void addMenuSection(QMenu& menu, const QString& title)
{
    if (!menu.isEmpty())
        menu.addSeparator();
    auto* kicker = new Kicker(title, ZephylTheme::muted());
    kicker->setContentsMargins(titleInset, titleTop, titleInset, titleBottom);
    kicker->setAccessibleName(title);
    auto* heading = new QWidgetAction(&menu);
    heading->setDefaultWidget(kicker);
    heading->setText(title);
    heading->setEnabled(false);
    menu.addAction(heading);
}

} // namespace ostrel
