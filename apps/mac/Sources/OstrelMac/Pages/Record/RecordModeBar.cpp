/*
 * Builds the record pages' bar, with title and status chip on the leading side and the mode
 * segment on the trailing side. The shown page's section picks the starting segment, and a later
 * pick is turned back into a section and handed to the callback.
 */
#include "Pages/Record/RecordModeBar.hpp"

#include "Kit/PageFrame.hpp"
#include "Kit/SelectionControls.hpp"
#include "Pages/Record/StatusChip.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

namespace ostrel {

namespace {

// Must stay in the order of the segment's labels in the constructor, since a position is the only
// link between them: index 1 is labelled "Standard" and opens the studio section.
constexpr std::array<ShellSection, 3> modeSections {ShellSection::quick, ShellSection::studio, ShellSection::project};

} // namespace

RecordModeBar::RecordModeBar(ShellSection section, std::shared_ptr<DisplayPreview> preview,
    const CaptureController& captures, const StudioChanges& studio, std::function<void(ShellSection)> open,
    QWidget* parent)
    : QWidget(parent)
    , m_modes(new PaperSegment({"Quick", "Standard", "Multi-track"}, SegmentSize::bar, ZephylTheme::surface(), false))
    , m_chip(new StatusChip(std::move(preview), captures, studio))
{
    setObjectName("recordModeBar");
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* bar = new PageBar(64, 28, 28, this);
    frame->addWidget(bar);
    auto* leading = new QWidget(bar);
    auto* row = new QHBoxLayout(leading);
    row->setContentsMargins(0, 0, 0, 0);
    // A bar's gap between its controls, which leaves the status chip its room at the window's
    // smallest size.
    row->setSpacing(Space::mediumWide);
    row->addWidget(new PageTitle("Record", leading));
    m_chip->setParent(leading);
    row->addWidget(m_chip);
    bar->addLeading(leading);
    m_modes->setParent(bar);
    m_modes->setObjectName("recordModes");
    m_modes->setAccessibleName("Record mode");
    bar->addTrailing(m_modes);
    // A section outside the three modes sets no selection here.
    for (std::size_t i = 0; i < modeSections.size(); ++i) {
        if (modeSections[i] == section)
            m_modes->setSelection(static_cast<int>(i));
    }
    // Connected after the starting selection, so setting that one cannot open a page. An empty
    // callback or an index out of range does nothing.
    connect(m_modes, &PaperSegment::picked, this, [open = std::move(open)](int index) {
        if (open && index >= 0 && index < static_cast<int>(modeSections.size()))
            open(modeSections[static_cast<std::size_t>(index)]);
    });
}

} // namespace ostrel
