/*
 * Builds the studio's record view, with the mode bar, stage and source strip on the left and a
 * tabbed inspector on the right, and keeps it in step with the studio. Changes arrive in two ways:
 * the studio's signal calls refresh directly, while the preview, board and devices are polled by a
 * timer that compares their change counts with those refresh last stored. Picking a tab throws the
 * old page away, builds a new one and refreshes it, so refresh has to cope with cards that the
 * current tab lacks.
 */
#include "Pages/Record/StudioPreview.hpp"

#include "BubblePicture.hpp"
#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/CatalogController.hpp"
#include "Controllers/PageOpener.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Pages/Record/BubbleControls.hpp"
#include "Pages/Record/CutoutRow.hpp"
#include "Pages/Record/FitFillOverlay.hpp"
#include "Pages/Record/InspectorCards.hpp"
#include "Pages/InspectorSection.hpp"
#include "Pages/Record/KeepOutSection.hpp"
#include "Pages/Record/PrompterTab.hpp"
#include "Pages/Record/RecordModeBar.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Record/RecordScreen.hpp"
#include "Pages/Record/SourceStrip.hpp"
#include "Pages/Record/SourcesColumn.hpp"
#include "Pages/Record/StageFrame.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace ostrel {

namespace {

constexpr double inspectorWidth = 320;
constexpr double stagePadding = 28;
// Seconds from 1970 to 1 January 2001, the reference date of the preview's rate clock.
constexpr double referenceOffset = 978307200;

double secondsSinceReference()
{
    using namespace std::chrono;
    // Plain seconds since 1970 less the offset: a system time of 978307260 gives 60.
    return duration<double>(system_clock::now().time_since_epoch()).count() - referenceOffset;
}

} // namespace

// Creates the widgets first and joins them up afterwards. The strip and the tab content start as
// null because they need the feeds and the scroll area made in the body, and the first refresh has
// to come last because it uses the strip without a check.
StudioPreview::StudioPreview(WindowStudio studio, Concerns concerns, std::string windowID,
    LayoutRow::Desktop desktop, QWidget* parent)
    : QWidget(parent)
    , m_studio(std::move(studio))
    , m_concerns(concerns)
    , m_changes(&concerns.changes)
    , m_windowID(std::move(windowID))
    , m_desktop(std::move(desktop))
    , m_modeBar(new RecordModeBar(ShellSection::studio, m_studio.preview, concerns.captures, concerns.changes,
          concerns.pages.opener(m_windowID)))
    , m_stage(new QWidget)
    , m_picture(new BubblePicture(m_studio.preview, concerns.windows, concerns.bubble, concerns.changes, /*fillsStage=*/true))
    , m_frame(new StageFrame(m_studio.preview))
    , m_fitFill(new FitFillOverlay(m_studio.preview, concerns.looks, concerns.changes))
    , m_strip(nullptr)
    , m_tabs(new InspectorTabs({"Layout", "Camera", "Output", "Prompter"}))
    , m_tabContent(nullptr)
    , m_audioStatus(new NoteLine({}, ZephylTheme::muted()))
    , m_cameraStatus(new NoteLine({}, ZephylTheme::muted()))
    , m_microphoneStatus(new NoteLine({}, ZephylTheme::muted()))
    , m_rates(new QTimer(this))
{
    setObjectName("studioPreview");
    auto* body = new QHBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(m_modeBar);
    // The stage: the picture, with the frame over it and the fit switch in its top trailing corner.
    m_stage->setObjectName("stage");
    m_stage->setAccessibleName("Preview status");
    auto* stageLayout = new QVBoxLayout(m_stage);
    const int pad = static_cast<int>(stagePadding);
    stageLayout->setContentsMargins(pad, pad, pad, pad);
    m_picture->setParent(m_stage);
    stageLayout->addWidget(m_picture);
    // Frame and fit switch are children of the picture but in no layout, so placeOverlays sets
    // their positions by hand. The event filter tells this page when the picture is resized;
    // without it they would stay where they were.
    m_frame->setParent(m_picture);
    m_fitFill->setParent(m_picture);
    m_picture->installEventFilter(this);
    left->addWidget(m_stage, 1);

    const SourcesColumn::Feeds feeds {m_studio.sources, m_studio.preview, m_studio.devices, m_studio.secondCamera,
        m_desktop.microphoneTest};
    // The action holds its own copy of the feeds, so the shared objects stay alive as long as the
    // strip can call it.
    m_strip = new SourceStrip(m_studio.preview, m_studio.devices, concerns.captures, concerns.changes,
        SourcesColumn::pickers(
            feeds, {concerns.bubble, concerns.looks, concerns.captures, concerns.windows, concerns.changes}),
        [this, feeds] {
            // The board's choice flips at once and the capture restarts later, so the refresh that
            // follows can already show the new choice.
            SourcesColumn::toggleSystemAudio(feeds, *this);
            refresh();
        });
    left->addWidget(m_strip);
    body->addLayout(left, 1);

    SideColumn* inspector = inspectorColumn(inspectorWidth, this);
    inspector->setObjectName("recordInspector");
    inspector->content()->addWidget(m_tabs);
    auto* scroll = new QScrollArea(inspector);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    clearBackground(*scroll);
    auto* content = new QWidget;
    content->setObjectName("inspectorContent");
    m_tabContent = new QVBoxLayout(content);
    m_tabContent->setContentsMargins(Space::sectionGap, Space::sectionGap, Space::sectionGap, Space::sectionGap);
    m_tabContent->setSpacing(Space::sectionWide);
    // Keeps a page shorter than the scroll area at the top instead of spreading it over the
    // height.
    m_tabContent->setAlignment(Qt::AlignTop);
    scroll->setWidget(content);
    inspector->content()->addWidget(scroll, 1);
    body->addWidget(inspector);

    // The tab's index is cast straight to RecordTab, so the labels given to InspectorTabs must
    // stay in the order of the enum's values.
    connect(m_tabs, &InspectorTabs::picked, this, [this](int index) { showTab(static_cast<RecordTab>(index)); });
    m_rates->setInterval(250);
    connect(m_rates, &QTimer::timeout, this, &StudioPreview::refreshStudioRates);
    connect(&concerns.changes, &StudioChanges::changed, this, &StudioPreview::refresh);
    // The page is built before the refresh, which fills in the cards that buildTab has just
    // created.
    buildTab();
    refresh();
}

// Picking the tab already shown does nothing, which spares its widgets a rebuild and the loss of
// their state.
void StudioPreview::showTab(RecordTab tab)
{
    if (tab == m_tab && m_tabPage)
        return;
    m_tab = tab;
    buildTab();
    refresh();
}

// Replaces the inspector's page with a new one for m_tab. It doesn't load the current values into
// every card, so callers follow it with refresh.
void StudioPreview::buildTab()
{
    if (m_tabPage) {
        m_tabContent->removeWidget(m_tabPage);
        // Deletion waits for the event loop, so the old page still exists while the new one is
        // built. That leaves time to move the shared status lines out of it below.
        m_tabPage->deleteLater();
    }
    // These cards belong to the page being deleted. Clearing the pointers keeps refresh from
    // touching them, and the switch sets only those the new tab has.
    m_lookCard = nullptr;
    m_shapeBar = nullptr;
    m_sizeRow = nullptr;
    m_output = nullptr;
    m_tabs->setSelection(static_cast<int>(m_tab));

    m_tabPage = new QWidget;
    m_tabPage->setObjectName("recordTab");
    auto* column = new QVBoxLayout(m_tabPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::sectionWide);
    const Concerns& concerns = m_concerns;
    // The row is added to the page without being stored; refresh finds the rows again by their
    // type.
    const auto row = [&](LayoutRow::Part part) {
        column->addWidget(new LayoutRow(m_studio.preview, m_studio.sources,
            {concerns.bubble, concerns.looks, concerns.output, concerns.captures, concerns.windows, concerns.changes}, part,
            m_desktop, m_tabPage));
    };
    switch (m_tab) {
    case RecordTab::layout: {
        m_lookCard = new LookCard({}, [open = concerns.pages.opener(m_windowID)] { open(ShellSection::looks); }, m_tabPage);
        column->addWidget(m_lookCard);
        row(LayoutRow::Part::scene);
        auto* bubble = new InspectorSection("Bubble", 12, m_tabPage);
        m_shapeBar = new BubbleShapeBar(concerns.bubble, bubble);
        m_sizeRow = new BubbleSizeRow(concerns.bubble, bubble);
        bubble->add(m_shapeBar);
        bubble->add(m_sizeRow);
        column->addWidget(bubble);
        column->addWidget(new KeepOutSection(m_studio.sources, m_studio.preview, m_tabPage));
        break;
    }
    case RecordTab::camera:
        row(LayoutRow::Part::camera);
        column->addWidget(new CutoutRow(m_studio.preview, concerns.bubble, concerns.changes, m_tabPage));
        break;
    case RecordTab::output:
        row(LayoutRow::Part::frame);
        row(LayoutRow::Part::encode);
        row(LayoutRow::Part::capture);
        break;
    case RecordTab::prompter:
        column->addWidget(new PrompterTab(concerns.prompter, m_tabPage));
        break;
    }
    // The prompter tab goes without the output summary, so m_output stays null there.
    if (m_tab != RecordTab::prompter) {
        m_output = new OutputSummaryCard(m_studio.preview, concerns.output, concerns.changes, m_tabPage);
        column->addWidget(m_output);
    }
    auto* notes = new QVBoxLayout;
    notes->setSpacing(Space::tight);
    // The three status lines are made once and shared by the tabs. Adding their layout to the new
    // page's column makes them its children, which saves them from being deleted with the old
    // page.
    for (NoteLine* line : {m_audioStatus, m_cameraStatus, m_microphoneStatus}) {
        line->setWordWrap(true);
        notes->addWidget(line);
    }
    column->addLayout(notes);
    m_tabContent->addWidget(m_tabPage);
}

// Reads everything shown here again from the studio. It stops at once when the change cue is gone,
// because the concerns are references that live no longer than that.
void StudioPreview::refresh()
{
    if (!m_changes)
        return;
    // The counts are stored before the values are read, so a change made during the refresh still
    // differs at the next timer step and is picked up then.
    m_seenPreview = m_studio.preview->changeCount();
    m_seenSources = m_studio.sources->changeCount();
    m_seenDevices = m_studio.devices->changeCount();
    const Compositor& compositor = m_studio.preview->compositor();
    const QString screenName = QString::fromStdString(RecordScreen::name(*m_studio.sources, m_concerns.windows));
    m_frame->setTitle(screenName);
    m_strip->setScreenName(screenName);
    // The strip keeps the action after this call, so it holds a guarded pointer that turns null if
    // the controller is destroyed first; a press then does nothing.
    QPointer<CaptureController> guarded = &m_concerns.captures;
    m_strip->setRecordAction({compositor.isRecording(), std::nullopt,
        RecordScreen::caption("No countdown", m_concerns.catalog.bindings()), [guarded] {
            if (guarded)
                guarded->toggleRecord();
        }});
    m_strip->redraw(std::chrono::steady_clock::now());
    m_fitFill->refresh();
    m_stage->setAccessibleDescription(saidText(m_studio.preview->status()));
    // The bubble's shape and size are locked while a take records or the studio is live.
    const bool lookEnabled = !compositor.isRecording() && !compositor.isPublishing();
    if (m_lookCard)
        m_lookCard->setName(QString::fromStdString(RecordScreen::lookName(*m_studio.sources)));
    if (m_shapeBar)
        m_shapeBar->setActive(lookEnabled);
    if (m_sizeRow)
        m_sizeRow->setEnabled(lookEnabled);
    if (m_output)
        m_output->refresh();
    // The search goes through all descendants, so it needs no list of the rows and finds none on a
    // tab without them.
    for (LayoutRow* row : findChildren<LayoutRow*>())
        row->refresh();
    m_audioStatus->setNote(QString::fromStdString(m_studio.preview->audioStatus()));
    m_cameraStatus->setNote(saidText(m_studio.devices->cameraStatus()));
    m_microphoneStatus->setNote(saidText(m_studio.devices->microphoneStatus()));
    placeOverlays();
}

// Runs every 250 milliseconds while the page is shown.
void StudioPreview::refreshStudioRates()
{
    const double now = secondsSinceReference();
    // The rates are updated before the counts are compared, so a count raised by the update is
    // noticed in this same step.
    m_studio.preview->refreshPresentedRate(now);
    m_studio.devices->refreshCameraRate(now);
    // The preview, the board and the feeds are not signalled: a change shows at this step.
    if (m_studio.preview->changeCount() != m_seenPreview || m_studio.sources->changeCount() != m_seenSources
        || m_studio.devices->changeCount() != m_seenDevices)
        refresh();
    else
        m_frame->refresh();
}

bool StudioPreview::refreshesRates() const
{
    return m_rates->isActive();
}

void StudioPreview::showEvent(QShowEvent*)
{
    // The timer runs only between show and hide. The refresh catches up on unsignalled changes
    // made while hidden, without waiting for the first step.
    m_rates->start();
    refresh();
}

void StudioPreview::hideEvent(QHideEvent*)
{
    m_rates->stop();
}

bool StudioPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed here; passing the event on lets the picture handle it as usual.
    if (watched == m_picture && event->type() == QEvent::Resize)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void StudioPreview::placeOverlays()
{
    // The frame covers the whole picture and works out its own box inside it. As it ignores the
    // mouse, the picture below can still be clicked.
    m_frame->setGeometry(m_picture->rect());
    m_frame->raise();
    m_fitFill->adjustSize();
    // The switch must have its final size first, as its width sets the position: in a picture 800
    // wide, a switch 120 wide goes to x = 800 - 120 - 14 = 666. The insets of 14 and 8 match those
    // of the badge in StageFrame::refresh.
    m_fitFill->move(m_picture->width() - m_fitFill->width() - 14, 8);
    // Raised after the frame, so the switch ends up on top.
    m_fitFill->raise();
}

} // namespace ostrel
