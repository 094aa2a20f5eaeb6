/*
 * Keeps a capture view and a review pane in one stacked layout and picks between them by the
 * controller's capture phase. The studio's change signal runs refresh, which selects the view and
 * passes the screen name, record state and count-down to the widgets. Presses on the record
 * control go back to the controller. The review pane is built once, at the latest soon after the
 * first paint, and works on m_player, so it has to be deleted before the player.
 */
#include "Pages/Quick/QuickPage.hpp"

#include "Pages/Quick/QuickReviewTranscript.hpp"

#include "App/QuickPageRules.hpp"
#include "BubblePicture.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/CatalogController.hpp"
#include "Controllers/PageOpener.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Kit/PageFrame.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Quick/QuickInspector.hpp"
#include "Pages/Record/RecordControl.hpp"
#include "Pages/Record/RecordModeBar.hpp"
#include "Pages/Record/RecordScreen.hpp"
#include "Pages/Record/SourceStrip.hpp"
#include "Pages/Record/SourcesColumn.hpp"
#include "Platform/AudioPlayback/PulseAudioOutput.hpp"
#include "Platform/Media/FFmpegPlayer.hpp"
#include "QtMainExecutor.hpp"
#include "QtMainTimer.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <chrono>
#include <variant>

namespace ostrel {

namespace {

constexpr double inspectorWidth = 320;
constexpr int stagePadding = 28;

// The outputs object is created on the first call and shared by every player made here, so it
// outlives the page that first asked for one.
std::unique_ptr<MediaPlayer> sessionPlayer()
{
    static PulseAudioOutputs outputs;
    return std::make_unique<FFmpegPlayer>(outputs, QtMainExecutor::shared(), QtMainTimer::shared());
}

} // namespace

// Initialisers after the first use m_studio, because the studio parameter has been moved from by
// then. makePlayer is called here, before the body moves other parts out of review.
QuickPage::QuickPage(WindowStudio studio, Concerns concerns, std::string windowID, LayoutRow::Desktop desktop,
    Review review, QWidget* parent)
    : QWidget(parent)
    , m_studio(std::move(studio))
    , m_player(review.makePlayer ? review.makePlayer() : sessionPlayer())
    , m_concerns(concerns)
    , m_changes(&concerns.changes)
    , m_windowID(std::move(windowID))
    , m_picture(new BubblePicture(m_studio.preview, concerns.windows, concerns.bubble, concerns.changes, /*fillsStage=*/false))
    , m_count(new QLabel)
    , m_strip(nullptr)
    , m_inspector(new QuickInspector(m_studio,
          {concerns.captures, concerns.bubble, concerns.looks, concerns.windows, concerns.changes}, desktop.microphoneTest))
{
    setObjectName("quickPage");
    m_views = new QStackedLayout(this);
    m_capture = new QWidget(this);
    m_capture->setObjectName("quickCapture");
    m_views->addWidget(m_capture);
    // Held here until buildReview moves it into the pane, which is why the pane can be built just
    // once.
    m_reviewServices = {std::move(review.notifications), desktop.clipboard, desktop.workspace,
        std::move(review.makeTransport), std::move(review.resumeUploads), review.model};
    auto* body = new QHBoxLayout(m_capture);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(new RecordModeBar(ShellSection::quick, m_studio.preview, concerns.captures, concerns.changes,
        concerns.pages.opener(m_windowID), m_capture));
    auto* stage = new QWidget(m_capture);
    stage->setObjectName("stage");
    auto* stageLayout = new QVBoxLayout(stage);
    stageLayout->setContentsMargins(stagePadding, stagePadding, stagePadding, stagePadding);
    m_picture->setParent(stage);
    stageLayout->addWidget(m_picture);
    // The count is in no layout, so the page watches the picture's resizes and fits the label
    // itself.
    m_picture->installEventFilter(this);

    // The count-down: large white figures with a soft shadow, centred over the picture.
    m_count->setParent(m_picture);
    m_count->setObjectName("countdown");
    m_count->setFont(ZephylTheme::font(120, ZephylTheme::Weight::bold));
    m_count->setAlignment(Qt::AlignCenter);
    QPalette ink = m_count->palette();
    ink.setColor(QPalette::WindowText, Qt::white);
    m_count->setPalette(ink);
    auto* shadow = new QGraphicsDropShadowEffect(m_count);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 0);
    m_count->setGraphicsEffect(shadow);
    // The label covers the whole picture, so it must let the mouse through to the picture below
    // while it is shown.
    m_count->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_count->hide();
    left->addWidget(stage, 1);

    const SourcesColumn::Feeds feeds {m_studio.sources, m_studio.preview, m_studio.devices, m_studio.secondCamera,
        desktop.microphoneTest};
    // The toggle lambda copies feeds, a local that ends with the constructor. It refreshes at
    // once, without waiting for a change signal.
    m_strip = new SourceStrip(m_studio.preview, m_studio.devices, concerns.captures, concerns.changes,
        SourcesColumn::pickers(
            feeds, {concerns.bubble, concerns.looks, concerns.captures, concerns.windows, concerns.changes}),
        [this, feeds] {
            SourcesColumn::toggleSystemAudio(feeds, *this);
            refresh();
        },
        m_capture);
    left->addWidget(m_strip);
    body->addLayout(left, 1);

    SideColumn* column = inspectorColumn(inspectorWidth, m_capture);
    column->setObjectName("quickInspectorColumn");
    m_inspector->setParent(column);
    column->content()->addWidget(m_inspector, 1);
    body->addWidget(column);

    // The first refresh comes last because it uses the strip, the count and both layouts.
    connect(&concerns.changes, &StudioChanges::changed, this, &QuickPage::refresh);
    refresh();
}

// Left to Qt, the pane would be deleted in the QWidget base destructor, after the page's own
// members, m_player included. Deleting a null pane is harmless.
QuickPage::~QuickPage()
{
    // The pane and its kit watch the player; they go first.
    delete m_review;
    m_review = nullptr;
}

// The pane can exist long before it is shown, so having one is not enough; it must be the current
// widget.
bool QuickPage::showsReview() const
{
    return m_review && m_views->currentWidget() == m_review;
}

QuickReviewPane* QuickPage::review()
{
    buildReview();
    return m_review;
}

void QuickPage::buildReview()
{
    if (m_review)
        return;
    m_review = new QuickReviewPane(*m_player, m_concerns.captures, m_concerns.recovery, m_concerns.windows, m_windowID,
        std::move(m_reviewServices), this);
    connect(m_review->transcriptColumn(), &QuickReviewTranscript::openSettings, this, &QuickPage::openSettingsRequested);
    // Adding a widget to a stack that already has one leaves the current one showing, so the
    // capture view stays up until refresh switches.
    m_views->addWidget(m_review);
}

void QuickPage::refresh()
{
    if (!m_changes)
        return;
    // Runs on every refresh in the review phase, not just on entering it, so the pane is handed
    // the same movie repeatedly. Likewise, leave is called on each refresh outside that phase once
    // the pane exists.
    if (const auto* review = std::get_if<CapturePhases::Review>(&m_concerns.captures.capture())) {
        buildReview();
        m_review->review(review->movie);
        m_views->setCurrentWidget(m_review);
    } else {
        if (m_review)
            m_review->leave();
        m_views->setCurrentWidget(m_capture);
    }
    const QString screenName = pageText(RecordScreen::name(*m_studio.sources, m_concerns.windows));
    m_strip->setScreenName(screenName);
    const auto state = QuickPageRules::recordState(m_concerns.captures.capture());
    // The strip keeps the action after this call returns, so it holds a guarded pointer and a
    // press after the controller is gone does nothing.
    QPointer<CaptureController> guarded = &m_concerns.captures;
    m_strip->setRecordAction({state.recording, state.counting,
        RecordScreen::caption(
            QuickPageRules::countdownText(m_concerns.captures.quickCountdown()), m_concerns.catalog.bindings()),
        [guarded] {
            if (guarded)
                guarded->pressQuick();
        }});
    m_strip->redraw(std::chrono::steady_clock::now());
    // With counting at 3 the label reads "3" and shows; with no value it is emptied and hidden.
    m_count->setText(state.counting ? QString::number(*state.counting) : QString());
    m_count->setVisible(state.counting.has_value());
    placeCount();
}

QString QuickPage::countText() const
{
    // isHidden looks at the label's own hide state, so the text is also returned while the page
    // itself is not on screen.
    return m_count->isHidden() ? QString() : m_count->text();
}

QString QuickPage::recordNoteText() const
{
    const auto* record = m_strip->findChild<RecordControl*>();
    return record ? record->statusText() : QString();
}

bool QuickPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only observes: the event goes on to the picture as usual.
    if (watched == m_picture && event->type() == QEvent::Resize)
        placeCount();
    return QWidget::eventFilter(watched, event);
}

bool QuickPage::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Building the pane is queued so that it does not hold up the first paint. m_reviewQueued
    // keeps further paints from posting it again before it runs, and if refresh or review() gets
    // there first, buildReview returns at once.
    if (event->type() == QEvent::Paint && !m_review && !m_reviewQueued) {
        m_reviewQueued = true;
        QMetaObject::invokeMethod(this, [this] { buildReview(); }, Qt::QueuedConnection);
    }
    return handled;
}

void QuickPage::placeCount()
{
    // The label is a child of the picture, so the picture's own rect fits as it is: a 960 by 540
    // picture gives 0, 0, 960, 540. Raising it keeps it above the picture's other children.
    m_count->setGeometry(m_picture->rect());
    m_count->raise();
}

} // namespace ostrel
