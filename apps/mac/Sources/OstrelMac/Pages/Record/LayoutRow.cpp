/*
 * Builds one of five inspector blocks, chosen by Part, and keeps its controls in step with the
 * studio. Each build function creates its widgets, connects them to the controllers, the source
 * board or the preview, and adds a refresher to m_refreshers. User input goes out through the
 * handlers, and the values shown come back through the refreshers, which refresh() runs in the
 * order they were added. The still actions stand apart: they share m_stillPath and m_stillNote,
 * which showStill() sets together with the labels, so a save has to succeed before there is a path
 * to copy or reveal.
 */
#include "Pages/Record/LayoutRow.hpp"

#include "App/RecordTabRules.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/LookController.hpp"
#include "Controllers/OutputController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ValueControls.hpp"
#include "Pages/Record/BubbleControls.hpp"
#include "Pages/InspectorSection.hpp"
#include "Pages/Record/LayoutTiles.hpp"
#include "Pages/Record/MicNoiseReductionRow.hpp"
#include "Pages/Record/OutlineSwitch.hpp"
#include "Platform/Clipboard/Clipboard.hpp"
#include "Platform/Workspace/Workspace.hpp"
#include "Studio/BubbleLayouts.hpp"
#include "Studio/LiveBubble.hpp"
#include "Studio/OutputSizeMath.hpp"
#include "Studio/PreviewStill.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"
#include "Pages/PageText.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <chrono>
#include <variant>

namespace ostrel {

namespace {

constexpr double switchHeight = 36;
constexpr const char* noiseHelp = "Reduces background noise on your microphone on this Mac. System audio is not changed.";

QLabel* faintLine(QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setFont(ZephylTheme::font(12));
    line->setWordWrap(true);
    // palette() returns a read-only reference, so a copy is changed and set back. WindowText is
    // the role a label draws its text with.
    QPalette ink = line->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::faint());
    line->setPalette(ink);
    return line;
}

// Turns a stored value into the position of its segment: in `fits`, FrameFit::stretch gives 2. A
// value that is not in the array gives nullopt, which is passed on to setSelection() as it is, so
// no wrong segment is named.
template<typename Value, std::size_t N>
std::optional<int> indexOf(const std::array<Value, N>& cases, Value value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (cases[i] == value)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// The order of these three arrays must match the labels in buildFrame(), because the index is used
// in both directions. Picking "16:9" sends index 1, which reads FillAspect::wide here, and the
// refresher turns wide back into 1. Reordering only one side would make a segment set a different
// value from the one it names.
constexpr std::array<FrameFit, 3> fits {FrameFit::fill, FrameFit::fit, FrameFit::stretch};
constexpr std::array<FillAspect, 3> aspects {FillAspect::source, FillAspect::wide, FillAspect::tall};
constexpr std::array<FillCrop, 3> crops {FillCrop::center, FillCrop::top, FillCrop::left};

} // namespace

LayoutRow::LayoutRow(std::shared_ptr<DisplayPreview> preview, std::shared_ptr<SourceBoard> sources, Concerns concerns,
    Part part, Desktop desktop, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_sources(std::move(sources))
    , m_concerns(concerns)
    , m_changes(&concerns.changes)
    , m_part(part)
    , m_desktop(std::move(desktop))
{
    // The null services are filled in here, so the still actions can use both pointers without a
    // check. The microphone test player gets no default and is passed on as it came.
    if (!m_desktop.clipboard)
        m_desktop.clipboard = &Clipboard::standard();
    if (!m_desktop.workspace)
        m_desktop.workspace = &Workspace::standard();
    // The column has to exist before the switch below, since each build function adds its sections
    // through layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::sectionWide);
    switch (part) {
    case Part::scene:
        setObjectName("layoutRow-scene");
        buildScene();
        break;
    case Part::camera:
        setObjectName("layoutRow-camera");
        buildCamera();
        break;
    case Part::frame:
        setObjectName("layoutRow-frame");
        buildFrame();
        break;
    case Part::encode:
        setObjectName("layoutRow-encode");
        buildEncode();
        break;
    case Part::capture:
        setObjectName("layoutRow-capture");
        buildCapture();
        break;
    }
    // Connected after the build, when all refreshers are in place. The direct refresh() that
    // follows replaces the placeholder states the controls were created with, such as switches
    // that start as off.
    connect(&concerns.changes, &StudioChanges::changed, this, &LayoutRow::refresh);
    refresh();
}

// m_concerns holds plain references that live only as long as the change cue. Once the tracked
// pointer is null they may dangle, so no refresher may run, as they read through those references.
void LayoutRow::refresh()
{
    if (!m_changes)
        return;
    for (const std::function<void()>& refresher : m_refreshers)
        refresher();
}

// The text is a function, not a string, because it is asked again at each refresh; a message that
// appears or clears later shows up without further wiring. The note starts empty and gets its
// first text from the refresh() at the end of the constructor. Calling this also adds a refresher,
// so notes are updated before the main refresher that the same build function adds last.
NoteLine* LayoutRow::note(std::function<std::string()> text)
{
    auto* line = new NoteLine({}, ZephylTheme::muted(), this);
    line->setWordWrap(true);
    m_refreshers.push_back([line, text = std::move(text)] { line->setNote(QString::fromStdString(text())); });
    return line;
}

// `pick` receives the position of the chosen label, so the caller's labels must stand in the order
// of the array it indexes. Picks are dropped once the change cue is gone, since the callbacks
// write through the references in m_concerns.
PaperSegment* LayoutRow::segment(const QStringList& labels, const QString& accessible, std::function<void(int)> pick)
{
    auto* control = new PaperSegment(labels, SegmentSize::small, ZephylTheme::bg(), true, this);
    control->setAccessibleName(accessible);
    connect(control, &PaperSegment::picked, this, [this, pick = std::move(pick)](int index) {
        if (m_changes)
            pick(index);
    });
    return control;
}

void LayoutRow::buildScene()
{
    auto* section = new InspectorSection("Scene layout", 12, this);
    auto* tiles = new LayoutTiles(m_preview, m_concerns.bubble, m_concerns.changes, section);
    auto* chips = new SmartScreenChips(m_preview, m_sources, m_concerns.changes, section);
    section->add(tiles);
    section->add(chips);
    layout()->addWidget(section);
    // Both widgets know how to redraw themselves, so the refresher only passes the call on. The
    // raw pointers stay valid because the widgets belong to this row's tree.
    m_refreshers.push_back([tiles, chips] {
        tiles->refresh();
        chips->refresh();
    });
}

void LayoutRow::buildCamera()
{
    auto* camera = new InspectorSection("Camera", 4, this);
    auto* cameraOn = new SwitchRow("Camera on", false, switchHeight, camera);
    cameraOn->setObjectName("cameraOnSwitch");
    auto* mirror = new SwitchRow("Mirror my camera", false, switchHeight, camera);
    mirror->toggle()->setAccessibleName("Flip camera");
    auto* outline = new OutlineSwitch(m_concerns.bubble, camera);
    camera->add(cameraOn);
    camera->add(mirror);
    camera->add(outline);
    camera->add(note([this] { return m_concerns.looks.cameraMessage(); }));
    // This goes straight to the compositor and not through a controller, so the preview has to be
    // told. The compositor is changed first, so whoever reacts to the notice reads the new state.
    connect(cameraOn, &SwitchRow::setRequested, this, [this](bool on) {
        m_preview->compositor().setCameraEnabled(on);
        m_preview->noteStudioChanged();
        refresh();
    });
    // The requested value is ignored: the controller flips the mirror state, and refresh() then
    // sets the switch from what the compositor reports.
    connect(mirror, &SwitchRow::setRequested, this, [this](bool) {
        m_concerns.looks.toggleCameraMirror(SourceBoard::defaultHome());
        refresh();
    });

    auto* shape = new InspectorSection("Shape", 12, this);
    auto* shapeBar = new BubbleShapeBar(m_concerns.bubble, shape);
    auto* size = new BubbleSizeRow(m_concerns.bubble, shape);
    auto* look = new BubbleLookSliders(m_concerns.bubble, shape);
    shape->add(shapeBar);
    shape->add(size);
    shape->add(look);

    auto* position = new InspectorSection("Position", 12, this);
    auto* pad = new BubbleCornerPad(m_concerns.bubble, m_concerns.windows, position);
    position->add(pad);

    auto* screen = new InspectorSection("On screen", 4, this);
    // This text is fixed, so it is set once here and needs no refresher, unlike the two notes
    // further down in the same section.
    QLabel* screenNote = faintLine(screen);
    screenNote->setText(pageText(LiveBubble::screenNote));
    screenNote->setAccessibleName(screenNote->text());
    auto* remember = new SwitchRow("Remember per layout", false, switchHeight, screen);
    remember->toggle()->setAccessibleName(pageText(BubbleLayouts::label));
    screen->add(screenNote);
    screen->add(remember);
    screen->add(note([this] { return m_sources->liveBubbleMessage(); }));
    screen->add(note([this] { return m_concerns.bubble.bubbleMessage(); }));
    connect(remember, &SwitchRow::setRequested, this, [this](bool on) {
        m_concerns.bubble.setRememberBubbleLayouts(on, SourceBoard::defaultHome());
    });

    // The order of this list is the order of the sections on the page. The casts give its elements
    // one common pointer type.
    for (QWidget* section : {static_cast<QWidget*>(camera), static_cast<QWidget*>(shape),
             static_cast<QWidget*>(position), static_cast<QWidget*>(screen)})
        layout()->addWidget(section);
    m_refreshers.push_back([this, cameraOn, mirror, outline, shapeBar, size, look, pad, remember] {
        const Compositor& compositor = m_preview->compositor();
        // Three facts decide what is usable: the compositor recording, the compositor publishing,
        // and the capture phase holding its Recording alternative. The corner pad follows `swap`
        // while the outline, shape, size and look controls follow `look`, so the two can differ.
        // The camera, mirror and remember switches are not disabled here.
        const RecordTabRules::Enablement usable = RecordTabRules::enablement(compositor.isRecording(),
            compositor.isPublishing(), std::holds_alternative<CapturePhases::Recording>(m_concerns.captures.capture()));
        // The switch is what was asked for, so that it can be turned off while no camera is found
        // (the strip's camera card and the note say that none is drawn).
        cameraOn->setOn(compositor.isCameraEnabled());
        mirror->setOn(compositor.isCameraMirrored());
        outline->setEnabled(usable.look);
        shapeBar->setActive(usable.look);
        size->setEnabled(usable.look);
        look->setEnabled(usable.look);
        pad->setSwapEnabled(usable.swap);
        remember->setOn(m_concerns.bubble.rememberBubbleLayouts());
    });
}

void LayoutRow::buildFrame()
{
    auto* section = new InspectorSection("Frame", 12, this);
    // The cast to an index relies on there being as many labels as entries: three labels give 0 to
    // 2, which fits the three-element arrays. Adding a label without an array entry would read
    // past the end.
    auto* fit = segment({"Fill", "Fit", "Stretch"}, "Fit", [this](int index) {
        m_concerns.looks.setFrameFit(fits[static_cast<std::size_t>(index)]);
    });
    fit->setObjectName("fitSegment");
    auto* aspect = segment({"Source", "16:9", "9:16"}, "Fill aspect", [this](int index) {
        m_concerns.looks.setFillAspect(aspects[static_cast<std::size_t>(index)]);
    });
    aspect->setObjectName("aspectSegment");
    auto* crop = segment({"Center", "Top", "Left"}, "Fill crop", [this](int index) {
        m_concerns.looks.setFillCrop(crops[static_cast<std::size_t>(index)]);
    });
    crop->setObjectName("cropSegment");
    QLabel* line = faintLine(section);
    line->setObjectName("frameLine");
    for (QWidget* item : {static_cast<QWidget*>(fit), static_cast<QWidget*>(aspect), static_cast<QWidget*>(crop),
             static_cast<QWidget*>(line)})
        section->add(item);
    layout()->addWidget(section);
    m_refreshers.push_back([this, fit, aspect, crop, line] {
        const Compositor& compositor = m_preview->compositor();
        const FramePicture picture = compositor.framePicture();
        // The frame has a plain rule of its own: either recording or publishing locks all three
        // segments. They still show the current picks while locked.
        const bool usable = !compositor.isRecording() && !compositor.isPublishing();
        fit->setSelection(indexOf(fits, picture.fit));
        aspect->setSelection(indexOf(aspects, picture.aspect));
        crop->setSelection(indexOf(crops, picture.crop));
        // Aspect and crop are shown only for the fill fit. Hiding them does not touch the stored
        // values, so going from Fill to Fit and back brings the same two picks into view.
        const bool fills = picture.fit == FrameFit::fill;
        aspect->setVisible(fills);
        crop->setVisible(fills);
        for (PaperSegment* control : {fit, aspect, crop})
            control->setEnabled(usable);
        line->setText(QString::fromStdString(picture.line()));
        line->setAccessibleName("Frame " + line->text());
    });
}

void LayoutRow::buildEncode()
{
    auto* resolution = new InspectorSection("Resolution", 12, this);
    // These labels index OutputPicks::allCases directly, so "720p" must be its first entry and
    // "4K" its fourth. The rate, format and quality segments below depend on their own allCases
    // arrays in the same way.
    auto* size = segment({"720p", "1080p", "1440p", "4K"}, "Output size", [this](int index) {
        m_concerns.output.setOutputPick(OutputPicks::allCases[static_cast<std::size_t>(index)], SourceBoard::defaultHome());
    });
    size->setObjectName("resolutionSegment");
    QLabel* caption = faintLine(resolution);
    resolution->add(size);
    resolution->add(caption);
    resolution->add(note([this] { return m_concerns.output.outputMessage(); }));

    // Frame rate and format share one line. The equal stretch of 1 gives each half of the width,
    // and the top alignment keeps both headings level even if one section grows taller.
    auto* pair = new QWidget(this);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::mediumWide);
    auto* rateSection = new InspectorSection("Frame rate", 12, pair);
    auto* rate = segment({"30", "60"}, "Frame rate", [this](int index) {
        m_concerns.output.setRecordRate(RecordRates::allCases[static_cast<std::size_t>(index)], SourceBoard::defaultHome());
    });
    rate->setObjectName("rateSegment");
    rateSection->add(rate);
    auto* formatSection = new InspectorSection("Format", 12, pair);
    auto* format = segment({"H.264", "HEVC"}, "Format", [this](int index) {
        m_concerns.output.setRecordCodec(RecordCodecs::allCases[static_cast<std::size_t>(index)], SourceBoard::defaultHome());
    });
    format->setObjectName("formatSegment");
    formatSection->add(format);
    row->addWidget(rateSection, 1, Qt::AlignTop);
    row->addWidget(formatSection, 1, Qt::AlignTop);

    auto* qualitySection = new InspectorSection("Quality", 12, this);
    auto* quality = segment({"Standard", "High"}, "Quality", [this](int index) {
        m_concerns.output.setRecordQuality(RecordQualities::allCases[static_cast<std::size_t>(index)], SourceBoard::defaultHome());
    });
    quality->setObjectName("qualitySegment");
    QLabel* paceLine = faintLine(qualitySection);
    QLabel* codecLine = faintLine(qualitySection);
    qualitySection->add(quality);
    qualitySection->add(paceLine);
    qualitySection->add(codecLine);
    qualitySection->add(note([this] { return m_concerns.output.paceMessage(); }));
    qualitySection->add(note([this] { return m_concerns.output.codecMessage(); }));

    for (QWidget* block : {static_cast<QWidget*>(resolution), pair, static_cast<QWidget*>(qualitySection)})
        layout()->addWidget(block);
    m_refreshers.push_back([this, size, caption, rate, format, quality, paceLine, codecLine] {
        const Compositor& compositor = m_preview->compositor();
        const RecordTabRules::Enablement usable = RecordTabRules::enablement(compositor.isRecording(),
            compositor.isPublishing(), std::holds_alternative<CapturePhases::Recording>(m_concerns.captures.capture()));
        // Pick and pace are read once, so the selected segments and the lines of text below them
        // describe the same state in this pass.
        const OutputPick pick = compositor.outputPick();
        const RecordPace pace = compositor.recordPace();
        size->setSelection(indexOf(OutputPicks::allCases, pick));
        rate->setSelection(indexOf(RecordRates::allCases, pace.rate));
        // The codec is asked of the output controller, while size, rate and quality come from the
        // compositor.
        format->setSelection(indexOf(RecordCodecs::allCases, m_concerns.output.recordCodec()));
        quality->setSelection(indexOf(RecordQualities::allCases, pace.quality));
        size->setEnabled(usable.look);
        rate->setEnabled(usable.look);
        quality->setEnabled(usable.look);
        // The format has its own flag, apart from the `look` flag of the other three segments, so
        // it can be locked at a time when they are not.
        format->setEnabled(usable.format);
        // The caption also depends on the source's size and on the frame picture, so it can change
        // while the picked size stays the same. That is why it is worked out again at each
        // refresh.
        caption->setText(QString::fromStdString(OutputSizeMath::caption(m_preview->sourceWidth(),
            m_preview->sourceHeight(), OutputPicks::longEdge(pick), compositor.framePicture())));
        paceLine->setText(QString::fromStdString(pace.line()));
        codecLine->setText(QString::fromStdString(RecordCodecs::line(m_concerns.output.recordCodec())));
    });
}

void LayoutRow::buildCapture()
{
    auto* capture = new InspectorSection("Capture", 4, this);
    // Whether a microphone exists is passed as a function, so the row gets the board's present
    // list each time it asks, not the one from when the page was built.
    capture->add(new MicNoiseReductionRow(m_concerns.looks, m_preview->compositor(), m_desktop.microphoneTest,
        [this] { return !m_sources->microphones().empty(); }, saidText(noiseHelp), capture));
    auto* systemAudio = new SwitchRow("System audio", false, switchHeight, capture);
    systemAudio->setObjectName("systemAudioSwitch");
    auto* cursor = new SwitchRow("Show the cursor", false, switchHeight, capture);
    cursor->setObjectName("cursorSwitch");
    cursor->toggle()->setAccessibleName("Cursor");
    capture->add(systemAudio);
    capture->add(cursor);
    capture->add(note([this] { return m_preview->cursorMessage(); }));
    // The switch reads its state from the board, so refresh() can follow at once. Handing the new
    // choice to the preview waits for the next turn of the event loop, and choice() is read only
    // then.
    connect(systemAudio, &SwitchRow::setRequested, this, [this](bool on) {
        m_sources->setSystemAudio(on);
        refresh();
        QTimer::singleShot(0, this, [preview = m_preview, sources = m_sources] { preview->use(sources->choice()); });
    });
    // Here the refresh waits together with the change. The switch takes its state from the
    // preview, so a refresh before setShowsCursor() would still show the old value.
    connect(cursor, &SwitchRow::setRequested, this, [this](bool on) {
        QTimer::singleShot(0, this, [this, on] {
            m_preview->setShowsCursor(on);
            refresh();
        });
    });

    auto* still = new InspectorSection("Still", 12, this);
    auto* save = new KitButton(PreviewStill::saveLabel, OutlineButtonStyle {32, 8, 13, ZephylTheme::Weight::medium, 12}, still);
    save->setObjectName("saveStill");
    save->setAccessibleName(PreviewStill::saveLabel);
    still->add(save);
    m_stillPathLabel = new QLabel(still);
    m_stillPathLabel->setObjectName("stillPath");
    m_stillPathLabel->setFont(ZephylTheme::monoFont(11));
    m_stillPathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stillPathLabel->setAccessibleName("Still path");
    // The label's own width wish is ignored, so a long path cannot widen the inspector;
    // showStill() shortens the text to fit instead.
    m_stillPathLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette ink = m_stillPathLabel->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::muted());
    m_stillPathLabel->setPalette(ink);
    still->add(m_stillPathLabel);
    m_stillActions = new QWidget(still);
    auto* actions = new QHBoxLayout(m_stillActions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(Space::small);
    // Each label is paired with the method its button runs, so one loop can build and connect all
    // three. The order here is the order on screen.
    const std::pair<const char*, void (LayoutRow::*)()> buttons[] = {{PreviewStill::copyLabel, &LayoutRow::copyStill},
        {PreviewStill::pathLabel, &LayoutRow::copyStillPath}, {PreviewStill::revealLabel, &LayoutRow::revealStill}};
    for (const auto& [label, action] : buttons) {
        auto* button = new KitButton(label, TagChipStyle {false, 24, 9, 6}, m_stillActions);
        button->setAccessibleName(label);
        actions->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, action);
    }
    actions->addStretch(1);
    still->add(m_stillActions);
    m_stillNoteLine = new NoteLine({}, ZephylTheme::muted(), still);
    m_stillNoteLine->setObjectName("stillNote");
    still->add(m_stillNoteLine);
    connect(save, &QAbstractButton::clicked, this, &LayoutRow::saveStill);
    // Must come after the path label, the action row and the note line are all made: showStill()
    // tests only the label before it uses the three of them. With both strings empty it hides the
    // path and the buttons until a still has been saved.
    showStill({}, {});

    layout()->addWidget(capture);
    layout()->addWidget(still);
    // The still widgets are left out here because only showStill() changes them; a studio change
    // therefore leaves the last path and note standing.
    m_refreshers.push_back([this, systemAudio, cursor] {
        const RecordTabRules::Enablement usable = RecordTabRules::enablement(m_preview->compositor().isRecording(),
            m_preview->compositor().isPublishing(), std::holds_alternative<CapturePhases::Recording>(m_concerns.captures.capture()));
        systemAudio->setOn(m_sources->systemAudio());
        cursor->setOn(m_preview->showsCursor());
        cursor->setEnabled(usable.format);
    });
}

// Path and note are stored whole before the widgets are looked at, so stillPath() and stillNote()
// also answer in the parts that have no still section. The copy and reveal actions pass
// m_stillPath itself as `path`, so it must not be cleared before it has been read.
void LayoutRow::showStill(const QString& path, const QString& note)
{
    m_stillPath = path;
    m_stillNote = note;
    if (m_stillPathLabel) {
        // Cutting in the middle keeps both the start of the path and the file name; the tooltip
        // has it in full. The lower bound covers a label that is still narrow: a width of 80 is
        // treated as 120, while 260 is used as it is.
        m_stillPathLabel->setText(QFontMetrics(m_stillPathLabel->font()).elidedText(path, Qt::ElideMiddle,
            std::max(120, m_stillPathLabel->width())));
        m_stillPathLabel->setToolTip(path);
        m_stillPathLabel->setVisible(!path.isEmpty());
        m_stillActions->setVisible(!path.isEmpty());
        m_stillNoteLine->setNote(note);
    }
}

QString LayoutRow::stillNote() const
{
    return m_stillNote;
}

// Without a preview image, or when encoding fails, `jpeg` stays empty. save() is called all the
// same, with the no-picture text handed to it, so these cases are reported through the same
// outcome as a failed write. An error clears the path of an earlier still, which also hides its
// buttons; a success clears the earlier note.
void LayoutRow::saveStill()
{
    const std::filesystem::path home = SourceBoard::defaultHome();
    std::string jpeg;
    if (const std::shared_ptr<const Compositor::PreviewImage>& image = m_preview->image())
        jpeg = PreviewStill::jpeg(image->bgra, image->width, image->height).value_or(std::string());
    const PreviewStill::Outcome outcome = PreviewStill::save(jpeg, home,
        PreviewStill::stamp(std::chrono::system_clock::now()), PreviewStill::noPicture, FileManager::standard());
    if (!outcome.error.empty())
        showStill({}, QString::fromStdString(outcome.error));
    else
        showStill(QString::fromStdString(outcome.path), {});
}

// The picture is asked for again by its path, as the bytes from the save are not kept. An
// exception on the way becomes the note, and the path is passed back unchanged so that the buttons
// stay for another try.
void LayoutRow::copyStill()
{
    try {
        const std::string data
            = PreviewStill::image(SourceBoard::defaultHome(), m_stillPath.toStdString(), FileManager::standard());
        // No value means the copy worked and clears the note. A value is a failure, even when its
        // text is empty: "" shows the fallback sentence, "disk busy" would show as it is.
        const std::optional<std::string> failure = m_desktop.clipboard->copyJPEG(data);
        showStill(m_stillPath, failure ? QString::fromStdString(failure->empty() ? "The picture could not be copied." : *failure) : QString());
    } catch (const std::exception& error) {
        showStill(m_stillPath, QString::fromStdString(StoredFile::failure(error)));
    }
}

// A path that is empty or only spaces ends here, leaving the clipboard and the current note as
// they were. Otherwise the trimmed text is copied, while the stored path stays as it is.
void LayoutRow::copyStillPath()
{
    const std::string path = trimmed(m_stillPath.toStdString());
    if (path.empty())
        return;
    const std::optional<std::string> failure = m_desktop.clipboard->copyText(path);
    showStill(m_stillPath, failure ? QString::fromStdString(failure->empty() ? "The path could not be copied." : *failure) : QString());
}

void LayoutRow::revealStill()
{
    try {
        // The stored text is turned into a file through PreviewStill before the workspace gets it.
        // If that throws, reveal() is never reached and the reason is shown as the note.
        const std::filesystem::path file
            = PreviewStill::file(SourceBoard::defaultHome(), m_stillPath.toStdString(), FileManager::standard());
        const std::optional<std::string> failure = m_desktop.workspace->reveal(file);
        showStill(m_stillPath, failure ? QString::fromStdString(*failure) : QString());
    } catch (const std::exception& error) {
        showStill(m_stillPath, QString::fromStdString(StoredFile::failure(error)));
    }
}

} // namespace ostrel
