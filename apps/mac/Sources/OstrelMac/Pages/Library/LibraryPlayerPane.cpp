/*
 * Shows one opened library take: a bar of actions, the picture with its transport, and a scrolling
 * inspector with name, tracks, folders, sharing and clicks. The constructor builds the widgets
 * once and ties the model's changed signal to refresh, which copies the model's state into them.
 * User actions go to LibraryPageModel through guarded pointers, and the pane catches up when the
 * model next reports a change. The lists of variable length are replaced by the rebuild methods,
 * each of which keeps a record of what it last showed and returns early when nothing differs.
 * Those methods count on the check in refresh that a take is open.
 */
#include "Pages/Library/LibraryPlayerPane.hpp"

#include "Editor/ClickZoomDraft.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/ElidedLine.hpp"
#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/LayoutClearing.hpp"
#include "Kit/MarkerLegendToggles.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/PageNotes.hpp"
#include "Kit/PlaybackView.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ShareAccountControls.hpp"
#include "Kit/ShareKitServices.hpp"
#include "Kit/ShareLinkRow.hpp"
#include "Kit/TakeSpeedControls.hpp"
#include "Kit/TakeTransport.hpp"
#include "Kit/TakeVolumeControls.hpp"
#include "Library/LibraryCollection.hpp"
#include "Pages/InspectorSection.hpp"
#include "Pages/Library/LibraryLabel.hpp"
#include "Pages/Library/LibraryOffer.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/Library/LibraryPieces.hpp"
#include "Pages/Library/LibraryTrackRow.hpp"
#include "Pages/PageText.hpp"
#include "Playback/PictureMotion.hpp"
#include "Share/LibraryShare.hpp"
#include "Share/UploadJob.hpp"
#include "Support/Text.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace ostrel {

namespace {

// Shared by the mask that clips the picture and the line drawn over it, so that the two corners
// coincide.
constexpr double pictureRadius = 10;

// Shown in the closable notes at the foot of the inspector. The text describes the bar, the
// transport, the click list and the picture, so a change to how those behave needs a matching
// change here.
const char* const notesText
    = "Rename saves a display name and leaves the movie where it is. Move puts a take in a folder and moves the "
      "movie into that folder on disk. The playing take follows that file. Reveal in Finder selects the open take. "
      "Copy file puts that take on the clipboard. Move to Trash moves the open take to Trash and leaves the movie on "
      "disk. Share sends the open take and shows the watch link. Speed plays the open take at 0.5×, 1×, 1.5×, or 2×. "
      "J, K, and L shuttle. Comma and period step a frame. Brackets step to the previous or next click the legend is "
      "showing and mark Click N of M. The playing picture punches in on a stored zoom while that moment is on screen. "
      "A stored pan, fade, caption, or speed ramp shows on that picture while that moment is on screen. The movie is "
      "not written.";

// Keeps the picture at 16:9 inside the space it gets, clipped to rounded corners, with the line
// colour drawn one point inside the same shape.
class PictureFrame final : public QWidget {
public:
    PictureFrame(PlaybackView* view, QWidget* parent)
        : QWidget(parent)
        , m_view(view)
        , m_edge(new Edge(this))
    {
        // The view arrives without a parent. Taking it in here makes the frame its owner and also
        // stacks it above the edge, which the initializer list has already created.
        view->setParent(this);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Integer division rounds down: 640 gives 360, and 500 gives 281 rather than 281.25.
    [[nodiscard]] int heightForWidth(int width) const override { return width * 9 / 16; }
    [[nodiscard]] QSize sizeHint() const override { return {640, 360}; }
    // As narrow as the player's own controls (its scrub bar) allow, so that the column beside the
    // inspector fits the smallest window; the picture then stands smaller, still at 16:9.
    [[nodiscard]] QSize minimumSizeHint() const override
    {
        const int width = m_view->minimumSizeHint().width();
        return {width, heightForWidth(width)};
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Finds the largest 16:9 box that fits and centres it. In a space of 800 by 600 the box is
        // 800 by 450, with 75 points left above and below.
        QSize fitted = QSize(16, 9).scaled(size(), Qt::KeepAspectRatio);
        const QRect box(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        m_view->setGeometry(box);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(box.size())), pictureRadius, pictureRadius);
        // A mask has a fixed size and uses the view's own coordinates, so the shape starts at 0, 0
        // and is made again on each resize.
        m_view->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        m_edge->setGeometry(box);
        // Without this the view, which joined the frame after the edge, would cover the line.
        m_edge->raise();
    }

private:
    // A sibling laid over the view, because anything the frame painted itself would lie beneath
    // its children.
    class Edge final : public QWidget {
    public:
        explicit Edge(QWidget* parent)
            : QWidget(parent)
        {
            // Clicks and drags pass through to the player's controls underneath.
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(ZephylTheme::line(), 1));
            painter.setBrush(Qt::NoBrush);
            // A one-point pen is centred on its path, so the half-point inset keeps the full width
            // of the line inside the widget.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pictureRadius, pictureRadius);
        }
    };

    // Both widgets are children of the frame, which deletes them, so these pointers stay good for
    // as long as the frame lives.
    PlaybackView* m_view;
    Edge* m_edge;
};

// One row of the click list: the event's row text, monospaced and left aligned across the width.
class ClickRowButton final : public QAbstractButton {
public:
    ClickRowButton(const QString& text, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFont(ZephylTheme::monoFont(12));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The row is eight points taller than its font. Its smallest width is only 40, because the
    // text is cut to the current width when painted and so never forces the inspector wider.
    [[nodiscard]] QSize sizeHint() const override { return {120, fontMetrics().height() + 8}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {40, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Hovering brightens the text from muted to full colour, and holding the button down fades
        // it to 0.7. The click itself comes from QAbstractButton, so only the look is handled
        // here.
        painter.setOpacity(isDown() ? 0.7 : 1.0);
        painter.setPen(underMouse() ? ZephylTheme::text() : ZephylTheme::muted());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// A kit button whose label is a symbol and a text side by side (the bar's back and Share).
KitButton* glyphButton(LibraryGlyph glyph, double glyphSize, const QString& text, const QFont& font,
    const QColor& color, ButtonLook look, QWidget* parent, QLabel** textLabel = nullptr)
{
    // The kit button gets an empty label because the two labels laid out inside it draw its
    // content. Callers must therefore take its width from the inner layout.
    auto* button = new KitButton({}, look, parent);
    auto* row = new QHBoxLayout(button);
    // An outlined button needs room between its border and the content. Other looks have no side
    // padding, so their symbol sits flush with the left edge.
    row->setContentsMargins(std::holds_alternative<OutlineButtonStyle>(look) ? Space::mediumWide : 0, 0,
        std::holds_alternative<OutlineButtonStyle>(look) ? Space::mediumWide : 0, 0);
    row->setSpacing(std::holds_alternative<OutlineButtonStyle>(look) ? Space::compact : Space::medium);
    auto* symbol = new QLabel(button);
    const int side = static_cast<int>(std::ceil(glyphSize));
    QPixmap pixmap = libraryIcon(glyph, glyphSize).pixmap(QSize(side, side), 2);
    QPainter tint(&pixmap);
    // The icon comes in black. SourceIn replaces the colour but keeps each pixel's alpha, so the
    // smooth edges survive the tint.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(pixmap.rect(), color);
    tint.end();
    symbol->setPixmap(pixmap);
    QLabel* label = libraryLabel(text, font, color, button);
    // The labels cover the button, so they let the mouse through and presses reach the button
    // itself.
    for (QWidget* part : {static_cast<QWidget*>(symbol), static_cast<QWidget*>(label)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(symbol);
    row->addWidget(label);
    // Hands out the label for callers that change the text later, as the back button does when the
    // collection title changes.
    if (textLabel)
        *textLabel = label;
    return button;
}

// The button has no visible text, so the help string serves both as its tooltip and as the name
// that assistive technology reads.
KitButton* iconButton(LibraryGlyph glyph, const QString& help, const char* name, QWidget* parent)
{
    auto* button = new KitButton({}, IconButtonStyle {32, 8, Qt::transparent}, parent);
    button->setIcon(libraryIcon(glyph, 14));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Wraps a bare layout for places that take a widget. The box becomes the layout's owner, and
// widgets already added to the layout are moved under the box, whatever parent they were created
// with.
QWidget* plainBox(QWidget* parent, QLayout* layout)
{
    auto* box = new QWidget(parent);
    box->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    return box;
}

} // namespace

// The three parts are built before the signal is connected and before refresh runs, because
// refresh writes to widgets in all of them. If no take is open yet, that first refresh does
// nothing and the pane waits for the model to report one.
LibraryPlayerPane::LibraryPlayerPane(LibraryPageModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
{
    setObjectName(QStringLiteral("libraryPlayer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBar());
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    // The stretch of 1 gives the player all the width that the inspector leaves.
    body->addWidget(buildPlayer(), 1);
    m_inspector = buildInspector();
    body->addWidget(m_inspector);
    column->addLayout(body, 1);
    connect(&model, &LibraryPageModel::changed, this, &LibraryPlayerPane::refresh);
    refresh();
}

QWidget* LibraryPlayerPane::buildBar()
{
    auto* bar = new PageBar(56, 24, 20, this);
    // The label starts empty. Each refresh fills in the collection title, for instance "Demos /",
    // and measures the button again.
    m_back = glyphButton(LibraryGlyph::chevronLeft, 12, {}, ZephylTheme::font(13), ZephylTheme::muted(),
        TextButtonStyle {ZephylTheme::muted(), 13, ZephylTheme::Weight::regular, 32, 0}, bar, &m_backText);
    m_back->setObjectName(QStringLiteral("backToLibrary"));
    m_back->setAccessibleName(QStringLiteral("Back to Library"));
    QFont titleFont = ZephylTheme::font(17, ZephylTheme::Weight::bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.17);
    // A long name gives way to the bar's buttons, keeping the take's date and time.
    m_title = nameLine(titleFont, ZephylTheme::text(), bar);
    m_title->setObjectName(QStringLiteral("playingTitle"));
    bar->addLeading(m_back);
    bar->addLeading(m_title);

    m_reveal = iconButton(LibraryGlyph::folder, saidText("Reveal in Finder"), "revealOpenTake", bar);
    m_copy = iconButton(LibraryGlyph::copy, QStringLiteral("Copy file"), "copyOpenTake", bar);
    m_trash = iconButton(LibraryGlyph::trash, QStringLiteral("Move to Trash"), "trashOpenTake", bar);
    m_share = glyphButton(LibraryGlyph::link, 12, pageText(LibraryShare::label), ZephylTheme::font(13),
        ZephylTheme::text(), OutlineButtonStyle {32, 8, 13, ZephylTheme::Weight::regular, 12}, bar);
    m_share->setObjectName(QStringLiteral("shareOpenTake"));
    m_share->setAccessibleName(pageText(LibraryShare::label));
    // The button's own label is empty, so its least width is read from the row inside it. This
    // text is not changed later, so measuring once is enough, unlike for the back button.
    m_share->setMinimumWidth(m_share->layout()->sizeHint().width());
    for (KitButton* button : {m_reveal, m_copy, m_trash, m_share})
        bar->addTrailing(button);

    // Each handler below keeps a copy of this guarded pointer, so a click that comes after the
    // model is destroyed does nothing.
    const QPointer<LibraryPageModel> target(m_model);
    connect(m_back, &QAbstractButton::clicked, this, [target] {
        if (target)
            target->closeTake();
    });
    connect(m_reveal, &QAbstractButton::clicked, this, [target] {
        if (target)
            target->revealOpenTake();
    });
    connect(m_copy, &QAbstractButton::clicked, this, [target] {
        if (target)
            target->copyOpenTake();
    });
    connect(m_trash, &QAbstractButton::clicked, this, [target] {
        if (target)
            target->moveOpenTakeToTrash();
    });
    connect(m_share, &QAbstractButton::clicked, this, [target] {
        if (target)
            target->shareOpenTake();
    });
    return bar;
}

QWidget* LibraryPlayerPane::buildPlayer()
{
    LibraryPageModel& model = *m_model;
    auto* area = new QWidget(this);
    // The layout is kept as a member because resizeEvent changes its side margins.
    auto* column = m_playerColumn = new QVBoxLayout(area);
    column->setContentsMargins(Space::sectionWide, Space::roomy, Space::sectionWide, Space::roomy);
    column->setSpacing(Space::large);
    m_view = new PlaybackView(model.player(), nullptr);
    m_view->setObjectName(QStringLiteral("libraryPlayerView"));
    m_view->setAccessibleName(QStringLiteral("Library player"));
    // The column sits in the middle of the space; the picture takes the full width it can.
    column->addStretch(1);
    column->addWidget(new PictureFrame(m_view, area));

    auto* transport = new QHBoxLayout;
    transport->setSpacing(Space::largeWide);
    // The controls start from the model's present values, and refresh sets them again after each
    // change.
    m_speed = new TakeSpeedControls(model.menuRate(), model.reversing(), model.player(), area);
    m_volume = new TakeVolumeControls(model.loudness(), model.player(), area);
    transport->addWidget(m_speed);
    transport->addWidget(m_volume);
    transport->addStretch(1);
    transport->addWidget(new TakeFullscreenButton(model.player(), area));
    column->addLayout(transport);

    // This line and the message below start empty. refresh fills them and hides each one when it
    // has nothing to say.
    m_place = libraryLabel({}, ZephylTheme::monoFont(12), ZephylTheme::muted(), area);
    m_place->setObjectName(QStringLiteral("clickPlace"));
    column->addWidget(m_place);
    m_message = new NoteLine({}, ZephylTheme::muted(), area);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setObjectName(QStringLiteral("playerMessage"));
    column->addWidget(m_message);
    column->addStretch(1);

    const QPointer<LibraryPageModel> target(m_model);
    // These handlers only pass the pick on to the model. The rate and level that the controls show
    // afterwards come back through refresh.
    connect(m_speed, &TakeSpeedControls::playPressed, this, [target](bool playing) {
        if (target)
            target->pressPlay(playing);
    });
    connect(m_speed, &TakeSpeedControls::ratePicked, this, [target](float rate, bool playing) {
        if (target)
            target->pickRate(rate, playing);
    });
    connect(m_volume, &TakeVolumeControls::picked, this, [target](float level) {
        if (target)
            target->pickVolume(level);
    });
    return area;
}

QWidget* LibraryPlayerPane::buildInspector()
{
    SideColumn* side = inspectorColumn(320, this);
    auto* scroll = new QScrollArea(side);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is kept as wide as the viewport, and the horizontal bar is off, so rows must
    // wrap or shorten their text instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Space::section, Space::largeWide, Space::section, Space::largeWide);
    column->setSpacing(Space::sectionGap);
    scroll->setWidget(content);
    side->content()->addWidget(scroll, 1);

    column->addWidget(buildNameSection(*content));
    column->addWidget(buildTrackSection(*content));
    column->addWidget(buildFolderSection(*content));
    column->addWidget(buildShareSection(*content));
    column->addWidget(buildClickSection(*content));
    m_notes = new PageNotes(saidText(notesText), content);
    column->addWidget(m_notes);
    // Takes up the spare height when the sections are shorter than the column, so they stay packed
    // at the top.
    column->addStretch(1);
    return side;
}

// The take's name, renamed on Return or Rename.
QWidget* LibraryPlayerPane::buildNameSection(QWidget& content)
{
    auto* name = new InspectorSection(QStringLiteral("Name"), 12, &content);
    m_name = new KitField(KitField::Kind::paper, QStringLiteral("Take name"), false, name);
    m_name->setObjectName(QStringLiteral("playerName"));
    m_rename = new KitButton(QStringLiteral("Rename"), OutlineButtonStyle {28, 7, 12, ZephylTheme::Weight::medium, 12}, name);
    m_rename->setObjectName(QStringLiteral("renameOpenTake"));
    auto* renameRow = new QHBoxLayout;
    renameRow->addWidget(m_rename);
    renameRow->addStretch(1);
    name->add(m_name);
    name->add(plainBox(name, renameRow));
    const QPointer<LibraryPageModel> target(m_model);
    // textEdited reports typing but not setText, so a name that refresh writes into the field does
    // not come back as a draft.
    connect(m_name, &QLineEdit::textEdited, this, [this, target](const QString& text) {
        if (!target)
            return;
        target->setNameDraft(text.toStdString());
        // Updates the button while the user types, without waiting for a refresh. With "Demo"
        // loaded, a draft of "Demo 2" counts as a change, and going back to "Demo" ends it.
        offerChange(*m_rename, target->library(), target->nameDraft() != target->nameLoaded());
    });
    // Return and the button share this handler. It reads the field once more before renaming, so
    // the name used is the one on screen.
    const auto rename = [this, target] {
        if (!target)
            return;
        target->setNameDraft(m_name->text().toStdString());
        target->renameNamedTake();
    };
    connect(m_name, &KitField::submitted, this, rename);
    connect(m_rename, &QAbstractButton::clicked, this, rename);
    return name;
}

// The take's tracks, shown once it has more than its picture.
QWidget* LibraryPlayerPane::buildTrackSection(QWidget& content)
{
    m_trackSection = new InspectorSection(QStringLiteral("Tracks"), 4, &content);
    m_trackSection->setObjectName(QStringLiteral("playerTracks"));
    m_tracks = new QWidget(m_trackSection);
    m_tracks->setObjectName(QStringLiteral("trackRows"));
    auto* tracks = new QVBoxLayout(m_tracks);
    tracks->setContentsMargins(0, 0, 0, 0);
    tracks->setSpacing(Space::hair);
    m_trackSection->add(m_tracks);
    // The section must start hidden. rebuildTracks returns early while the lines equal the empty
    // list it starts with, so it would not hide the section of a take that has no lines to show.
    m_trackSection->setVisible(false);
    return m_trackSection;
}

// The folders the take can be filed in.
QWidget* LibraryPlayerPane::buildFolderSection(QWidget& content)
{
    auto* folder = new InspectorSection(QStringLiteral("Folder"), 12, &content);
    // The chips wrap over the column's width, which a top-aligned section would not hand them.
    folder->content()->setAlignment(Qt::Alignment());
    m_folders = new QWidget(folder);
    m_folders->setObjectName(QStringLiteral("playerFolders"));
    // Created with the widget as parent, this becomes its layout, which rebuildFolders later hands
    // to fillFolderMoves to refill.
    new FlowLayout(6, m_folders);
    folder->add(m_folders);
    return folder;
}

// The account, the watch link, the notes and the uploads under way.
QWidget* LibraryPlayerPane::buildShareSection(QWidget& content)
{
    LibraryPageModel& model = *m_model;
    auto* share = new InspectorSection(QStringLiteral("Share"), 12, &content);
    // The sign-in callback travels inside the options, so it carries its own guarded pointer and
    // does nothing once the model is gone.
    ShareAccountControls::Options options {LegacyPaths {model.dataHome()}, {}, QStringLiteral("Ostrel URL"), true,
        [target = QPointer<LibraryPageModel>(m_model)] {
            if (target)
                target->signInLibrary();
        }};
    m_account = new ShareAccountControls(std::move(options), model.shareKit(), share);
    // The link row, the note and the problem line are created empty. refresh supplies their text
    // and shows only those that have some.
    m_link = new ShareLinkRow({}, model.shareKit(), share);
    m_link->setObjectName(QStringLiteral("watchLink"));
    m_shareNote = new NoteLine({}, ZephylTheme::muted(), share);
    m_shareNote->setTextFormat(Qt::PlainText);
    m_shareNote->setObjectName(QStringLiteral("shareNote"));
    m_queueProblem = new NoteLine({}, ZephylTheme::tally(), share);
    m_queueProblem->setTextFormat(Qt::PlainText);
    m_queueProblem->setObjectName(QStringLiteral("uploadQueueProblem"));
    m_uploads = new QWidget(share);
    m_uploads->setObjectName(QStringLiteral("uploadRows"));
    auto* uploads = new QVBoxLayout(m_uploads);
    uploads->setContentsMargins(0, 0, 0, 0);
    uploads->setSpacing(Space::medium);
    share->add(m_account);
    share->add(m_link);
    share->add(m_shareNote);
    share->add(m_queueProblem);
    share->add(m_uploads);
    const QPointer<LibraryPageModel> target(m_model);
    // Each edit goes straight to the model as a draft. refresh writes the field again only when
    // the model's text differs, so matching text leaves the cursor where it is.
    connect(m_account, &ShareAccountControls::baseURLEdited, this, [target](const QString& text) {
        if (target)
            target->setBaseURL(text.toStdString());
    });
    connect(m_account, &ShareAccountControls::emailEdited, this, [target](const QString& text) {
        if (target)
            target->setEmail(text.toStdString());
    });
    return share;
}

// The recorded clicks under the marker legend.
QWidget* LibraryPlayerPane::buildClickSection(QWidget& content)
{
    LibraryPageModel& model = *m_model;
    auto* clicks = new InspectorSection(QStringLiteral("Clicks"), 8, &content);
    m_legend = new MarkerLegendToggles(model.markerLegend(), clicks);
    m_clicks = new QWidget(clicks);
    m_clicks->setObjectName(QStringLiteral("clickRows"));
    auto* rows = new QVBoxLayout(m_clicks);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Space::tight);
    clicks->add(m_legend);
    clicks->add(m_clicks);
    const QPointer<LibraryPageModel> target(m_model);
    // The legend does not filter the rows itself. The model takes the choice, and rebuildClicks
    // asks it for the clicks that are visible.
    connect(m_legend, &MarkerLegendToggles::changed, this, [target](MarkerLegend legend) {
        if (target)
            target->setMarkerLegend(legend);
    });
    return clicks;
}

void LibraryPlayerPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // PageNotes start closed each time the pane comes up.
    m_notes->setOpen(false);
    // Brings the widgets up to date with the open take each time the pane appears, whether or not
    // the model reports a change at that moment.
    refresh();
}

// Chooses between wide and narrow side margins for the player, so that its controls still fit
// beside the inspector in a small window.
void LibraryPlayerPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QMargins margins = m_playerColumn->contentsMargins();
    // The layout's minimum width includes its margins. Taking off the ones in force leaves the
    // need of the controls alone, so the choice below does not depend on the margins chosen last
    // time and cannot swing back and forth.
    const int controls = m_playerColumn->minimumSize().width() - margins.left() - margins.right();
    const int side = width() - m_inspector->width() >= controls + 2 * Space::sectionWide ? Space::sectionWide : Space::large;
    // Left and right are always set alike, so comparing one side is enough. Margins that already
    // fit are left alone, which avoids another layout pass.
    if (side != margins.left())
        m_playerColumn->setContentsMargins(side, margins.top(), side, margins.bottom());
}

// Copies the model's state into the widgets. It can run at any time and any number of times. With
// no open take it returns at once and leaves the widgets as they were.
void LibraryPlayerPane::refresh()
{
    if (!m_model || !m_model->opened())
        return;
    LibraryPageModel& model = *m_model;
    const std::string& path = model.opened()->path;
    const QString title = pageText(model.opened()->title);
    setName(*m_title, title);
    m_title->setAccessibleName(QStringLiteral("Playing ") + title);
    m_backText->setText(pageText(model.collectionTitle() + " /"));
    // The label's text has just changed, so the width is measured again. Without this a longer
    // collection title could be cut off.
    m_back->setMinimumWidth(m_back->layout()->sizeHint().width());
    // One test on the path governs both moving to Trash and sharing. Share is also disabled while
    // a share is already running.
    const bool hasTake = LibraryShare::canShare(path);
    offerChange(*m_trash, model.library(), hasTake, QStringLiteral("Move to Trash"));
    m_share->setEnabled(hasTake && !model.sharing());
    m_share->setToolTip(pageText(LibraryShare::help(hasTake)));

    const bool reversing = model.reversing();
    // The view is handed its whole state each time, clicks, motion, rate and direction together,
    // so nothing here has to track which of them changed.
    m_view->present(model.player(),
        {model.libraryClicks(), model.libraryMotion(), {}, model.menuRate(), reversing, /*controls=*/true});
    m_speed->setMenuRate(model.menuRate());
    m_speed->setReversing(reversing);
    m_volume->setLevel(model.loudness());
    const std::optional<std::string>& place = model.libraryStep().place;
    // The place is optional. Without one the text is cleared as well as hidden, so the accessible
    // name does not keep an old position.
    m_place->setText(place ? pageText(*place) : QString());
    m_place->setAccessibleName(m_place->text());
    m_place->setVisible(place.has_value());
    m_message->setNote(pageText(model.message()));
    m_message->setVisible(!model.message().empty());

    // An untouched field follows the catalog; typing in progress is kept.
    if (!m_name->hasFocus() || model.nameDraft() == model.nameLoaded()) {
        // setText moves the cursor to the end and drops the undo history, so it is called only for
        // text that differs. A focused field with an unsaved draft does not get this far.
        if (m_name->text() != pageText(model.nameDraft()))
            m_name->setText(pageText(model.nameDraft()));
    }
    offerChange(*m_rename, model.library(), model.nameDraft() != model.nameLoaded());
    offerChange(*m_name, model.library());

    // An empty address in the model leaves the field as it is, while an empty email further down
    // does clear its field.
    if (m_account->baseURL() != pageText(model.baseURL()) && !model.baseURL().empty())
        m_account->setBaseURL(pageText(model.baseURL()));
    if (m_account->email() != pageText(model.email()))
        m_account->setEmail(pageText(model.email()));
    m_link->setLink(pageText(model.watchLink()));
    m_link->setVisible(!model.watchLink().empty());
    m_shareNote->setNote(pageText(model.shareNote()));
    m_shareNote->setVisible(!model.shareNote().empty());
    m_queueProblem->setNote(pageText(model.uploadQueueProblem()));
    m_queueProblem->setVisible(!model.uploadQueueProblem().empty());
    m_legend->setLegend(model.markerLegend());

    // These run on every refresh, which is affordable because each compares with what it last
    // showed before touching any widget. Keeping unchanged rows also means that a button is not
    // deleted under the pointer for an unrelated change.
    rebuildTracks();
    rebuildFolders();
    rebuildUploads();
    rebuildClicks();
}

void LibraryPlayerPane::rebuildTracks()
{
    std::vector<LibraryPageTexts::TrackLine> lines = m_model->openTrackLines();
    if (m_tracksShown == lines)
        return;
    QLayout* rows = m_tracks->layout();
    clearLayout(*rows);
    for (const LibraryPageTexts::TrackLine& line : lines)
        rows->addWidget(new LibraryTrackRow(line, m_tracks));
    m_trackSection->setVisible(!lines.empty());
    // The lines are moved only here because the visibility test above still reads them.
    m_tracksShown = std::move(lines);
}

// Sums up what the chips show in one string and refills them only when it differs. The string
// starts with a mark for read-only or editable, so it is never empty and the first call always
// fills the layout. An editable library with folder "a" named "Work", and the take filed in it,
// gives mark 3, mark 0, "a:Work", mark 1, "a".
void LibraryPlayerPane::rebuildFolders()
{
    const LibraryPageModel& model = *m_model;
    // The chips hold the folders and which one the named take is in, not its path: a filing that
    // moves its file leaves them as they are.
    QString shown = model.library().readOnly ? QChar(2) : QChar(3);
    for (const LibraryFolder& folder : model.library().folders)
        shown += QChar(0) + pageText(folder.id + ":" + folder.name);
    // With no named take this part is left out. A named take without a folder still adds the mark,
    // so the two cases give different strings.
    if (const LibraryTake* named = model.takeAt(model.namingPath()))
        shown += QChar(1) + pageText(named->folderID);
    if (shown == m_foldersShown)
        return;
    m_foldersShown = shown;
    fillFolderMoves(*m_model, *m_folders->layout(), m_folders);
}

void LibraryPlayerPane::rebuildUploads()
{
    const LibraryPageModel& model = *m_model;
    // The open take is read without a check here. refresh has already returned if there is none,
    // so this method must not be called from elsewhere without the same test.
    const std::vector<UploadJob> jobs = model.shownJobs(model.opened()->path);
    // Whole jobs are compared, not just their number. The buttons hold copies of their job, and a
    // rebuild on any difference gives them the newer copy.
    if (m_uploadsShown == jobs)
        return;
    m_uploadsShown = jobs;
    QLayout* rows = m_uploads->layout();
    clearLayout(*rows);
    for (const UploadJob& job : jobs)
        rows->addWidget(uploadStatus(*m_model, job, model.shareKit(), m_uploads));
    m_uploads->setVisible(!jobs.empty());
}

// Lists the clicks that the legend lets through, one line for each. The notice and the row texts
// are joined into a string, and the list is replaced when that string changes.
void LibraryPlayerPane::rebuildClicks()
{
    const LibraryPageModel& model = *m_model;
    const std::vector<ClickEvent> visible = model.visibleLibraryClicks();
    const std::string& damaged = model.libraryTimelineNotice();
    QString shown = pageText(damaged);
    // The zero character marks where each row begins, so texts that would run together the same
    // way still give different strings.
    for (const ClickEvent& click : visible)
        shown += QChar(0) + pageText(ClickZoomDraft::row(click));
    if (shown == m_clicksShown)
        return;
    m_clicksShown = shown;
    QLayout* rows = m_clicks->layout();
    clearLayout(*rows);
    // A damaged timeline file holds clicks that cannot be read: say so rather than "No clicks".
    if (visible.empty() && !damaged.empty()) {
        auto* note = new NoteLine(pageText(damaged), ZephylTheme::tally(), m_clicks);
        note->setObjectName(QStringLiteral("clicksDamaged"));
        // Lets the user select the notice and copy it.
        note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addWidget(note);
        return;
    }
    if (visible.empty()) {
        auto* none = new NoteLine(QStringLiteral("No clicks"), ZephylTheme::muted(), m_clicks);
        none->setObjectName(QStringLiteral("noClicks"));
        rows->addWidget(none);
        return;
    }
    const QPointer<LibraryPageModel> target(m_model);
    for (const ClickEvent& click : visible) {
        auto* row = new QHBoxLayout;
        row->setSpacing(Space::regular);
        auto* jump = new ClickRowButton(pageText(ClickZoomDraft::row(click)), m_clicks);
        jump->setObjectName(QStringLiteral("clickRow"));
        row->addWidget(jump, 1);
        // The click is copied because the list it comes from is local to this call. Deleting the
        // button ends the connection.
        connect(jump, &QAbstractButton::clicked, this, [target, click] {
            if (target)
                target->showLibraryClick(click, /*place=*/false);
        });
        // Kinds of click that are not offered a zoom get no chip, and the jump button then fills
        // the whole line.
        if (ZoomOnClick::offered(click.kind)) {
            const bool zoomed = click.zoom.has_value();
            auto* zoom = new KitButton(pageText(ZoomOnClick::label), TagChipStyle {zoomed, 24, 9, 6}, m_clicks);
            zoom->setObjectName(QStringLiteral("zoomOnClick"));
            zoom->setAccessibleName(pageText(ZoomOnClick::label));
            // The label is the same in both states and only the chip's style differs, so the
            // description tells assistive technology which one applies.
            zoom->setAccessibleDescription(zoomed ? QStringLiteral("on") : QStringLiteral("off"));
            row->addWidget(zoom);
            connect(zoom, &QAbstractButton::clicked, this, [target, click] {
                if (target)
                    target->zoomOnThisClick(click);
            });
        }
        // Both buttons move under the box along with their layout, so each click is a single
        // widget in the list and deleting the box deletes its buttons too.
        auto* box = plainBox(m_clicks, row);
        box->setObjectName(QStringLiteral("clickLine"));
        rows->addWidget(box);
    }
}

} // namespace ostrel
