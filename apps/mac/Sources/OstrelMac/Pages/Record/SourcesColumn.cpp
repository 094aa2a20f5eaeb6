/*
 * Fills one column with the rows for choosing a screen, a camera or a microphone, and applies each
 * click to the shared source board and the feeds that follow it. While the column is shown, a
 * timer compares a signature of change counters and flags with the one last drawn, and any
 * difference throws the rows away and builds them again. A handler writes to the board first, then
 * points the preview or device feeds at the result, then calls refresh(). Since a rebuild deletes
 * the very rows that were clicked, the list rows queue their actions to the event loop.
 */
#include "Pages/Record/SourcesColumn.hpp"

#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SecondCameraFeed.hpp"
#include "Capture/SourceBoard.hpp"
#include "Capture/SourceOrder.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Pages/Record/MicNoiseReductionRow.hpp"
#include "ShellStartup.hpp"
#include "Studio/StudioFold.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/LookController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Controllers/WindowStudio.hpp"
#include "Pages/PageText.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

namespace ostrel {

namespace {

constexpr const char* noiseHelp = "Reduces background noise on your microphone on this Mac. System audio is not changed.";

// A full-width row button of a list: medium and lit when selected, with the check mark.
class SourceButton final : public QAbstractButton {
public:
    // The selection is fixed at construction: a changed choice shows up because rebuild() makes a
    // new button, not because this one is updated.
    SourceButton(const QString& title, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , m_selected(selected)
    {
        setText(title);
        setFixedHeight(30);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
        // The checked state is there for accessibility tools. paintEvent() reads m_selected
        // instead, so a click that flips the check does not alter the drawing.
        setCheckable(true);
        setChecked(selected);
    }

    // The width is only a starting point, as the Expanding policy lets the layout stretch it; the
    // height repeats the fixed 30.
    [[nodiscard]] QSize sizeHint() const override { return {200, 30}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ZephylTheme::raised());
            painter.drawRoundedRect(QRectF(rect()), 7, 7);
        }
        painter.setFont(ZephylTheme::font(13, m_selected ? ZephylTheme::Weight::medium : ZephylTheme::Weight::regular));
        painter.setPen(m_selected ? ZephylTheme::text() : ZephylTheme::muted());
        // A selected row gives up 28 points on the right: 10 of margin, 12 for the check mark and
        // a gap of 6. In a row 200 wide the text spans 10 to 172 and the mark 178 to 190, so a
        // long title is elided before it reaches the mark.
        const QRect label = rect().adjusted(10, 0, m_selected ? -28 : -10, 0);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
        if (m_selected) {
            KitSymbols::draw(painter, KitSymbol::checkmark, QRectF(width() - 10 - 12, 0, 12, height()), 10,
                ZephylTheme::signal(), ZephylTheme::Weight::bold);
        }
    }

private:
    bool m_selected;
};

// The pin beside a display or window row.
class PinButton final : public QAbstractButton {
public:
    PinButton(bool pinned, const std::string& kind, std::uint32_t id, QWidget* parent)
        : QAbstractButton(parent)
        , m_pinned(pinned)
    {
        setFixedSize(26, 30);
        setCursor(Qt::PointingHandCursor);
        // The id keeps the pins of two rows of the same kind apart for accessibility tools, which
        // cannot tell them by position.
        setAccessibleName(QString("%1 %2 %3").arg(pinned ? "Unpin" : "Pin", pageText(kind), QString::number(id)));
        setCheckable(true);
        setChecked(pinned);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        KitSymbols::draw(painter, m_pinned ? KitSymbol::pinFill : KitSymbol::pin, QRectF(rect()), 11,
            m_pinned ? ZephylTheme::amber() : ZephylTheme::faint());
    }

private:
    bool m_pinned;
};

} // namespace

// The board's flag flips at once, while the preview is told on the next pass of the event loop.
// choice() is read at that later moment, so two quick toggles both hand over the final state. If
// the context object dies in between, the queued call is dropped and the board keeps the new flag.
void SourcesColumn::toggleSystemAudio(const Feeds& feeds, QObject& context)
{
    feeds.sources->setSystemAudio(!feeds.sources->systemAudio());
    QTimer::singleShot(0, &context, [preview = feeds.preview, sources = feeds.sources] { preview->use(sources->choice()); });
}

SourceStrip::Pickers SourcesColumn::pickers(const Feeds& feeds, Concerns concerns)
{
    // A picker factory is kept by its card and may run long after this call. The changes object is
    // held by reference, so its QPointer tells whether the concerns can still be used; once it is
    // null the factory returns a blank widget instead of a column.
    QPointer<const StudioChanges> guarded = &concerns.changes;
    const auto picker = [feeds, concerns, guarded](Kind kind) -> PickerFactory {
        return [feeds, concerns, guarded, kind](QWidget* parent) -> QWidget* {
            if (!guarded)
                return new QWidget(parent);
            return new SourcesColumn(kind, feeds, concerns, parent);
        };
    };
    return {picker(Kind::screen), picker(Kind::camera), picker(Kind::microphone)};
}

// The first rebuild() at the end gives the column its rows before it is shown. Only the screen
// kind creates the two name fields and the filter, which is why rebuild() tests them for null.
SourcesColumn::SourcesColumn(Kind kind, Feeds feeds, Concerns concerns, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_feeds(std::move(feeds))
    , m_concerns(concerns)
    , m_changes(&concerns.changes)
    , m_column(new QVBoxLayout(this))
    , m_watch(new QTimer(this))
{
    setObjectName(kind == Kind::screen ? "screenSources" : kind == Kind::camera ? "cameraSources" : "microphoneSources");
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(Space::regular);
    m_column->setAlignment(Qt::AlignTop);
    if (kind == Kind::screen) {
        m_displayName = new KitField(KitField::Kind::paper, "Display name", false, this);
        m_windowName = new KitField(KitField::Kind::paper, "Window name", false, this);
        // Kept across rebuilds and shown only inside the row of the picked display or window.
        m_displayName->hide();
        m_windowName->hide();
        m_filter = new KitField(KitField::Kind::paper, "Find a window", false, this);
        m_filter->setAccessibleName("Filter windows");
        // textEdited fires for typing but not for setText(), so buildWindows() can put the board's
        // query back into the field without starting another search.
        connect(m_filter, &QLineEdit::textEdited, this, [this](const QString& query) {
            m_feeds.sources->setWindowQuery(query.toStdString());
            refresh();
        });
        // The pick can rebuild the list and move this field, so it waits until the field has
        // finished sending its own signal.
        connect(m_filter, &KitField::submitted, this, [this] {
            QTimer::singleShot(0, this, &SourcesColumn::pickFilteredWindow);
        });
    }
    // The feeds are polled rather than listened to: a change made elsewhere appears here within
    // about a quarter of a second.
    m_watch->setInterval(250);
    connect(m_watch, &QTimer::timeout, this, &SourcesColumn::refresh);
    rebuild();
}

// The timer does not run while the column is hidden, so changes from that time are caught up here
// before it starts again.
void SourcesColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    m_watch->start();
}

void SourcesColumn::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_watch->stop();
}

// Everything whose change must redraw the rows belongs here. An absent device feed counts as 0.
// The recording and publishing flags are included because buildWindowName() enables its Save
// button by them; without them the button would keep its old state until some counter moved.
SourcesColumn::Signature SourcesColumn::signature() const
{
    return {m_feeds.sources->changeCount(), m_feeds.devices ? m_feeds.devices->changeCount() : 0,
        m_feeds.secondCamera ? m_feeds.secondCamera->changeCount() : 0, m_feeds.preview->compositor().isRecording(),
        m_feeds.preview->compositor().isPublishing()};
}

// Handlers and the timer both come through here. Extra calls cost one comparison, because
// rebuild() stores the signature it drew and the next call finds it equal.
void SourcesColumn::refresh()
{
    if (signature() != m_seen)
        rebuild();
}

// The pointer aims at the compositor but shares ownership of the preview that contains it, so a
// feed holding on to it keeps the whole preview alive.
std::shared_ptr<Compositor> SourcesColumn::compositor() const
{
    return std::shared_ptr<Compositor>(m_feeds.preview, &m_feeds.preview->compositor());
}

// This name is the key under which buildCamera() asks the board for the layout's cameras and
// changes them.
std::string SourcesColumn::layoutKey() const
{
    return std::string(m_feeds.preview->compositor().layout().catalogName());
}

// Takes down the rows in m_built, lets the builder for this kind fill it again, then lays the new
// rows out in the order they were pushed. Nothing happens once the changes object is gone, as the
// builders use the concerns it guards.
void SourcesColumn::rebuild()
{
    if (!m_changes)
        return;
    // Taken before building, so a change that arrives during the build still differs from the
    // stored value and leads to another rebuild.
    m_seen = signature();
    // The filter is taken out and put back with the list it filters; the keys typed into it go on
    // reaching it.
    const bool typing = m_filter && m_filter->hasFocus();
    // The kept name fields leave the rows about to be deleted, which would take them along.
    for (KitField* field : {m_displayName, m_windowName}) {
        if (!field)
            continue;
        field->hide();
        field->setParent(this);
    }
    // deleteLater() rather than delete, because a rebuild can run inside the click handler of a
    // button in one of these rows, as Save does, and that button must survive until its handler
    // returns.
    for (QWidget* widget : m_built) {
        m_column->removeWidget(widget);
        if (widget == m_displayName || widget == m_windowName || widget == m_filter)
            widget->hide();
        else
            widget->deleteLater();
    }
    m_built.clear();
    switch (m_kind) {
    case Kind::screen: buildScreen(); break;
    case Kind::camera: buildCamera(); break;
    case Kind::microphone: buildMicrophone(); break;
    }
    // The explicit show() matters for the filter, which was hidden above and would otherwise stay
    // hidden after going back into the layout.
    for (QWidget* widget : m_built) {
        m_column->addWidget(widget);
        widget->show();
    }
    // Hiding the filter took the keyboard focus away from it, so it is handed back once the field
    // is visible again.
    if (typing)
        m_filter->setFocus();
}

// An empty message adds no row, which lets callers pass the board's messages without testing them
// first.
void SourcesColumn::note(const std::string& message, const QColor& color)
{
    if (message.empty())
        return;
    auto* line = new NoteLine(saidText(message), color, this);
    line->setWordWrap(true);
    m_built.push_back(line);
}

// The button starts as a child of the column. The caller must either push it to m_built or move it
// into a row that is pushed, or rebuild() would not remove it.
QWidget* SourcesColumn::sourceButton(const QString& title, bool selected, std::function<void()> action)
{
    auto* button = new SourceButton(title, selected, this);
    connect(button, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        // Runs after the tap, as its own step: the action may rebuild this list.
        QTimer::singleShot(0, this, action);
    });
    return button;
}

// The kind and id together name the pin on the board, so a display and a window with the same
// number are pinned separately. The title button takes all the width the fixed pin leaves.
QWidget* SourcesColumn::sourceRow(const QString& title, bool selected, const std::string& kind, std::uint32_t id,
    std::function<void()> action)
{
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::hair);
    QWidget* button = sourceButton(title, selected, std::move(action));
    button->setParent(row);
    line->addWidget(button, 1);
    auto* pin = new PinButton(m_feeds.sources->isPinned(kind, id), kind, id, row);
    // The pin is stored at once and only the refresh is queued, since that is the step that may
    // delete this row.
    connect(pin, &QAbstractButton::clicked, this, [this, kind, id] {
        m_feeds.sources->togglePin(kind, id, SourceBoard::defaultHome());
        QTimer::singleShot(0, this, &SourcesColumn::refresh);
    });
    line->addWidget(pin);
    return row;
}

// Callers set the board's picture first; this carries it on to the preview and then to the bubble.
// The bubble is one of the concerns, so it is touched only while the changes object lives.
void SourcesColumn::screenChanged()
{
    const std::filesystem::path home = SourceBoard::defaultHome();
    useScreenChoice(*m_feeds.sources, *m_feeds.preview, home);
    if (m_changes)
        m_concerns.bubble.noteBubbleContext(home, true);
    refresh();
}

// The device feed takes camera and microphone in one call, so the microphone's current id goes
// along even though only the camera changed. The second camera is passed again too, read from the
// board after the change.
void SourcesColumn::cameraChanged()
{
    SourceBoard& sources = *m_feeds.sources;
    m_feeds.devices->use(sources.cameraIDForCapture(), sources.microphoneIDForCapture(), compositor(), m_feeds.preview);
    m_feeds.secondCamera->use(sources.secondCameraIDForCapture(), compositor(), m_feeds.preview);
    refresh();
}

// Runs when the filter field is submitted and picks the window the board offers for the current
// query. With no such window the picture stays as it was.
void SourcesColumn::pickFilteredWindow()
{
    SourceBoard& sources = *m_feeds.sources;
    // Either sign of a recording refuses the pick: the compositor's own flag or the capture phase.
    // The phase is asked only while the changes object lives. The refusal goes to the board as a
    // message, which buildWindows() shows under the filter.
    if (m_feeds.preview->compositor().isRecording()
        || (m_changes && std::holds_alternative<CapturePhases::Recording>(m_concerns.captures.capture()))) {
        sources.setWindowFilterMessage("Stop the recording before changing the source.");
        refresh();
        return;
    }
    // Clears an earlier refusal, so it does not linger beside a pick that now goes through.
    sources.setWindowFilterMessage({});
    const std::optional<std::uint32_t> id = sources.windowPick();
    if (!id) {
        refresh();
        return;
    }
    sources.setPicture(CaptureChoice::Picture::window(*id));
    screenChanged();
}

void SourcesColumn::buildScreen()
{
    const std::filesystem::path home = SourceBoard::defaultHome();
    buildScreenHeader();
    buildDisplays(home);
    buildWindows(home);
}

void SourcesColumn::buildScreenHeader()
{
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(new Kicker(pageText(StudioFolds::title(StudioFold::displays)), ZephylTheme::muted(), header));
    headerRow->addStretch(1);
    auto* reload = new KitButton("Refresh", TextButtonStyle {ZephylTheme::muted(), 12, ZephylTheme::Weight::regular, 22, 0}, header);
    reload->setAccessibleName("Refresh sources");
    // Queued because the refresh at its end may delete the header that holds this button. The
    // sources are synced before the preview restarts, so the restart uses the choice as it stands
    // after the sync.
    connect(reload, &QAbstractButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this] {
            syncSources(*m_feeds.sources, *m_feeds.preview);
            // A screen that was lost is looked for again.
            if (m_feeds.preview->streamStopped())
                m_feeds.preview->use(m_feeds.sources->choice());
            refresh();
        });
    });
    headerRow->addWidget(reload);
    m_built.push_back(header);
    note(m_feeds.sources->pinMessage(), ZephylTheme::muted());
}

void SourcesColumn::buildDisplays(const std::filesystem::path& home)
{
    SourceBoard& sources = *m_feeds.sources;
    // The highlighted row is resolved from the picture, the listed displays and the main display
    // rather than by comparing ids alone. If it resolves to display 2, row 2 is lit and the name
    // field below the list renames display 2; if nothing resolves, no field is shown.
    const std::optional<ListedDisplay> selected = SourceOrder::selectedDisplay(sources.picture(), sources.displays(),
        m_concerns.windows.mainDisplay());
    for (const ListedDisplay& display : sources.orderedDisplays()) {
        const std::uint32_t id = display.displayID;
        m_built.push_back(sourceRow(QString::fromStdString(sources.displayLabel(display)),
            selected && selected->displayID == id, "display", id, [this, id] {
                m_feeds.sources->setPicture(CaptureChoice::Picture::display(id));
                screenChanged();
            }));
    }
    if (selected)
        buildDisplayName(*selected, home);
}

void SourcesColumn::buildDisplayName(const ListedDisplay& display, const std::filesystem::path& home)
{
    SourceBoard& sources = *m_feeds.sources;
    auto* nameRow = new QWidget(this);
    auto* line = new QHBoxLayout(nameRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::small);
    m_displayName->setParent(nameRow);
    line->addWidget(m_displayName, 1);
    m_displayName->show();
    auto* save = new KitButton("Save", OutlineButtonStyle {32, 8, 12, ZephylTheme::Weight::medium, 12}, nameRow);
    save->setAccessibleName("Save display name");
    line->addWidget(save);
    // The display is captured by copy, as the handler runs long after the loop that listed it. The
    // field is cleared after the board has taken its text.
    const auto rename = [this, display, home] {
        m_feeds.sources->renameDisplay(display, m_displayName->text().toStdString(), home);
        m_displayName->clear();
        refresh();
    };
    connect(save, &QAbstractButton::clicked, this, rename);
    // The name field outlives its rows, and the previous row may still be waiting for deletion
    // with its connection alive. Dropping the old connections first makes one Enter rename once,
    // for the display shown now. The new connection is tied to nameRow and ends with it.
    disconnect(m_displayName, &KitField::submitted, nullptr, nullptr);
    connect(m_displayName, &KitField::submitted, nameRow, rename);
    m_built.push_back(nameRow);
    if (!sources.activePresetID().empty())
        note("This name is stored on the preset.", ZephylTheme::faint());
    note(sources.renameMessage(), ZephylTheme::muted());
}

void SourcesColumn::buildWindows(const std::filesystem::path& home)
{
    SourceBoard& sources = *m_feeds.sources;
    auto* windows = new Kicker(pageText(StudioFolds::title(StudioFold::windows)), ZephylTheme::muted(), this);
    windows->setContentsMargins(0, Space::medium, 0, 0);
    m_built.push_back(windows);
    // setText() moves the cursor to the end and clears the undo history, so it is skipped when the
    // text already matches, as it does while the user types.
    if (m_filter->text().toStdString() != sources.windowQuery())
        m_filter->setText(QString::fromStdString(sources.windowQuery()));
    m_built.push_back(m_filter);
    note(sources.windowFilterMessage(), ZephylTheme::muted());
    note(sources.screenStatus(), ZephylTheme::muted());
    // Shown only when the board has no status of its own, so the two lines do not stack.
    if (sources.windows().empty() && sources.screenStatus().empty())
        note("No windows are on screen.", ZephylTheme::muted());
    const CaptureChoice::Picture picture = sources.picture();
    for (const ListedWindow& window : sources.orderedWindows()) {
        const std::uint32_t id = window.windowID;
        // Displays and windows are numbered separately, so the kind is compared as well: a picture
        // of display 5 must not light window 5.
        const bool picked = picture.kind == CaptureChoice::Picture::Kind::window && picture.id == id;
        m_built.push_back(sourceRow(QString::fromStdString(sources.windowLabel(window)), picked, "window", id, [this, id] {
            m_feeds.sources->setPicture(CaptureChoice::Picture::window(id));
            screenChanged();
        }));
    }
    if (picture.kind != CaptureChoice::Picture::Kind::window)
        return;
    // Looks for the picked window in the board's plain list, not the ordered one used for the
    // rows. A picked window that is no longer listed gets no name field.
    for (const ListedWindow& window : sources.windows()) {
        if (window.windowID == picture.id) {
            buildWindowName(window, home);
            return;
        }
    }
}

void SourcesColumn::buildWindowName(const ListedWindow& window, const std::filesystem::path& home)
{
    auto* nameRow = new QWidget(this);
    auto* line = new QHBoxLayout(nameRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::small);
    m_windowName->setParent(nameRow);
    m_windowName->setAccessibleName(QString("Rename window %1").arg(window.windowID));
    line->addWidget(m_windowName, 1);
    m_windowName->show();
    auto* save = new KitButton("Save", OutlineButtonStyle {32, 8, 12, ZephylTheme::Weight::medium, 12}, nameRow);
    save->setAccessibleName("Save window name");
    const Compositor& compositor = m_feeds.preview->compositor();
    // The state is read once per build; the same two flags in signature() cause a rebuild when
    // either one flips, which brings the button up to date.
    save->setEnabled(!compositor.isRecording() && !compositor.isPublishing());
    line->addWidget(save);
    connect(save, &QAbstractButton::clicked, this, [this, window, home] {
        m_feeds.sources->renameWindow(window, m_windowName->text().toStdString(), home);
        m_windowName->clear();
        refresh();
    });
    m_built.push_back(nameRow);
    note(m_feeds.sources->renameMessage(), ZephylTheme::muted());
}

void SourcesColumn::buildCamera()
{
    SourceBoard& sources = *m_feeds.sources;
    const std::filesystem::path home = SourceBoard::defaultHome();
    const std::string layout = layoutKey();
    m_built.push_back(new Kicker(pageText(StudioFolds::title(StudioFold::cameras)), ZephylTheme::muted(), this));
    if (sources.cameras().empty())
        note("No cameras found.", ZephylTheme::muted());
    std::vector<std::string> ids;
    for (const ListedDevice& camera : sources.cameras())
        ids.push_back(camera.uniqueID);
    // The stored choice is checked against the ids plugged in now, so a camera that was chosen and
    // then removed is reported instead of just missing from the list.
    if (SourceOrder::kept(sources.camera(), ids).kind == KeptDevice::Kind::unplugged)
        note("That camera is unplugged.", ZephylTheme::amber());
    auto* hint = new QLabel("Pick cameras for this layout. Use switches the program camera.", this);
    hint->setFont(ZephylTheme::font(12));
    hint->setWordWrap(true);
    QPalette ink = hint->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::faint());
    hint->setPalette(ink);
    m_built.push_back(hint);

    const CameraSeat seat = sources.seat(layout);
    const std::string persisted = sources.persistedCameraID();
    const auto member = [&seat](const std::string& id) {
        return std::find(seat.members.begin(), seat.members.end(), id) != seat.members.end();
    };
    for (const ListedDevice& camera : sources.cameras()) {
        const bool picked = member(camera.uniqueID);
        // At most one picked camera is marked active. With members A and B and seat.active B, a
        // persisted A makes A active, and an empty persisted id makes B active. A persisted C
        // outside the layout marks neither, so both rows offer Use.
        bool active = false;
        if (picked) {
            if (!persisted.empty() && member(persisted))
                active = camera.uniqueID == persisted;
            else if (persisted.empty())
                active = camera.uniqueID == seat.active;
        }
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(Space::tight);
        const QString name = QString::fromStdString(camera.name);
        // The click adds the camera to the layout or takes it out. The layout is the one read when
        // the row was built, captured by copy like the id.
        QWidget* button = sourceButton(active ? name + " \u00B7 Active" : name, picked, [this, id = camera.uniqueID, layout, home] {
            m_feeds.sources->toggleCastCamera(id, layout, home);
            cameraChanged();
        });
        button->setParent(row);
        button->setAccessibleName("Pick " + name + " for this layout");
        line->addWidget(button, 1);
        if (picked && !active) {
            auto* use = new KitButton("Use", TagChipStyle {false, 24, 9, 6}, row);
            use->setAccessibleName("Use " + name);
            connect(use, &QAbstractButton::clicked, this, [this, id = camera.uniqueID, layout, home] {
                // Queued for the same reason as in sourceButton(): cameraChanged() may rebuild the
                // row that holds this button.
                QTimer::singleShot(0, this, [this, id, layout, home] {
                    (void)m_feeds.sources->useCastCamera(id, layout, home);
                    cameraChanged();
                });
            });
            line->addWidget(use);
        }
        m_built.push_back(row);
    }
    note(sources.cameraCastMessage(), ZephylTheme::muted());

    auto* second = new Kicker("Second camera", ZephylTheme::muted(), this);
    second->setContentsMargins(0, Space::medium, 0, 0);
    m_built.push_back(second);
    note(sources.secondCameraMessage(), ZephylTheme::muted());
    // An empty id stands for no second camera on the board, while the feed is told the same with
    // nullopt.
    m_built.push_back(sourceButton("None", sources.secondCameraID().empty(), [this, layout, home] {
        m_feeds.sources->chooseSecondCamera("", layout, home);
        m_feeds.secondCamera->use(std::nullopt, compositor(), m_feeds.preview);
        refresh();
    }));
    for (const ListedDevice& camera : sources.cameras()) {
        const bool chosen = sources.secondCameraID() == camera.uniqueID;
        // Clicking the chosen camera again sends an empty id and so turns the second camera off.
        // The feed gets the id read back from the board, not the clicked one, so it follows what
        // the board settled on.
        m_built.push_back(sourceButton(QString::fromStdString(camera.name), chosen, [this, id = camera.uniqueID, chosen, layout, home] {
            m_feeds.sources->chooseSecondCamera(chosen ? std::string() : id, layout, home);
            m_feeds.secondCamera->use(m_feeds.sources->secondCameraIDForCapture(), compositor(), m_feeds.preview);
            refresh();
        }));
    }
    if (m_feeds.secondCamera)
        note(m_feeds.secondCamera->cameraStatus(), ZephylTheme::muted());
}

void SourcesColumn::buildMicrophone()
{
    SourceBoard& sources = *m_feeds.sources;
    m_built.push_back(new Kicker(pageText(StudioFolds::title(StudioFold::microphones)), ZephylTheme::muted(), this));
    // The row receives a function instead of a value, so it can ask whether the device feed has a
    // microphone at the time it needs to know.
    m_built.push_back(new MicNoiseReductionRow(m_concerns.looks, m_feeds.preview->compositor(), m_feeds.microphoneTest,
        [this] { return m_feeds.devices->microphoneName().has_value(); }, saidText(noiseHelp), this));
    if (sources.microphones().empty())
        note("No microphones found.", ZephylTheme::muted());
    std::vector<std::string> ids;
    for (const ListedDevice& microphone : sources.microphones())
        ids.push_back(microphone.uniqueID);
    if (SourceOrder::kept(sources.microphone(), ids).kind == KeptDevice::Kind::unplugged)
        note("That microphone is unplugged.", ZephylTheme::amber());
    for (const ListedDevice& microphone : sources.microphones()) {
        // The id counts only when the choice is an explicit one; otherwise no row is lit, whatever
        // id the choice carries.
        const bool chosen = sources.microphone().isChosen() && sources.microphone().id == microphone.uniqueID;
        // The choice is set and saved before the feed is restarted, because the feed's ids are
        // read back from the board. The camera's id goes along so the shared call leaves the
        // camera as chosen.
        m_built.push_back(sourceButton(QString::fromStdString(microphone.name), chosen, [this, id = microphone.uniqueID] {
            SourceBoard& board = *m_feeds.sources;
            board.setMicrophone(DeviceChoice::chosen(id));
            board.persistDeviceChoice(SourceBoard::defaultHome());
            m_feeds.devices->use(board.cameraIDForCapture(), board.microphoneIDForCapture(), compositor(), m_feeds.preview);
            refresh();
        }));
    }
}

} // namespace ostrel
