// Regions of a page that are rebuilt from the model take their old rows down with this.
#pragma once

class QLayout;

namespace ostrel {

// Takes every item out of the layout (and out of the layouts it holds) and deletes the widgets
// later, as the click that asked for the rebuild may still be running in one of them; they are
// hidden at once, so that nothing stale is drawn meanwhile.
void clearLayout(QLayout& layout);

} // namespace ostrel
