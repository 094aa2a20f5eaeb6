// A change to the library that the page offers: enabled when it can be made, else disabled, and
// while the catalog cannot be read disabled with the reason (LibraryPageTexts::editRefusal) as its
// tooltip, so no control offers what the catalog would refuse. Main thread.
#pragma once

#include <QString>

class QAction;
class QWidget;

namespace ostrel {

struct LibraryView;

// `usual` is the control's tooltip while the change can be made.
void offerChange(QWidget& control, const LibraryView& library, bool enabled = true, const QString& usual = {});
void offerChange(QAction& action, const LibraryView& library, bool enabled = true);

} // namespace ostrel
