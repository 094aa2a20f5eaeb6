/*
 * Builds the controls of one tab at a time and fills them from the capture and bubble controllers.
 * Picking a tab goes through showTab, which replaces the page in buildTab and then calls refresh,
 * since buildTab leaves the enabled states to refresh. The studio's change signal leads to the
 * same refresh. Control pointers of the tab that is not built stay null, so refresh tests them
 * before use. m_changes doubles as the sign that the controllers behind m_concerns can still be
 * reached.
 */
#include "Pages/Quick/QuickInspector.hpp"

#include "App/QuickPageRules.hpp"
#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/LookController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ValueControls.hpp"
#include "Pages/Record/BubbleControls.hpp"
#include "Pages/InspectorSection.hpp"
#include "Pages/Record/MicNoiseReductionRow.hpp"
#include "Pages/Record/OutlineSwitch.hpp"
#include "Pages/PageText.hpp"
#include "Studio/BubbleLayouts.hpp"
#include "Studio/LiveBubble.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr std::string_view microphoneHelp =
    "Reduces background noise on your microphone on this Mac. System audio is not changed.";

QLabel* faintText(std::string_view text, QWidget* parent)
{
    auto* label = new QLabel(pageText(text), parent);
    label->setFont(ZephylTheme::font(12));
    label->setWordWrap(true);
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::faint());
    label->setPalette(ink);
    return label;
}

// A titled group read out as one element under its title.
InspectorSection* quickSection(const QString& title, QWidget* parent)
{
    auto* section = new InspectorSection(title, 8, parent);
    section->setAccessibleName(title);
    return section;
}

} // namespace

QuickInspector::QuickInspector(WindowStudio studio, Concerns concerns,
    std::shared_ptr<MicMonitorPlayer> microphoneTest, QWidget* parent)
    : QWidget(parent)
    , m_studio(std::move(studio))
    , m_concerns(concerns)
    , m_changes(&concerns.changes)
    , m_microphoneTest(std::move(microphoneTest))
    , m_tabs(new InspectorTabs({pageText(QuickPageRules::bubbleTab), pageText(QuickPageRules::lookTab)}, this))
    , m_sections(new QVBoxLayout)
    , m_bubbleNote(new NoteLine({}, ZephylTheme::muted()))
    , m_captureNote(new NoteLine({}, ZephylTheme::amber()))
{
    setObjectName("quickInspector");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clearBackground(*scroll);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(Space::sectionGap, Space::sectionGap, Space::sectionGap, Space::sectionGap);
    stack->setSpacing(Space::sectionWide);
    m_sections->setSpacing(Space::sectionWide);
    // m_sections is a nested layout that holds just the tab page, so a rebuilt page lands above
    // the notes and the card, which stay in place across tab changes.
    stack->addLayout(m_sections);
    m_bubbleNote->setObjectName("bubbleNote");
    m_captureNote->setObjectName("captureNote");
    m_bubbleNote->setParent(content);
    m_captureNote->setParent(content);
    stack->addWidget(m_bubbleNote);
    stack->addWidget(m_captureNote);
    // The stretch takes the spare height and pushes the card to the bottom of the column.
    stack->addStretch(1);
    auto* card = new PaperCard(ZephylTheme::bg(), 10, ZephylTheme::line(), content);
    card->content()->setContentsMargins(Space::large, Space::mediumWide, Space::large, Space::mediumWide);
    card->content()->addWidget(faintText(
        "Quick uses the picture on screen. Stopping opens Review. A project recording has to stop on Multi-track first.",
        card));
    stack->addWidget(card);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // The picked index is cast straight to QuickTab, so the labels handed to InspectorTabs have to
    // keep the order of the enum: 0 is bubble, 1 is look.
    connect(m_tabs, &InspectorTabs::picked, this, [this](int index) { showTab(static_cast<QuickTab>(index)); });
    connect(&concerns.changes, &StudioChanges::changed, this, &QuickInspector::refresh);
    buildTab();
    refresh();
}

void QuickInspector::showTab(QuickTab tab)
{
    // Picking the current tab again keeps its page and controls. The m_tabPage test lets a call
    // through when no page has been built yet, even if the tab matches.
    if (tab == m_tab && m_tabPage)
        return;
    m_tab = tab;
    buildTab();
    refresh();
}

void QuickInspector::buildTab()
{
    // deleteLater keeps the old page alive until control is back in the event loop, so a handler
    // still running in one of its controls does not lose its object.
    if (m_tabPage) {
        m_sections->removeWidget(m_tabPage);
        m_tabPage->deleteLater();
    }
    // These point into the page that is being deleted. The switch below sets just those of the new
    // tab, so without the reset refresh would go on using controls of the old one.
    m_countdown = nullptr;
    m_remember = nullptr;
    m_corner = nullptr;
    m_shape = nullptr;
    m_size = nullptr;
    m_outline = nullptr;
    m_sliders = nullptr;
    m_tabs->setSelection(static_cast<int>(m_tab));
    m_tabPage = new QWidget;
    m_tabPage->setObjectName("quickTab");
    auto* column = new QVBoxLayout(m_tabPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::sectionWide);
    const Concerns& concerns = m_concerns;
    switch (m_tab) {
    case QuickTab::bubble: {
        auto* record = quickSection("Record", m_tabPage);
        m_countdown = new SwitchRow("Count down first", concerns.captures.quickCountdown(), 36, record);
        m_countdown->setObjectName("countdownSwitch");
        m_countdown->toggle()->setAccessibleName("Countdown");
        // m_changes is tested because m_concerns holds plain references: once the change object is
        // gone, the controllers may be gone too and a late click must do nothing.
        connect(m_countdown, &SwitchRow::setRequested, this, [this](bool on) {
            if (m_changes)
                m_concerns.captures.setQuickCountdown(on);
        });
        record->add(m_countdown);
        column->addWidget(record);

        auto* bubble = quickSection("Bubble", m_tabPage);
        auto* note = faintText(LiveBubble::screenNote, bubble);
        note->setAccessibleName(pageText(LiveBubble::screenNote));
        bubble->add(note);
        m_remember = new SwitchRow("Remember per layout", concerns.bubble.rememberBubbleLayouts(), 36, bubble);
        m_remember->setObjectName("rememberLayouts");
        m_remember->toggle()->setAccessibleName(pageText(BubbleLayouts::label));
        connect(m_remember, &SwitchRow::setRequested, this, [this](bool on) {
            if (m_changes)
                m_concerns.bubble.setRememberBubbleLayouts(on, SourceBoard::defaultHome());
        });
        bubble->add(m_remember);
        column->addWidget(bubble);

        // Made directly, not through quickSection, so its spacing is 12 instead of 8 and no
        // accessible name is set here.
        auto* position = new InspectorSection("Position", 12, m_tabPage);
        m_corner = new BubbleCornerPad(concerns.bubble, concerns.windows, position);
        position->add(m_corner);
        column->addWidget(position);
        break;
    }
    case QuickTab::look: {
        auto* look = quickSection("Look", m_tabPage);
        m_shape = new BubbleShapeBar(concerns.bubble, look);
        m_size = new BubbleSizeRow(concerns.bubble, look);
        m_outline = new OutlineSwitch(concerns.bubble, look);
        m_sliders = new BubbleLookSliders(concerns.bubble, look);
        // The casts give the braced list a single element type; four different pointer types would
        // not deduce one.
        for (QWidget* control : {static_cast<QWidget*>(m_shape), static_cast<QWidget*>(m_size),
                 static_cast<QWidget*>(m_outline), static_cast<QWidget*>(m_sliders)})
            look->add(control);
        column->addWidget(look);

        auto* microphone = new InspectorSection("Microphone", 12, m_tabPage);
        // The lambda asks the devices at each call, so the row gets the microphone state of that
        // moment and not the one at build time.
        microphone->add(new MicNoiseReductionRow(concerns.looks, m_studio.preview->compositor(), m_microphoneTest,
            [this] { return m_studio.devices->microphoneName().has_value(); }, saidText(microphoneHelp), microphone));
        column->addWidget(microphone);
        break;
    }
    }
    // The page was created without a parent; adding it to m_sections, already nested in the scroll
    // content's layout, makes it a child of that content, which then owns it.
    m_sections->addWidget(m_tabPage);
}

void QuickInspector::refresh()
{
    // Nothing below may run without the studio, since every value is read through m_concerns or
    // the preview.
    if (!m_changes)
        return;
    const Compositor& compositor = m_studio.preview->compositor();
    const CapturePhase& phase = m_concerns.captures.capture();
    const bool lookEnabled = QuickPageRules::lookEnabled(phase, compositor.isPublishing());
    // Reads the switch back from the controller, so a change made elsewhere shows here too. It is
    // locked while a quick recording runs.
    if (m_countdown) {
        m_countdown->setOn(m_concerns.captures.quickCountdown());
        m_countdown->setEnabled(!QuickPageRules::quickRecording(phase));
    }
    if (m_remember)
        m_remember->setOn(m_concerns.bubble.rememberBubbleLayouts());
    if (m_corner)
        m_corner->setSwapEnabled(QuickPageRules::swapEnabled(phase, compositor.isRecording()));
    // The shape bar takes the look state through its own setActive, while the three controls below
    // use the plain widget state, which also disables their children.
    if (m_shape)
        m_shape->setActive(lookEnabled);
    // On the bubble tab all three are null and the loop does nothing.
    for (QWidget* control :
        {static_cast<QWidget*>(m_size), static_cast<QWidget*>(m_outline), static_cast<QWidget*>(m_sliders)})
        if (control)
            control->setEnabled(lookEnabled);
    // The notes sit outside the tab page, so they are updated whichever tab is shown.
    m_bubbleNote->setNote(pageText(m_concerns.bubble.bubbleMessage()));
    m_captureNote->setNote(pageText(m_concerns.captures.captureNote()));
    // The amber given in the constructor is just a starting colour; each refresh picks it again
    // from whether the capture note reports something done.
    setLabelColor(*m_captureNote, ZephylTheme::noteColor(m_concerns.captures.captureNoteIsDone()));
}

QString QuickInspector::captureNoteText() const
{
    return m_captureNote->text();
}

} // namespace ostrel
