/*
 * Both overloads ask editRefusal() first, and a refusal overrides the caller's enabled flag and
 * replaces the tooltip.
 */
#include "Pages/Library/LibraryOffer.hpp"

#include "Library/LibraryPageTexts.hpp"
#include "Pages/PageText.hpp"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace ostrel {

void offerChange(QWidget& control, const LibraryView& library, bool enabled, const QString& usual)
{
    const std::optional<std::string> refusal = LibraryPageTexts::editRefusal(library);
    // Without a refusal, an `enabled` of false still disables the control, but it keeps its usual
    // tooltip.
    control.setEnabled(enabled && !refusal);
    control.setToolTip(refusal ? pageText(*refusal) : usual);
    control.setAccessibleDescription(refusal ? pageText(*refusal) : QString());
}

void offerChange(QAction& action, const LibraryView& library, bool enabled)
{
    const std::optional<std::string> refusal = LibraryPageTexts::editRefusal(library);
    action.setEnabled(enabled && !refusal);
    // Qt falls back to the action's own text when its tooltip is empty.
    action.setToolTip(refusal ? pageText(*refusal) : QString());
    // A menu shows its items' tooltips only when told to.
    if (refusal)
        if (auto* menu = qobject_cast<QMenu*>(action.parent()))
            menu->setToolTipsVisible(true);
}

} // namespace ostrel
