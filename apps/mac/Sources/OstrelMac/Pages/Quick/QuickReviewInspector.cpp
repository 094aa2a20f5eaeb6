/*
 * Builds a column of sections once and then keeps their widgets in step with the review model. The
 * constructor calls the build functions in display order, and they fill the member pointers and
 * connect the controls to model calls. The model's changed signal runs present(), which writes
 * values, enabled states and visibility back into the same widgets and ends the click part in
 * presentClicks(). The click rows are the exception to the fixed widgets, since they are made
 * again when their texts differ. The draft's id links the parts: it marks the chosen row and
 * decides whether the motion chips can be pressed.
 */
#include "Pages/Quick/QuickReviewInspector.hpp"

#include "Capture/SourceBoard.hpp"
#include "Editor/PunchScale.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/MarkerLegendToggles.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/PageNotes.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ShareAccountControls.hpp"
#include "Kit/ShareLinkRow.hpp"
#include "Kit/ValueControls.hpp"
#include "Pages/InspectorSection.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Quick/QuickReviewModel.hpp"
#include "Pages/Quick/QuickReviewRows.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace ostrel {

namespace {

// The pieces join into one string with nothing between them, so each piece but the last ends in a
// space. The text tells the user what the controls do, so a change to their behaviour needs a
// change here too.
constexpr const char* pageNotes =
    "The take stays in the library. Save and Close leave Review. They do not delete the file. Apply zoom stores the "
    "chosen click's magnitude, length, and ease. Remove zoom clears it. A key marker is refused. Tutorial zooms each "
    "single and double click, Demo also zooms the start of a drag, and Talking head clears every zoom. A zoom already "
    "stored keeps its magnitude, length, and ease. Zoom single clicks, Zoom double-clicks, and Zoom drags add a zoom to "
    "that kind and leave the other clicks alone. Zoom all and Clear all change the chosen click and leave the others "
    "alone. Apply length and ease sets that length and ease on the chosen click and keeps its magnitude. A click with "
    "no zoom gains the default magnitude. Other clicks stay as they are. Single, Double, and Drag show only that kind "
    "of click. Single includes a click. Drag includes the start and the end. Pressing the same kind shows every click "
    "again. A hidden click leaves the choice. Next and previous stay on the clicks that are showing. The timeline is "
    "not written. Clicks, Drags, and Keys each show or hide that group. All three start on. Hiding one leaves the "
    "others. A hidden kind leaves the list and the timeline pins, and next and previous skip it. Zoom spans stay. The "
    "playing picture punches in on a stored zoom while that moment is on screen. A stored pan, fade, caption, or speed "
    "ramp shows on that picture while that moment is on screen. The movie is not written. Click zoom, Pan, Bubble, "
    "Lower third, Callout, Headline, Speed, and Transition apply that preset to the chosen click. Click zoom writes a "
    "zoom when that click has none and keeps a zoom already stored. A key marker cannot take Click zoom. Another "
    "preset is stored beside the take and leaves the project motion file as it was. The movie is not written. Remove "
    "motion clears every preset other than click zoom on the chosen click. Undo zoom puts that spec back, including a "
    "preset that did not change the clicks, and puts back the click list that was on disk at that edit. The motion "
    "summary follows the spec beside this take. Speed plays this take at 0.5×, 1×, 1.5×, or 2×. Play uses that speed "
    "and follows the player. Play starts a finished take from the beginning. J reverses at 1×, then 2×, then 4×. L "
    "plays forward the same way. K pauses. Space pauses a reversing take and starts a paused take at 1×. The player's "
    "own Play button leaves reverse and plays forward. The player's own pause, or the end of the take, starts the next "
    "L at 1×. Comma and period step a paused take by one frame of that recording, and a reversing take continues from "
    "there. Volume plays this take from silent to full and stays when another take is chosen. Export file writes the "
    "clip cuts beside the take and leaves the source movie on disk. Share link sends that exported file and shows the "
    "watch link.";

// The inspector column is 300 wide with 20 on each side, less room for the scroll bar.
constexpr double contentWidth = 244;

// The position in this array is what the ease control reports and is used directly as an index
// into ClickZoomDraft::easings, so the two lists must keep the same order and length.
constexpr std::array<const char*, 4> easeTitles = {"Linear", "In", "Out", "Smooth"};

// The title also becomes the accessible name, and chipTitled() finds a button by its text.
KitButton* tagChip(const QString& title, QWidget* parent)
{
    auto* chip = new KitButton(title, TagChipStyle {}, parent);
    chip->setAccessibleName(title);
    return chip;
}

// The column has one fixed width, so its chips are put in rows once, each as many as fit `width`
// (a height-for-width flow inside the scrolled column was laid out for another width and cut).
QWidget* flowOf(const std::vector<KitButton*>& chips, double width, QWidget* parent)
{
    constexpr int spacing = 6;
    auto* holder = new QWidget(parent);
    auto* rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    QHBoxLayout* row = nullptr;
    int used = 0;
    for (KitButton* chip : chips) {
        // The chips were made as children of a section. They move to the holder, whose layout
        // places them and which then owns them.
        chip->setParent(holder);
        const int wide = chip->sizeHint().width();
        // At width 244, chips of 100, 90 and 60 fill the first row to 100 and then to 100 + 6 + 90
        // = 196. The third would need 196 + 6 + 60 = 262, so it starts a new row with 60 used. A
        // chip wider than the column still gets a row, because the test starts a row but never
        // refuses a chip.
        if (!row || used + spacing + wide > width) {
            if (row)
                row->addStretch(1);
            row = new QHBoxLayout;
            row->setSpacing(spacing);
            rows->addLayout(row);
            // Starts one spacing below zero because the first chip of a row has no gap before it:
            // -6 + 6 + 100 gives 100.
            used = -spacing;
        }
        row->addWidget(chip);
        used += spacing + wide;
    }
    // Closes the last row, which the loop leaves open, so its chips stay at the left like those
    // above. With no chips there is no row and the holder stays empty.
    if (row)
        row->addStretch(1);
    return holder;
}

QString holdText(double milliseconds)
{
    // Takes milliseconds and shows seconds with one decimal, so 800 reads "0.8 s". The slider's
    // step of 100 is the smallest change this text can show.
    return QString::fromStdString(fmt::format("{:.1f} s", milliseconds / 1000.0));
}

} // namespace

QuickReviewInspector::QuickReviewInspector(QuickReviewModel& model, ShareKitServices share, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName("reviewInspector");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::section, Space::largeWide, Space::section, Space::largeWide);
    column->setSpacing(Space::sectionGap);
    // The order of these calls is the order on screen. All of them must run before present(),
    // which uses the pointers they set without checking for null.
    column->addWidget(buildZoom());
    column->addWidget(buildSuggestions());
    column->addWidget(buildMotion());
    column->addWidget(buildClicks());
    column->addWidget(buildShare(std::move(share)));
    column->addWidget(new PageNotes(pageNotes, this));
    column->addStretch(1);
    // Connected before the first present(), so later model changes bring the column up to date
    // without any call from outside.
    connect(&m_model, &QuickReviewModel::changed, this, &QuickReviewInspector::present);
    present();
}

// The zoom of the chosen click, edited as a draft until Apply.
QWidget* QuickReviewInspector::buildZoom()
{
    auto* zoom = new InspectorSection("Zoom on the chosen click", 10, this);
    // The starting value is the lowest scale and serves only until present() writes the draft's
    // scale at the end of construction.
    m_scale = new SliderRow("Scale", pageText(PunchScale::scaleText(PunchScale::lowest)), PunchScale::lowest,
        PunchScale::lowest, PunchScale::highest, PunchScale::step, ZephylTheme::blue(), 10, zoom);
    m_scale->setObjectName("zoomScale");
    m_scale->slider()->setAccessibleName(pageText(ClickZoomDraft::magnitudeLabel));
    zoom->add(m_scale);
    // The hold is kept in milliseconds: it starts at 800 and runs from 200 to 5000 in steps of
    // 100. present() replaces the starting value with the draft's.
    m_hold = new SliderRow("Hold", holdText(800), 800, 200, 5000, 100, ZephylTheme::blue(), 10, zoom);
    m_hold->setObjectName("zoomHold");
    m_hold->slider()->setAccessibleName(pageText(ClickZoomDraft::durationLabel));
    zoom->add(m_hold);
    m_ease = new PaperSegment({easeTitles[0], easeTitles[1], easeTitles[2], easeTitles[3]}, SegmentSize::wide,
        ZephylTheme::bg(), /*stretch=*/true, zoom);
    m_ease->setObjectName("zoomEase");
    m_ease->setAccessibleName(pageText(ClickZoomDraft::easingLabel));
    zoom->add(m_ease);
    auto* buttons = new QWidget(zoom);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(Space::regular);
    m_apply = new KitButton("Apply", OutlineButtonStyle {32, 8, 13, ZephylTheme::Weight::regular, 12}, buttons);
    m_apply->setObjectName("applyZoom");
    m_apply->setAccessibleName(pageText(ClickZoomDraft::applyLabel));
    m_remove = new KitButton("Remove", TextButtonStyle {Paper::danger(), 13, ZephylTheme::Weight::regular, 32, 12}, buttons);
    m_remove->setObjectName("removeZoom");
    m_remove->setAccessibleName(pageText(ClickZoomDraft::removeLabel));
    buttonRow->addWidget(m_apply);
    buttonRow->addWidget(m_remove);
    buttonRow->addStretch(1);
    zoom->add(buttons);
    KitButton* length = tagChip(pageText(ClickZoomDraft::lengthLabel), zoom);
    KitButton* zoomAll = tagChip(pageText(ClickZoomTool::zoomAllLabel), zoom);
    KitButton* clearAll = tagChip(pageText(ClickZoomTool::clearAllLabel), zoom);
    m_undo = tagChip(pageText(ClickZoomHistory::undoLabel), zoom);
    m_undo->setObjectName("undoZoom");
    // These chips act on the chosen click and are enabled together with Apply and Remove. The undo
    // chip stays out of the list because it follows the click history instead, so an edit can be
    // undone whichever click is chosen.
    m_chosenChips = {length, zoomAll, clearAll};
    zoom->add(flowOf({length, zoomAll, clearAll, m_undo}, contentWidth, zoom));

    // The sliders and the ease control change the model's draft. The draft is applied by the
    // buttons connected below.
    connect(m_scale, &SliderRow::valueRequested, this, [this](double scale) { m_model.setDraftScale(scale); });
    connect(m_hold, &SliderRow::valueRequested, this, [this](double ms) { m_model.setDraftHold(ms); });
    connect(m_ease, &PaperSegment::picked, this, [this](int index) {
        // The index picks the stored easing text, not the shown title, so a title can be reworded
        // without changing what the model receives.
        m_model.setDraftEasing(std::string(ClickZoomDraft::easings[static_cast<std::size_t>(index)]));
    });
    connect(m_apply, &QAbstractButton::clicked, this, [this] { m_model.applyClickZoom(); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { m_model.removeClickZoom(); });
    connect(length, &QAbstractButton::clicked, this, [this] { m_model.applyLengthAndEase(); });
    // Both chips use one model call, told apart by the flag: true for zoom all, false for clear
    // all.
    connect(zoomAll, &QAbstractButton::clicked, this, [this] { m_model.zoomChosen(true); });
    connect(clearAll, &QAbstractButton::clicked, this, [this] { m_model.zoomChosen(false); });
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_model.undoClickZoom(); });
    return zoom;
}

// Suggestions for every click at once.
QWidget* QuickReviewInspector::buildSuggestions()
{
    auto* suggestions = new PaperCard(ZephylTheme::bg(), 10, ZephylTheme::line(), this);
    suggestions->content()->setContentsMargins(Space::large, Space::large, Space::large, Space::large);
    suggestions->content()->setSpacing(Space::medium);
    auto* heading = new QLabel("✦  Suggest zooms", suggestions);
    heading->setFont(ZephylTheme::font(13, ZephylTheme::Weight::semibold));
    QPalette ink = heading->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::text());
    heading->setPalette(ink);
    suggestions->content()->addWidget(heading);
    // The presets come first and the click kinds after them, and both go into one list, so
    // present() enables or disables them together.
    for (const ClickZoomTool& tool : ClickZoomTool::presets()) {
        KitButton* chip = tagChip(pageText(tool.label), suggestions);
        // The tool is captured by value because the loop's reference does not outlive this
        // function, while the handler runs on later clicks. The flag tells the model whether the
        // tool came from the presets or from the kinds.
        connect(chip, &QAbstractButton::clicked, this, [this, tool] { m_model.suggest(tool, /*preset=*/true); });
        m_suggestions.push_back(chip);
    }
    for (const ClickZoomTool& tool : ClickZoomTool::kinds()) {
        KitButton* chip = tagChip(pageText(tool.label), suggestions);
        connect(chip, &QAbstractButton::clicked, this, [this, tool] { m_model.suggest(tool, /*preset=*/false); });
        m_suggestions.push_back(chip);
    }
    // Narrower than the other sections' rows because this card insets its content on the left and
    // the right. Wider card margins need a larger deduction here, or the chips would be cut.
    suggestions->content()->addWidget(flowOf(m_suggestions, contentWidth - 28, suggestions));
    return suggestions;
}

// Motion presets on the chosen click.
QWidget* QuickReviewInspector::buildMotion()
{
    auto* motion = new InspectorSection("Motion", 8, this);
    for (const MotionPresetTool& tool : MotionPresetTool::choices()) {
        KitButton* chip = tagChip(pageText(tool.label), motion);
        connect(chip, &QAbstractButton::clicked, this, [this, tool] { m_model.applyMotion(tool); });
        m_motionChips.push_back(chip);
    }
    KitButton* removeMotion = tagChip(pageText(MotionPresetTool::removeLabel), motion);
    connect(removeMotion, &QAbstractButton::clicked, this, [this] { m_model.removeMotion(); });
    // The remove chip joins the preset chips, so it is laid out after them and follows the same
    // rule: it needs a chosen click.
    m_motionChips.push_back(removeMotion);
    QWidget* presets = flowOf(m_motionChips, contentWidth, motion);
    presets->setAccessibleName("Motion presets");
    motion->add(presets);
    auto* beats = new QLabel(motion);
    beats->setObjectName("motionBeats");
    // The text comes from the model, and a QLabel left to detect the format could read parts of it
    // as markup. Plain text shows it as it is.
    beats->setTextFormat(Qt::PlainText);
    beats->setWordWrap(true);
    beats->setFont(ZephylTheme::font(12));
    beats->setAccessibleName("Motion beats");
    QPalette muted = beats->palette();
    muted.setColor(QPalette::WindowText, ZephylTheme::muted());
    beats->setPalette(muted);
    m_beats = beats;
    motion->add(beats);
    return motion;
}

// The recorded clicks.
QWidget* QuickReviewInspector::buildClicks()
{
    auto* clicks = new InspectorSection("Clicks", 8, this);
    m_legend = new MarkerLegendToggles(m_model.markerLegend(), clicks);
    clicks->add(m_legend);
    auto* filters = new QWidget(clicks);
    filters->setAccessibleName("Click kind");
    auto* filterRow = new QHBoxLayout(filters);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(Space::small);
    // present() finds the chip for a kind by position in m_filters, so this order must match the
    // array there. A kind added here must be added there at the same place.
    for (const ClickKindFilter kind :
        {ClickKindFilter::all, ClickKindFilter::single, ClickKindFilter::doubleClick, ClickKindFilter::drag}) {
        KitButton* chip = tagChip(pageText(ClickKinds::label(kind)), filters);
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { m_model.pickFilter(kind); });
        filterRow->addWidget(chip);
        m_filters.push_back(chip);
    }
    filterRow->addStretch(1);
    clicks->add(filters);
    m_noClicks = new NoteLine("No clicks", ZephylTheme::muted(), clicks);
    clicks->add(m_noClicks);
    // Empty until presentClicks() writes the model's timeline notice into it. The text can be
    // selected, so the user can copy it.
    m_clicksDamaged = new NoteLine({}, ZephylTheme::tally(), clicks);
    m_clicksDamaged->setObjectName("clicksDamaged");
    m_clicksDamaged->setTextInteractionFlags(Qt::TextSelectableByMouse);
    clicks->add(m_clicksDamaged);
    m_clickList = new QWidget(clicks);
    // Holds nothing but click rows. clickRowCount() and clickRow() take layout positions as row
    // numbers, so a heading or a stretch added here would shift them.
    m_clickRows = new QVBoxLayout(m_clickList);
    m_clickRows->setContentsMargins(0, 0, 0, 0);
    m_clickRows->setSpacing(0);
    clicks->add(m_clickList);
    connect(m_legend, &MarkerLegendToggles::changed, this, [this](MarkerLegend legend) { m_model.setLegend(legend); });
    return clicks;
}

// Share: the account, the last watch link and the page's one note.
QWidget* QuickReviewInspector::buildShare(ShareKitServices share)
{
    auto* shareSection = new InspectorSection("Share", 10, this);
    ShareAccountControls::Options options;
    options.paths = LegacyPaths {SourceBoard::defaultHome()};
    options.urlLabel = "Ostrel URL";
    options.showsUploadSwitch = true;
    options.onSignIn = [this] { m_model.signInReview(); };
    // The options are moved, but share is passed as it stands because the link row below needs it
    // as well.
    m_account = new ShareAccountControls(std::move(options), share, shareSection);
    shareSection->add(m_account);
    // Starts without a link. present() fills the row and hides it while the model has no watch
    // link.
    m_link = new ShareLinkRow({}, share, shareSection);
    m_link->setObjectName("reviewLink");
    shareSection->add(m_link);
    m_note = new NoteLine({}, ZephylTheme::muted(), shareSection);
    m_note->setObjectName("fileNote");
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shareSection->add(m_note);

    connect(m_account, &ShareAccountControls::baseURLEdited, this,
        [this](const QString& text) { m_model.setBaseURL(text.toStdString()); });
    connect(m_account, &ShareAccountControls::emailEdited, this,
        [this](const QString& text) { m_model.setEmail(text.toStdString()); });
    return shareSection;
}

void QuickReviewInspector::present()
{
    const ClickZoomDraft& draft = m_model.clickDraft();
    const double scale = m_model.draftScale();
    m_scale->setValue(scale, pageText(PunchScale::scaleText(scale)));
    const double hold = m_model.draftHold();
    m_hold->setValue(hold, holdText(hold));
    // The position of the draft's text in easings is the segment to select. Text found at position
    // 1 selects "In", and text that is not found falls back to 3, the last title.
    const auto ease = std::find(ClickZoomDraft::easings.begin(), ClickZoomDraft::easings.end(), draft.easing);
    // Any other stored text shows as "Smooth".
    m_ease->setSelection(ease == ClickZoomDraft::easings.end() ? 3 : static_cast<int>(ease - ClickZoomDraft::easings.begin()));
    const bool keyOrNone = m_model.chosenClickIsKey();
    m_apply->setEnabled(!keyOrNone);
    m_remove->setEnabled(!keyOrNone);
    for (KitButton* chip : m_chosenChips)
        chip->setEnabled(!keyOrNone);
    // Undo depends on the history alone, so it can be enabled while Apply and Remove are not.
    m_undo->setEnabled(m_model.clickHistory().canUndo());
    // Tests reviewClicks() and not the visibleReviewClicks() that fill the rows, so an empty list
    // on screen does not by itself disable the suggestions.
    for (KitButton* chip : m_suggestions)
        chip->setEnabled(!m_model.reviewClicks().empty());
    // An empty id means that no click is chosen, so there is nothing to put a preset on.
    for (KitButton* chip : m_motionChips)
        chip->setEnabled(!draft.id.empty());
    // The member is declared as a plain QWidget. The cast holds because buildMotion() is the one
    // place that sets it, and it stores a QLabel.
    auto* beats = static_cast<QLabel*>(m_beats);
    beats->setText(pageText(m_model.motionBeats()));
    beats->setVisible(!m_model.motionBeats().empty());
    m_legend->setLegend(m_model.markerLegend());
    // The same four kinds in the same order as the chips made in buildClicks(). With the
    // double-click filter on, index 2 matches and m_filters[2] gets the lit look.
    const std::array kinds {ClickKindFilter::all, ClickKindFilter::single, ClickKindFilter::doubleClick, ClickKindFilter::drag};
    for (std::size_t index = 0; index < kinds.size(); ++index) {
        const bool on = kinds[index] == m_model.clickFilter();
        m_filters[index]->setLook(TagChipStyle {on});
        // The look shows the state by sight alone, so the description gives it to assistive tools
        // as words.
        m_filters[index]->setAccessibleDescription(on ? "on" : "off");
    }
    presentClicks();

    // The field is written when its text differs from the model's, so an edit the model stored as
    // typed does not cause the field to be set again while the user is in it.
    if (m_account->baseURL().toStdString() != m_model.baseURL())
        m_account->setBaseURL(pageText(m_model.baseURL()));
    if (m_account->email().toStdString() != m_model.email())
        m_account->setEmail(pageText(m_model.email()));
    m_link->setLink(pageText(m_model.watchLink()));
    m_link->setVisible(!m_model.watchLink().empty());
    m_note->setNote(pageText(m_model.fileNote()));
    m_note->setVisible(!m_model.fileNote().empty());
}

void QuickReviewInspector::presentClicks()
{
    const std::vector<ClickEvent> shown = m_model.visibleReviewClicks();
    // A damaged timeline file holds clicks that cannot be read: say so rather than "No clicks".
    const std::string& damaged = m_model.timelineNotice();
    m_clicksDamaged->setNote(pageText(damaged));
    m_clicksDamaged->setVisible(!damaged.empty());
    // "No clicks" also appears when clicks exist but the legend or the filter leaves none to show.
    // The damage note can stand above a filled list, since the list's visibility depends on the
    // shown clicks alone.
    m_noClicks->setVisible(shown.empty() && damaged.empty());
    m_clickList->setVisible(!shown.empty());
    // The rows are rebuilt only when their texts change; otherwise only the chosen row moves.
    bool same = clickRowCount() == static_cast<int>(shown.size());
    // A different count has already made `same` false, and the loop then does not start. When it
    // does run, both lists have equal length, so the index is valid in `shown`. The first
    // differing text ends it.
    for (int index = 0; same && index < clickRowCount(); ++index)
        same = clickRow(index)->lineText(0) == pageText(ClickZoomDraft::row(shown[static_cast<std::size_t>(index)]));
    if (!same) {
        clearLayout(*m_clickRows);
        for (const ClickEvent& event : shown) {
            // A click's stored zoom makes a longer line than the column is wide: it wraps.
            auto* row = new QuickReviewRow(
                {{pageText(ClickZoomDraft::row(event)), ZephylTheme::monoFont(11), ZephylTheme::muted(), /*wraps=*/true}}, 0,
                8, 26, m_clickList);
            row->setObjectName(QString::fromStdString("click-row-" + event.id));
            // The row carries its click's id here, and the loop at the end reads it back to find
            // the chosen row.
            row->setProperty("eventId", QString::fromStdString(event.id));
            // The handler holds its own copy of the click, since `shown` is gone when this call
            // returns.
            connect(row, &QAbstractButton::clicked, this, [this, event] { m_model.chooseClick(event); });
            m_clickRows->addWidget(row);
        }
    }
    // Runs after a rebuild as well as without one, because new rows are made in the muted colour
    // with no row chosen. If the draft's id matches no row, for instance when a filter hides the
    // chosen click, none is marked.
    for (int index = 0; index < clickRowCount(); ++index) {
        QuickReviewRow* row = clickRow(index);
        const bool chosen = row->property("eventId").toString().toStdString() == m_model.clickDraft().id;
        row->setChosen(chosen);
        row->setLineColor(0, chosen ? ZephylTheme::text() : ZephylTheme::muted());
    }
}

QString QuickReviewInspector::scaleText() const
{
    // Reads the text the user sees, not the model's value. It relies on the slider row naming its
    // value label "sliderRowValue" and gives an empty string if no such label is found.
    const auto* shown = m_scale->findChild<QLabel*>("sliderRowValue");
    return shown ? shown->text() : QString();
}

KitButton* QuickReviewInspector::chipTitled(const QString& title) const
{
    // Searches all buttons below this widget, at any depth, so it finds "Apply" and "Remove" as
    // well as the chips. If two share a title, the first one found is returned.
    for (KitButton* button : findChildren<KitButton*>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

int QuickReviewInspector::clickRowCount() const
{
    return m_clickRows->count();
}

QuickReviewRow* QuickReviewInspector::clickRow(int index) const
{
    // An index with no item gives null, so callers that do not take the index from clickRowCount()
    // must check the result.
    QLayoutItem* item = m_clickRows->itemAt(index);
    return item ? qobject_cast<QuickReviewRow*>(item->widget()) : nullptr;
}

QString QuickReviewInspector::noteText() const
{
    // Asks whether the note itself was hidden, so the text can be read even while the column is
    // not on screen.
    return m_note->isHidden() ? QString() : m_note->text();
}

} // namespace ostrel
