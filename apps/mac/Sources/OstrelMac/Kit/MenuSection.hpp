// A titled section of a drop-down menu: its title as a kicker line, a hairline before every
// section but the first. The application's style sheet draws QMenu::addSection as a bare
// separator, title and all, so a menu built of sections would open on an empty one and never show
// what its sections are. Main thread; nothing throws.
#pragma once

#include <QString>

class QMenu;

namespace ostrel {

// The title is the section's action text too (disabled, never chosen), as the accessible name.
void addMenuSection(QMenu& menu, const QString& title);

} // namespace ostrel
