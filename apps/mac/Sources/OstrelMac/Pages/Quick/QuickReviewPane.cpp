#include "Pages/Quick/QuickReviewPane.hpp"

#include "Pages/Quick/QuickReviewClips.hpp"
#include "Pages/Quick/QuickReviewInspector.hpp"
#include "Pages/Quick/QuickReviewTranscript.hpp"

#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Editor/ReviewExport.hpp"
#include "Editor/ReviewShare.hpp"
#include "Kit/ElidedLine.hpp"
#include "Kit/NoteStrip.hpp"
#include "Kit/WrappedNote.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/PlaybackView.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/TakeFileActions.hpp"
#include "Kit/TakeScrubBar.hpp"
#include "Kit/TakeSpeedControls.hpp"
#include "Kit/TakeTransport.hpp"
#include "Kit/TakeVolumeControls.hpp"
#include "Library/LibraryTags.hpp"
#include "Pages/PageText.hpp"
#include "Platform/Clipboard/Clipboard.hpp"
#include "Platform/Workspace/Workspace.hpp"
#include "Playback/TakeVolume.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Support/FileManager.hpp"
#include "Support/TimeZone.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace ostrel {

namespace {

constexpr double barHeight = 56;
constexpr double inspectorWidth = 300;

QLabel* line(const QFont& font, const QColor& color, const char* name, QWidget* parent)
{
    QLabel* label = kitLabel({}, font, color, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

QuickReviewPane::QuickReviewPane(MediaPlayer& player, CaptureController& captures, RecoveryController& recovery,
    const WindowRegistry& windows, std::string windowID, Services services, QWidget* parent)
    : QWidget(parent)
    , m_player(player)
    , m_transport(new TakeTransport(this))
    , m_captures(&captures)
    , m_windows(&windows)
    , m_windowID(std::move(windowID))
    , m_services(std::move(services))
    , m_model(m_services.model ? m_services.model
                               : new QuickReviewModel(captures, recovery,
                                     {m_services.notifications, m_services.clipboard, m_services.workspace,
                                         m_services.makeTransport, m_services.resumeUploads},
                                     this))
{
    m_model->lendPlayer(m_player, *m_transport);
    setObjectName("quickReview");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ReviewBar bar = buildBar();
    column->addWidget(bar.bar);
    column->addWidget(bar.notes);

    auto* main = new QHBoxLayout;
    main->setSpacing(0);
    m_transcript = new QuickReviewTranscript(*m_model, this);
    main->addWidget(m_transcript);
    main->addLayout(buildCentre(), 1);
    main->addWidget(buildInspectorColumn());
    column->addLayout(main, 1);

    QPointer<CaptureController> guarded = m_captures;
    const auto finish = [guarded] {
        if (guarded)
            guarded->finishReview();
    };
    connect(bar.close, &QAbstractButton::clicked, this, finish);
    connect(bar.save, &QAbstractButton::clicked, this, finish);
    connect(m_model, &QuickReviewModel::changed, this, [this] { present(); });
    connect(m_transport, &TakeTransport::shuttleChanged, this, [this] { present(); });

    if (m_services.notifications) {
        const QPointer<QuickReviewPane> self(this);
        m_shortcuts = m_services.notifications->addObserver("ostrel.shortcut", [self](const Notification& note) {
            if (!self || !note.userInfo.is_object())
                return;
            const auto id = note.userInfo.find("id");
            if (id != note.userInfo.end() && id->is_string())
                self->command(id->get<std::string>());
        });
    }
    present();
}

// The bar over the review (back to Quick, the take's title, its file actions, export and Save)
// and the strip of notes under it.
QuickReviewPane::ReviewBar QuickReviewPane::buildBar()
{
    auto* bar = new PageBar(barHeight, 24, 20, this);
    // Rows as tight as the review's own: in the smallest window a take's date and time then fit
    // beside the file actions.
    bar->setGroupSpacing(12, 8);
    auto* close = new KitButton("‹  Quick /", TextButtonStyle {ZephylTheme::muted()}, bar);
    close->setObjectName("closeReview");
    close->setAccessibleName("Close");
    // Shortened where the bar is short of room, so that the file actions keep their words.
    m_title = nameLine(ZephylTheme::font(17, ZephylTheme::Weight::bold), ZephylTheme::text(), bar);
    m_title->setObjectName("reviewTitle");
    auto* kicker = line(ZephylTheme::font(12), ZephylTheme::faint(), "reviewKicker", bar);
    kicker->setText("Review");
    kicker->setAccessibleName("Review");
    bar->addLeading(close);
    bar->addLeading(m_title);
    bar->addLeading(kicker);
    auto* reveal = new KitButton(saidText("Reveal in Finder"), OutlineButtonStyle {32, 8, 13, ZephylTheme::Weight::regular, 12}, bar);
    reveal->setObjectName("revealTake");
    reveal->setAccessibleName(saidText("Reveal in Finder"));
    auto* copy = new KitButton("Copy file", OutlineButtonStyle {32, 8, 13, ZephylTheme::Weight::regular, 12}, bar);
    copy->setObjectName("copyTake");
    copy->setAccessibleName("Copy file");
    m_share = new KitButton(pageText(ReviewShare::label), OutlineButtonStyle {32, 8, 13, ZephylTheme::Weight::regular, 12}, bar);
    m_share->setObjectName("shareTake");
    m_share->setAccessibleName(pageText(ReviewShare::label));
    m_export = new KitButton(pageText(ReviewExport::label), OutlineButtonStyle {32, 8, 13, ZephylTheme::Weight::regular, 12}, bar);
    m_export->setObjectName("exportTake");
    m_export->setAccessibleName(pageText(ReviewExport::label));
    m_cancelExport = new KitButton("Cancel", OutlineButtonStyle {32, 8, 13, ZephylTheme::Weight::regular, 12}, bar);
    m_cancelExport->setObjectName("cancelExport");
    m_cancelExport->setAccessibleName("Cancel export");
    m_cancelExport->setVisible(false);
    // What the share and the export came to, under the bar: each sentence whole, only a path
    // shortened where a line is too narrow for it. The movie's damage leads, as soon as the take
    // shows: the inspector's note, down in its scrolled column, is out of sight in a small window.
    auto* notes = new NoteStrip(this);
    notes->setObjectName("reviewNotes");
    m_damage = new WrappedNote(ZephylTheme::font(12), ZephylTheme::tally(), notes);
    m_damage->setObjectName("movieDamage");
    m_damage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_damage->setVisible(false);
    notes->addLeading(m_damage);
    m_shareStatus = new WrappedNote(ZephylTheme::font(12), ZephylTheme::muted(), notes);
    m_shareStatus->setObjectName("shareStatus");
    m_exportStatus = new WrappedNote(ZephylTheme::font(12), ZephylTheme::muted(), notes);
    m_exportStatus->setObjectName("exportStatus");
    m_exportFailure = new WrappedNote(ZephylTheme::font(12), ZephylTheme::tally(), notes);
    m_exportFailure->setObjectName("exportFailure");
    m_exportFailure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (WrappedNote* note : {m_shareStatus, m_exportStatus, m_exportFailure}) {
        note->setVisible(false);
        notes->addTrailing(note);
    }
    auto* save = new KitButton("Save", FillButtonStyle::signal(), bar);
    save->setObjectName("saveReview");
    bar->addTrailing(reveal);
    bar->addTrailing(copy);
    bar->addTrailing(m_share);
    bar->addTrailing(m_export);
    bar->addTrailing(m_cancelExport);
    bar->addTrailing(save);
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        Workspace& workspace = m_services.workspace ? *m_services.workspace : Workspace::standard();
        setNote(TakeFileActions::reveal(m_movie.string(), recordingFolder(), FileManager::standard(), workspace));
    });
    connect(copy, &QAbstractButton::clicked, this, [this] {
        Clipboard& clipboard = m_services.clipboard ? *m_services.clipboard : Clipboard::standard();
        setNote(TakeFileActions::copy(m_movie.string(), recordingFolder(), FileManager::standard(), clipboard));
    });
    connect(m_export, &QAbstractButton::clicked, this, &QuickReviewPane::exportFile);
    connect(m_cancelExport, &QAbstractButton::clicked, this, [this] { m_model->cancelExport(); });
    connect(m_share, &QAbstractButton::clicked, this, [this] { m_model->shareLink(); });
    return {bar, notes, close, save};
}

// The player over its transport row and the take's clips.
QVBoxLayout* QuickReviewPane::buildCentre()
{
    auto* centre = m_centre = new QVBoxLayout;
    centre->setContentsMargins(Space::sectionWide, Space::roomy, Space::sectionWide, Space::roomy);
    centre->setSpacing(Space::large);
    m_view = new PlaybackView(m_player, this);
    m_view->setObjectName("reviewPlayer");
    m_view->installEventFilter(this);
    centre->addWidget(m_view, 1);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(Space::large);
    m_speed = new TakeSpeedControls(m_menuRate, false, m_player, this);
    m_volume = new TakeVolumeControls(m_loudness, m_player, this);
    m_mute = new KitButton("Mute", TagChipStyle {}, this);
    m_mute->setObjectName("muteChip");
    m_mute->setAccessibleName("Mute");
    transport->addWidget(m_speed);
    transport->addStretch(1);
    transport->addWidget(m_volume);
    transport->addWidget(m_mute);
    m_fullscreen = new TakeFullscreenButton(m_player, this);
    transport->addWidget(m_fullscreen);
    centre->addLayout(transport);
    m_clips = new QuickReviewClips(*m_model, this);
    centre->addWidget(m_clips);
    // What a player held to its frame leaves goes below the clips.
    centre->addStretch(0);

    connect(m_speed, &TakeSpeedControls::playPressed, this, &QuickReviewPane::pressPlay);
    connect(m_speed, &TakeSpeedControls::ratePicked, this, [this](float rate, bool playing) {
        m_menuRate = rate;
        if (playing)
            m_transport->play(rate, m_player);
        present();
    });
    connect(m_volume, &TakeVolumeControls::picked, this, &QuickReviewPane::pickLevel);
    connect(m_mute, &QAbstractButton::clicked, this, [this] {
        m_silenced = !m_silenced;
        applyPlayback();
        present();
    });
    return centre;
}

void QuickReviewPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < 1100;
    m_transcript->setFixedWidth(narrow ? 240 : 300);
    const int side = narrow ? Space::large : Space::sectionWide;
    m_centre->setContentsMargins(side, Space::roomy, side, Space::roomy);
}

bool QuickReviewPane::eventFilter(QObject* watched, QEvent* event)
{
    // A 16:9 frame at the width the column gives, with the scrub bar under it: squeezed, the
    // player stood in a tall narrow box; held to the frame alone, the picture pushed the bar out.
    if (watched == m_view && event->type() == QEvent::Resize) {
        m_view->setMaximumHeight(std::max(1, m_view->width() * 9 / 16 + m_view->scrubBar()->sizeHint().height()));
        // The transport row under the view is as wide as it: the volume gives way to the controls
        // beside it, so that its handle is never drawn under the Mute chip.
        const int beside = m_speed->sizeHint().width() + m_mute->sizeHint().width() + m_fullscreen->sizeHint().width()
            + 3 * Space::large;
        m_volume->fitWidth(m_view->width() - beside);
        // The view's layout takes this resize after the filter, at the size it had before the
        // cap: laid out again at the capped size, the bar stays inside the view.
        m_view->layout()->invalidate();
    }
    return QWidget::eventFilter(watched, event);
}

// The inspector at the right, scrolled on its own.
QWidget* QuickReviewPane::buildInspectorColumn()
{
    ShareKitServices share;
    share.notifications = m_services.notifications;
    share.clipboard = m_services.clipboard;
    share.workspace = m_services.workspace;
    share.makeTransport = m_services.makeTransport;
    share.resumeUploads = m_services.resumeUploads;
    SideColumn* side = inspectorColumn(inspectorWidth, this);
    side->setObjectName("reviewInspectorColumn");
    auto* scroll = new QScrollArea(side);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_inspector = new QuickReviewInspector(*m_model, std::move(share), scroll);
    // The column's width is the viewport's: chips wrap and long rows are cut rather than widening it.
    m_inspector->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    scroll->setWidget(m_inspector);
    scroll->viewport()->setAutoFillBackground(false);
    side->content()->addWidget(scroll, 1);
    return side;
}

QuickReviewPane::~QuickReviewPane()
{
    m_model->returnPlayer(m_player);
    if (m_services.notifications)
        m_services.notifications->removeObserver(m_shortcuts);
}

void QuickReviewPane::review(const std::filesystem::path& movie)
{
    if (m_reviewing && movie == m_movie) {
        // The player shows the movie as it is now, not as it was when the review opened.
        if (m_model->look())
            show(movie);
        return;
    }
    const bool changed = m_reviewing;
    m_reviewing = true;
    m_movie = movie;
    show(movie);
    // However short the bar, the title keeps the take's date and time; the export's note beside it
    // gives way first.
    setName(*m_title, pageText(LibraryRename::shownTitle(movie.string(), "", TimeZone::current())));
    if (changed)
        m_model->change(movie);
    else
        m_model->appear(movie);
    m_model->sayLeftOutcomes();
    present();
}

void QuickReviewPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Back on the page: the movie may have been mended, emptied or cut since it last showed.
    if (m_reviewing && m_model->look())
        show(m_movie);
}

void QuickReviewPane::leave()
{
    if (!m_reviewing)
        return;
    m_reviewing = false;
    m_transport->pause(m_player);
    // The take's decoders, their threads and pictures go with the review; a review of it again
    // opens it afresh.
    m_player.removeItem();
    m_menuRate = 1;
    m_silenced = false;
    m_player.setMuted(false);
    present();
}

void QuickReviewPane::show(const std::filesystem::path& movie)
{
    (void)m_player.replace(movie);
    m_transport->pause(m_player);
    applyPlayback();
}

void QuickReviewPane::applyPlayback()
{
    m_player.setVolume(m_loudness);
    m_player.setMuted(m_silenced);
}

void QuickReviewPane::pickLevel(float level)
{
    m_loudness = TakeVolume::level(level);
    applyPlayback();
    present();
}

void QuickReviewPane::present()
{
    const bool reversing = m_transport->shuttle().reversing();
    m_view->present(m_player, {m_model->reviewClicks(), m_model->reviewMotion(), {}, m_menuRate, reversing, true});
    m_speed->setMenuRate(m_menuRate);
    m_speed->setReversing(reversing);
    m_volume->setLevel(m_loudness);
    const QString mute = m_silenced ? "Unmute" : "Mute";
    m_mute->setText(mute);
    m_mute->setAccessibleName(mute);
    m_mute->setLook(TagChipStyle {m_silenced});
    m_export->setEnabled(m_model->canExport());
    m_share->setEnabled(m_model->canExport());
    m_cancelExport->setVisible(m_model->exporting());
    const QString failure = pageText(m_model->exportFailure());
    m_exportFailure->setSentence(failure);
    m_exportFailure->setVisible(!failure.isEmpty());
    // An export refused for the movie's damage says it under its button; it is not said twice.
    const QString damage = pageText(m_model->movieDamage());
    m_damage->setSentence(damage);
    m_damage->setVisible(!damage.isEmpty() && damage != failure);
    const QString status = m_model->exporting() ? QStringLiteral("Exporting…") : pageText(m_model->exportDone());
    m_exportStatus->setSentence(status);
    m_exportStatus->setVisible(!status.isEmpty());
    const QString answer = m_model->exporting() ? QString() : pageText(m_model->shareAnswer());
    m_shareStatus->setSentence(answer);
    m_shareStatus->setVisible(!answer.isEmpty());
}

QString QuickReviewPane::shareStatusText() const
{
    return m_shareStatus->isHidden() ? QString() : m_shareStatus->toolTip();
}

QString QuickReviewPane::exportStatusText() const
{
    return m_exportStatus->isHidden() ? QString() : m_exportStatus->toolTip();
}

QString QuickReviewPane::damageText() const
{
    return m_damage->isHidden() ? QString() : m_damage->toolTip();
}

QString QuickReviewPane::exportFailureText() const
{
    return m_exportFailure->isHidden() ? QString() : m_exportFailure->toolTip();
}

void QuickReviewPane::exportFile()
{
    m_model->exportFile();
}

void QuickReviewPane::setNote(std::string note)
{
    m_model->setNote(std::move(note));
}

std::filesystem::path QuickReviewPane::recordingFolder() const
{
    const LegacyPaths paths {SourceBoard::defaultHome()};
    return paths.recordingFolder(paths.settingsText(FileManager::standard()));
}

void QuickReviewPane::command(const std::string& word)
{
    if (!m_reviewing || !m_windows || !m_windows->isFocused(m_windowID))
        return;
    if (word == "player-play")
        pressSpace();
    else if (word == "shuttle-forward" || word == "shuttle-reverse" || word == "shuttle-pause")
        shuttle(word);
    else if (word == "frame-back" || word == "frame-forward")
        m_transport->step(word == "frame-forward", m_player);
    else if (word == "seek-prev" || word == "player-prev")
        jump("prev");
    else if (word == "seek-next" || word == "player-next")
        jump("next");
    else if (word == "zoom")
        m_model->toggleZoom();
    else if (word == "undo-zoom")
        m_model->undoClickZoom();
}

void QuickReviewPane::pressPlay(bool playing)
{
    if (playing)
        m_transport->pause(m_player);
    else
        m_transport->play(m_menuRate, m_player);
    present();
}

void QuickReviewPane::pressSpace()
{
    if (const TakeSpeedStep step = m_transport->pressSpace(m_menuRate, m_player); step.playing)
        m_menuRate = step.speed.value;
    present();
}

void QuickReviewPane::shuttle(const std::string& word)
{
    if (word == "shuttle-forward") {
        m_menuRate = m_transport->shuttleForward(m_player);
    } else if (word == "shuttle-reverse") {
        m_transport->reverse(m_player);
    } else if (word == "shuttle-pause") {
        m_transport->pause(m_player);
    }
    present();
}

void QuickReviewPane::jump(const std::string& direction)
{
    m_model->jump(direction);
}

std::uint64_t QuickReviewPane::playerMs() const
{
    return m_model->playerMs();
}

QString QuickReviewPane::title() const
{
    return m_title->fullText();
}

} // namespace ostrel
