/*
 * Builds the live page and keeps it in step with its GoLivePageModel. Presses and edits go to the
 * model through callbacks; the model's changed signal leads back to redraw, which reads the state
 * again and writes it to the views. redraw also makes and drops the parts that come and go: alert
 * banners, chat panel, watch link and destination editor. Between those signals a one second clock
 * redraws just the stats. The page owns the model and the connector, so its destructor first takes
 * down the views that depend on them.
 */
#include "Pages/Live/GoLivePage.hpp"

#include "Pages/PageText.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/NavRail.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ShareAccountControls.hpp"
#include "Kit/ShareKitServices.hpp"
#include "Kit/ShareLinkRow.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Kit/WrappedNote.hpp"
#include "Home/LegacyPaths.hpp"
#include "Live/LiveAlerts.hpp"
#include "Live/PlatformAccountConnector.hpp"
#include "Live/SimulcastSession.hpp"
#include "Pages/ActiveWindowTimer.hpp"
#include "Pages/Live/GoLiveButton.hpp"
#include "Pages/Live/DestinationEditor.hpp"
#include "Pages/Live/GoLivePageModel.hpp"
#include "Pages/Live/GoLiveSections.hpp"
#include "Pages/Live/LiveAlertBanners.hpp"
#include "Pages/Live/LiveChatPanel.hpp"
#include "Pages/Live/LiveDestinations.hpp"
#include "Controllers/PageOpener.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ostrel {

namespace {

QScrollArea* scroller(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Never sideways: the page follows the width it has, the stat tiles two by two and the
    // pre-flight checks on further lines where it is narrow.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar stays even when everything fits, so the content's width does not change and its
    // lines do not wrap anew when it grows past the viewport.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The area owns the content from here on. Both callers create it without a parent and fill its
    // layout first, as QScrollArea expects the layout to be in place by now.
    area->setWidget(content);
    return area;
}

NoteLine* note(const QColor& color, const char* name, QWidget* parent)
{
    auto* line = new NoteLine(QString(), color, parent);
    line->setObjectName(name);
    // Server and session sentences are shown as they are written, never as markup.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    return line;
}

} // namespace

// --- The air chip ---

AirChip::AirChip(QWidget* parent)
    : QWidget(parent)
    , m_dot(new StatusDot(ZephylTheme::faint(), 7, this))
    , m_pulse(new PulsingDot(Qt::white, 7, this))
    , m_word(new QLabel(this))
{
    setObjectName("airChip");
    setFixedHeight(24);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::cosy, 0, Space::cosy, 0);
    row->setSpacing(Space::compact);
    row->addWidget(m_dot);
    row->addWidget(m_pulse);
    QFont font = ZephylTheme::monoFont(11, ZephylTheme::Weight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.66);
    m_word->setFont(font);
    row->addWidget(m_word);
    setPhase(false, false);
}

// Publishing wins over starting: with both set the chip reads "ON AIR". Just one of the two dots
// shows at a time, the pulsing one on air and the still one otherwise, amber while starting.
void AirChip::setPhase(bool publishing, bool starting)
{
    m_publishing = publishing;
    m_pulse->setVisible(publishing);
    m_dot->setVisible(!publishing);
    m_dot->setColor(starting ? ZephylTheme::amber() : ZephylTheme::faint());
    m_word->setText(publishing ? "ON AIR" : starting ? "STARTING" : "OFF AIR");
    QPalette palette = m_word->palette();
    palette.setColor(QPalette::WindowText, publishing ? QColor(Qt::white) : ZephylTheme::muted());
    m_word->setPalette(palette);
    // The box is painted from m_publishing, so the chip itself needs a repaint, not only its
    // labels.
    update();
}

QString AirChip::word() const
{
    return m_word->text();
}

void AirChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, the 1 wide outline covers whole pixels instead of straddling
    // two and being cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_publishing) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZephylTheme::tally());
    } else {
        painter.setPen(QPen(ZephylTheme::line(), 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(box, 6, 6);
}

// --- The page ---

GoLivePage::GoLivePage(std::unique_ptr<GoLivePageModel> model, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_connector(std::make_unique<UnconfiguredPlatformConnector>())
{
    setObjectName("goLivePage");
    // The callbacks below capture the model by this reference, so m_model must not be swapped for
    // another one after construction.
    GoLivePageModel& page = *m_model;
    const auto& preview = page.studio().preview;

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    auto* content = new QWidget(this);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    auto* bar = new PageBar(64, 28, 28, content);
    auto* leading = new QWidget(bar);
    auto* leadingRow = new QHBoxLayout(leading);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    leadingRow->setSpacing(Space::large);
    leadingRow->addWidget(new PageTitle("Live", leading));
    m_chip = new AirChip(leading);
    leadingRow->addWidget(m_chip);
    bar->addLeading(leading);
    auto* trailing = new QWidget(bar);
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(Space::medium);
    m_status = new QLabel(trailing);
    m_status->setObjectName("goLiveStatus");
    m_status->setAccessibleName("Go Live status");
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(ZephylTheme::font(13));
    QPalette muted = m_status->palette();
    muted.setColor(QPalette::WindowText, ZephylTheme::muted());
    m_status->setPalette(muted);
    trailingRow->addWidget(m_status);
    m_button = new GoLiveButton([&page] { page.startPublish(); }, [&page] { page.stopPublish(); }, trailing);
    m_button->setObjectName("goLiveButton");
    trailingRow->addWidget(m_button);
    bar->addTrailing(trailing);
    contentColumn->addWidget(bar);

    auto* sections = new QWidget;
    m_content = new QVBoxLayout(sections);
    m_content->setContentsMargins(Space::page, Space::page, Space::page, Space::page);
    m_content->setSpacing(Space::section);
    // The page's message leads: why a session ended is the first thing read.
    m_messageNote = note(ZephylTheme::muted(), "goLiveMessage", sections);
    m_content->addWidget(m_messageNote);
    // Holds the banners' place between the message and the program; followBanners fills it when
    // there are alerts.
    m_bannerSpot = new QVBoxLayout;
    m_bannerSpot->setContentsMargins(0, 0, 0, 0);
    m_content->addLayout(m_bannerSpot);
    m_program = new GoLiveProgram(preview, sections);
    m_content->addWidget(m_program);
    m_stats = new GoLiveStats(preview, sections);
    m_content->addWidget(m_stats);
    m_preflight = new GoLivePreflight(preview, page.studio().devices, sections);
    m_content->addWidget(m_preflight);
    auto* chatCard = new PaperCard(Qt::transparent, 12, ZephylTheme::line(), sections);
    // followChat casts this back to PaperCard to reach its content, so it has to stay one.
    m_chatSpot = chatCard;
    m_chatSpot->setObjectName("liveChatSpot");
    m_chatSpot->hide();
    m_content->addWidget(m_chatSpot);
    m_snapshotNote = note(ZephylTheme::amber(), "liveHealthNote", sections);
    m_content->addWidget(m_snapshotNote);
    m_content->addStretch(1);
    contentColumn->addWidget(scroller(sections, content), 1);
    columns->addWidget(content, 1);
    // Has to come before the redraw at the end, which writes to the destination list, the quality
    // row, the retry box and the share controls without checking that they exist.
    columns->addWidget(makeDestinationsColumn());

    // Elapsed time moves on without a change in the model, so the stats get a fresh now() from
    // this clock.
    m_clock = new ActiveWindowTimer(*this, 1000, [this] {
        m_stats->redraw(m_model->liveSince(), m_model->now());
    });
    connect(m_model.get(), &GoLivePageModel::changed, this, &GoLivePage::redraw);
    // A chat change redraws the panel and not the whole page. Without a panel the signal is
    // dropped; followChat draws the panel in full when it makes one.
    connect(m_model.get(), &GoLivePageModel::chatChanged, this, [this] {
        if (m_chatPanel)
            m_chatPanel->redrawSoon();
    });
    redraw();
}

GoLivePage::~GoLivePage()
{
    // The model's last signals (the leave below stops chat) reach no view.
    m_model->disconnect(this);
    // Members are destroyed before QWidget deletes its children, so these views have to go by hand
    // while the members still live: the editor was given a reference to m_connector, the banners
    // and the chat panel were made from the model's alerts and chat. The model's leave comes last,
    // when none of them is left.
    if (m_editor)
        delete m_editor;
    delete m_banners;
    m_banners = nullptr;
    delete m_chatPanel;
    m_chatPanel = nullptr;
    m_model->leave();
}

QWidget* GoLivePage::makeDestinationsColumn()
{
    GoLivePageModel& page = *m_model;
    SideColumn* column = inspectorColumn(360, this);
    auto* items = new QWidget;
    auto* stack = new QVBoxLayout(items);
    stack->setContentsMargins(Space::sectionGap, Space::section, Space::sectionGap, Space::section);
    stack->setSpacing(Space::section);

    LiveDestinations::Actions actions;
    actions.onRetry = [&page](const std::string& id) { page.retryDestination(id); };
    actions.onAdd = [&page] { page.addDestination(); };
    actions.onToggle = [&page](const StreamPresetRecord& record, bool on) { page.toggleDestination(record, on); };
    actions.onEdit = [&page](const StreamPresetRecord& record) { page.editDestination(record); };
    actions.onTest = [&page](const StreamPresetRecord& record) { page.testDestination(record); };
    actions.onRemove = [&page](const StreamPresetRecord& record) { page.removeDestination(record); };
    actions.onOpenChat = [&page](const StreamPresetRecord& record) { page.openChat(record); };
    m_destinations = new LiveDestinations(std::move(actions), items);
    stack->addWidget(m_destinations);
    m_presetProblem = note(Paper::danger(), "presetProblem", items);
    stack->addWidget(m_presetProblem);

    auto* stream = new QWidget(items);
    auto* streamStack = new QVBoxLayout(stream);
    // Room under the last line of the note, above the divider.
    streamStack->setContentsMargins(0, Space::medium, 0, Space::roomy);
    streamStack->setSpacing(Space::hair);
    // The parent owns the line, and it is left out of the layout, so it takes up no row of its
    // own.
    new EdgeLine(EdgeLine::Edge::bottom, stream);
    auto* kicker = new Kicker("Stream", ZephylTheme::muted(), stream);
    streamStack->addWidget(kicker);
    streamStack->addSpacing(Space::regular);
    auto* scene = new KitButton(QString(), TextButtonStyle {ZephylTheme::muted(), 13}, stream);
    scene->setText("Same as Record \u203A");
    scene->setObjectName("sceneButton");
    connect(scene, &KitButton::clicked, this,
        [&page] { page.services().pages.open(ShellSection::studio, page.windowID()); });
    streamStack->addWidget(new InspectorRow("Scene", 36, scene, stream));
    m_quality = new RowValue(QString(), true, false, stream);
    m_quality->setObjectName("qualityRow");
    streamStack->addWidget(new InspectorRow("Quality", 36, m_quality, stream));
    m_retries = new QSpinBox(stream);
    m_retries->setObjectName("retryLimit");
    m_retries->setRange(1, 20);
    m_retries->setSingleStep(1);
    m_retries->setPrefix("Retry limit: ");
    m_retries->setFont(ZephylTheme::font(12));
    m_retries->setToolTip("Automatic retries per destination. Applies to the next live session.");
    // Set before the connect below, so showing the stored value is not reported back as an edit.
    m_retries->setValue(page.maxRetries());
    connect(m_retries, &QSpinBox::valueChanged, this, [&page](int value) {
        // redraw's setValue can fire this signal too; the comparison keeps the model's own number
        // from being written back to it.
        if (value != page.maxRetries())
            page.setMaxRetries(value);
    });
    streamStack->addWidget(m_retries, 0, Qt::AlignLeft);
    streamStack->addSpacing(Space::small);
    m_storage = new WrappedNote(ZephylTheme::font(12), ZephylTheme::faint(), stream);
    m_storage->setObjectName("storageText");
    streamStack->addWidget(m_storage);
    stack->addWidget(stream);

    auto* share = new QWidget(items);
    m_shareColumn = new QVBoxLayout(share);
    m_shareColumn->setContentsMargins(0, Space::roomy, 0, 0);
    m_shareColumn->setSpacing(Space::medium);
    new EdgeLine(EdgeLine::Edge::bottom, share);
    m_shareColumn->addWidget(new Kicker("Share the last take", ZephylTheme::muted(), share));
    ShareAccountControls::Options options {LegacyPaths {page.services().home}, QString(), "Base URL", true, {}};
    // m_account does not exist yet when the options are built, so the callback captures this and
    // reads the field when it runs. signIn takes no arguments: address and email have to be in the
    // model first.
    options.onSignIn = [this] {
        m_model->setBaseURL(m_account->baseURL().toStdString());
        m_model->setEmail(m_account->email().toStdString());
        m_model->signIn();
    };
    ShareKitServices kit;
    kit.notifications = page.services().notifications;
    m_account = new ShareAccountControls(std::move(options), kit, share);
    m_shareColumn->addWidget(m_account);
    m_share = new KitButton("Share", OutlineButtonStyle {32, 8, 13, ZephylTheme::Weight::medium, 12}, share);
    m_share->setObjectName("shareButton");
    m_share->setAccessibleName("Share");
    connect(m_share, &KitButton::clicked, this, [this] {
        // The fields may have been edited since the sign-in, so their text goes to the model
        // before shareLatest, which takes no arguments either.
        m_model->setBaseURL(m_account->baseURL().toStdString());
        m_model->setEmail(m_account->email().toStdString());
        m_model->shareLatest();
    });
    m_shareColumn->addWidget(m_share, 0, Qt::AlignLeft);
    stack->addWidget(share);
    stack->addStretch(1);

    column->content()->addWidget(scroller(items, column), 1);
    return column;
}

void GoLivePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it comes back into view; the model's show runs for the
    // first one alone.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_model->show();
    }
}

QString GoLivePage::statusLine() const
{
    return m_status->text();
}

QString GoLivePage::message() const
{
    return m_messageNote->text();
}

void GoLivePage::redraw()
{
    GoLivePageModel& page = *m_model;
    const auto& preview = page.studio().preview;
    const Compositor& compositor = preview->compositor();
    const bool publishing = compositor.isPublishing();
    m_chip->setPhase(publishing, page.starting());
    m_status->setText(QString::fromStdString(page.sendingLine()));
    m_status->setAccessibleDescription(QString::fromStdString(page.liveLabel()));
    // Once the stream has ended the button is back at rest, unless this window's live take still
    // records: then it reads "Live" and a press saves the take.
    m_button->setState(page.starting(), page.buttonStops(), !page.startDisabled(), QString::fromStdString(page.buttonHelp()));

    followBanners();
    followChat();
    m_program->redraw();
    m_stats->setEncoder(page.measuredFramesPerSecond(), page.encoderRestarts());
    m_stats->redraw(page.liveSince(), page.now());
    m_preflight->redraw(page.presets());
    const auto running = page.session();
    // Without a session the note is cleared, so a failure from an earlier one does not linger.
    m_snapshotNote->setNote(running ? QString::fromStdString(running->snapshotFailure()) : QString());
    m_messageNote->setNote(QString::fromStdString(page.message()));

    m_destinations->show({page.presets(), page.destinationHealth(), page.destinationStats(), page.programHealth(),
        page.refusals(), page.starting(), page.testing()});
    m_presetProblem->setNote(QString::fromStdString(page.presetProblem()));
    m_quality->setValue(QString::fromStdString(GoLiveTexts::qualityRow(*preview)));
    m_retries->setEnabled(!publishing && !page.starting());
    // With the focus in the box the presenter may be halfway through a number: typing 12 reports 1
    // first, and putting a value back between the digits would disturb the entry.
    if (!m_retries->hasFocus())
        m_retries->setValue(page.maxRetries());
    m_storage->setSentence(QString::fromStdString(GoLivePageModel::ffmpegLine())
        + saidText(" The server address is saved on this Mac. The stream key is saved in the Keychain. Your microphone "
                   "is included in the live stream and the library take. System audio stays out."));
    m_account->setNote(QString::fromStdString(page.shareMessage()));
    // The model's address fills the field only while it is blank, spaces counting as blank, so a
    // redraw does not replace typed text. A field the user clears is filled again at the next
    // redraw if the model still has an address.
    if (!page.baseURL().empty() && m_account->baseURL().trimmed().isEmpty())
        m_account->setBaseURL(QString::fromStdString(page.baseURL()));
    m_share->setEnabled(!page.sharing() && page.signedIn());
    m_share->setToolTip(QString::fromStdString(page.shareHelp()));
    // The row is rebuilt only when the link differs from the one shown, so other redraws leave the
    // widget in place. A first link adds a row at the column's end, another link replaces it, and
    // an empty one removes it.
    if (page.watchLink() != m_shownLink) {
        m_shownLink = page.watchLink();
        delete m_link;
        m_link = nullptr;
        if (!m_shownLink.empty()) {
            ShareKitServices kit;
            kit.notifications = page.services().notifications;
            m_link = new ShareLinkRow(QString::fromStdString(m_shownLink), kit, m_share->parentWidget());
            m_shareColumn->addWidget(m_link);
        }
    }
    followEditor();
}

void GoLivePage::followBanners()
{
    const std::shared_ptr<LiveAlerts>& alerts = m_model->watchdogAlerts();
    // A panel belongs to one LiveAlerts object. If the model now has another, the old panel goes
    // and a new one is made in the same call; if it has none, the spot stays empty.
    if (m_banners && (!alerts || m_banners->controller() != alerts)) {
        m_bannerSpot->removeWidget(m_banners);
        m_banners->hide();
        // The panel lives on until control is back in the event loop, so a redraw set off from
        // within the banner does not destroy it in mid-call. The hide takes it off the screen at
        // once.
        m_banners->deleteLater();
        m_banners = nullptr;
    }
    if (alerts && !m_banners) {
        m_banners = new LiveAlertBanners(alerts, m_program->parentWidget());
        m_bannerSpot->addWidget(m_banners);
    }
}

void GoLivePage::followChat()
{
    const auto& chat = m_model->chat();
    // A null chat differs from the panel's session as well, so the end of a chat drops the panel
    // just as a new chat does.
    if (m_chatPanel && m_chatPanel->session() != chat) {
        m_chatPanel->hide();
        m_chatPanel->deleteLater();
        m_chatPanel = nullptr;
    }
    if (chat && !m_chatPanel) {
        m_chatPanel = new LiveChatPanel(chat, m_model->services().home, m_chatSpot);
        static_cast<PaperCard*>(m_chatSpot)->content()->addWidget(m_chatPanel);
    }
    // Without a panel the card is hidden, or an empty outlined box would stand on the page.
    m_chatSpot->setVisible(m_chatPanel != nullptr);
    if (m_chatPanel)
        m_chatPanel->redraw();
}

// Matches the sheet to the model's draft: no draft closes it, the same id leaves it alone, another
// id replaces it.
void GoLivePage::followEditor()
{
    const auto& editing = m_model->editing();
    if (!editing) {
        if (m_editor) {
            DestinationEditor* closing = m_editor;
            // Cleared before the hide, so a finished signal from this sheet would fail the
            // comparison in the handler below and not call closeEditor again.
            m_editor = nullptr;
            closing->hide();
            closing->deleteLater();
        }
        m_editorDraft.clear();
        return;
    }
    // The sheet edits its own copy of the draft, so rebuilding it on a redraw would lose what has
    // been typed so far.
    if (m_editor && m_editorDraft == editing->id)
        return;
    if (m_editor) {
        m_editor->disconnect(this);
        m_editor->hide();
        m_editor->deleteLater();
    }
    // A fresh editor for each draft: masked, no message, not signing in.
    m_editorDraft = editing->id;
    GoLivePageModel& page = *m_model;
    m_editor = new DestinationEditor(*editing, [&page](const DestinationDraft& draft) { page.saveDestination(draft); },
        *m_connector, this);
    // The captured pointer is compared, not followed: the close of the current sheet goes to the
    // model, while one from a sheet already replaced is ignored.
    connect(m_editor, &QDialog::finished, this, [this, editor = m_editor.data()] {
        if (m_editor == editor)
            m_model->closeEditor();
    });
    // open returns at once with the sheet modal to its window, so redraw can finish; the result
    // arrives later through finished, which is why that is connected first.
    m_editor->open();
}

} // namespace ostrel
