/*
 * The window works on a draft of the script. Control handlers write into that draft, commit()
 * sends it to the controller and takes the stored look back, and showDraft() puts it on the
 * controls and the roll. The scroll position is not kept per frame: a timer only asks for
 * repaints, and paintEvent() works the offset out from the clock, m_started, m_held and the
 * measured text height. load() has to run, on a show, before edits are passed on. finishClose()
 * ends the exchange by setting m_closed, after which commits already queued do nothing.
 */
#include "PrompterWindow.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitToggle.hpp"
#include "QtMainTimer.hpp"
#include "Studio/PrompterMotion.hpp"
#include "Controllers/PrompterController.hpp"
#include "Support/Clock.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace ostrel {

namespace {

constexpr const char* placeholder = "The script scrolls here and stays out of the capture.";
constexpr int frameMilliseconds = 33;
const QColor windowFill(17, 17, 17);

// The prompter's own top-level window as the shield sees it.
class WidgetShieldWindow final : public ShieldWindow {
public:
    explicit WidgetShieldWindow(QWidget& window)
        : m_window(window)
    {
    }

    void holdAbove(const QString& title) override
    {
        // Qt hides a window whose flags change, so the flag is touched only when it is missing,
        // and a window that was visible is shown again.
        if (!m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            const bool shown = m_window.isVisible();
            m_window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
            if (shown)
                m_window.show();
        }
        if (m_window.windowTitle() != title)
            m_window.setWindowTitle(title);
    }

    // internalWinId() gives 0 while there is no native window yet, where winId() would create one
    // just by being asked.
    [[nodiscard]] std::uint64_t number() const override { return m_window.internalWinId(); }

private:
    QWidget& m_window;
};

// An empty name and "sans" keep the theme's font, "mono" and "serif" are mapped, and any other
// name is taken as a font family. The size is capped at 1000 before it becomes a double, so a huge
// stored number cannot reach the font engine.
QFont lookFont(const PrompterScript& script)
{
    const double size = static_cast<double>(std::min<std::uint64_t>(script.fontSize, 1000));
    if (script.font == "mono")
        return ZephylTheme::monoFont(size);
    QFont font = ZephylTheme::font(size);
    if (script.font == "serif") {
        font.setFamilies({QStringLiteral("serif")});
        font.setStyleHint(QFont::Serif);
    } else if (!script.font.empty() && script.font != "sans") {
        font.setFamilies({QString::fromStdString(script.font)});
    }
    return font;
}

// Left and right are matched by name; everything else, an unknown word or an empty one included,
// is centred.
Qt::Alignment lookAlign(const PrompterScript& script)
{
    if (script.align == "left")
        return Qt::AlignLeft;
    if (script.align == "right")
        return Qt::AlignRight;
    return Qt::AlignHCenter;
}

QColor lookColor(const PrompterScript& script)
{
    const auto rgb = PrompterMotion::channels(script.color);
    return QColor::fromRgbF(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]));
}

// Narrows a stored 64-bit number for a spin box: a plain cast of a value above the int range could
// turn negative, so it stops at the largest int. The box then clamps to its own range.
int shown(std::uint64_t value)
{
    return static_cast<int>(std::min<std::uint64_t>(value, std::numeric_limits<int>::max()));
}

QSpinBox* stepper(const QString& name, const QString& accessible, int low, int high, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    box->setRange(low, high);
    box->setSingleStep(1);
    // Without this, typing 120 would report 1, then 12, then 120, and each would be saved; now the
    // value is reported on Return, on leaving the field or on a step.
    box->setKeyboardTracking(false);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

// `titles` and `values` pair up by index and must be equally long. The value travels as item data,
// so the handlers and findData() never depend on the visible title.
QComboBox* picker(const QString& name, const QString& accessible, const QStringList& titles,
    const QStringList& values, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    for (qsizetype i = 0; i < titles.size(); ++i)
        box->addItem(titles[i], values[i]);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumContentsLength(7);
    return box;
}

} // namespace

// The roll: the script laid out in the roll's width, moved up by the pass's offset.
class PrompterRoll final : public QWidget {
public:
    explicit PrompterRoll(PrompterWindow& window)
        : QWidget(&window)
        , m_window(window)
    {
        setObjectName("prompterRoll");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // The block's height with its margins, for the roll's current width.
    [[nodiscard]] double measure() const
    {
        const PrompterScript& script = m_window.m_draft;
        const double margin = static_cast<double>(std::min<std::uint64_t>(script.margin, 10000));
        // The rectangle is far taller than a script needs, so only the width wraps the text. At a
        // roll width of 960 and a margin of 40 the text wraps at 880, and a block 300 high
        // measures 300 + 2 * 40 = 380. The width stays at least 1 even when the margins exceed the
        // roll.
        const QRectF bound = QFontMetricsF(lookFont(script))
                                 .boundingRect(QRectF(0, 0, std::max(width() - 2 * margin, 1.0), 1e7),
                                     Qt::TextWordWrap | lookAlign(script), text());
        return bound.height() + 2 * margin;
    }

    [[nodiscard]] int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        ++m_paints;
        // Measured before offset() is read, because the offset depends on the text height; a
        // resize or a new font would otherwise be drawn for one frame at the old height.
        m_window.noteTextHeight(measure());
        const PrompterScript& script = m_window.m_draft;
        const double margin = static_cast<double>(std::min<std::uint64_t>(script.margin, 10000));
        QPainter painter(this);
        painter.setClipRect(rect());
        painter.translate(0, m_window.offset());
        if (script.mirror) {
            // The flip turns the x axis around the origin, so the origin first moves to the right
            // edge; otherwise the mirrored text would land left of the roll. With a factor of -1
            // and a width of 960, x = 40 is drawn at 920.
            painter.translate(width(), 0);
            painter.scale(PrompterMotion::scaleX(true), 1);
        }
        painter.setFont(lookFont(script));
        painter.setPen(lookColor(script));
        // The height already counts both margins while the rectangle starts one margin down, so it
        // is taller than the text and drawText() does not cut the last line.
        painter.drawText(QRectF(margin, margin, std::max(width() - 2 * margin, 1.0), m_window.m_textHeight),
            Qt::TextWordWrap | lookAlign(script) | Qt::AlignTop, text());
    }

private:
    [[nodiscard]] QString text() const
    {
        const std::string& script = m_window.m_draft.text;
        return script.empty() ? QString(placeholder) : QString::fromStdString(script);
    }

    PrompterWindow& m_window;
    int m_paints = 0;
};

PrompterWindow::PrompterWindow(PrompterController& prompter, QWidget* parent)
    : PrompterWindow(prompter, Services {}, parent)
{
}

// The initialisers rely on the members' declaration order: m_clock comes before the shield and
// m_started, which use it, and m_ownWindow before m_shieldWindow, which may point at it. The
// adapter for this window is made only when the caller brings no shield window.
PrompterWindow::PrompterWindow(PrompterController& prompter, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_prompter(&prompter)
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_shield(services.timer ? *services.timer : QtMainTimer::shared(), m_clock)
    , m_ownWindow(services.shieldWindow ? nullptr : std::make_unique<WidgetShieldWindow>(*this))
    , m_shieldWindow(services.shieldWindow ? services.shieldWindow : m_ownWindow.get())
    , m_started(m_clock.steadyNow())
    , m_roll(new PrompterRoll(*this))
    , m_frames(new QTimer(this))
{
    setObjectName(identifier);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(CaptureShield::title);
    setMinimumSize(720, 280);
    resize(960, 360);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, windowFill);
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The roll alone has a stretch factor, so extra height goes to the script and the control
    // panel keeps its own.
    column->addWidget(m_roll, 1);
    auto* panel = new QWidget(this);
    panel->setObjectName("prompterControls");
    buildControls(panel);
    column->addWidget(panel);

    m_frames->setTimerType(Qt::PreciseTimer);
    m_frames->setInterval(frameMilliseconds);
    connect(m_frames, &QTimer::timeout, this, &PrompterWindow::tick);
    // A window id means the shield holds, an empty value that it does not. The controller hears of
    // both, and the status line is worked out again.
    m_shield.setOnWindow([this](std::optional<std::uint32_t> window) {
        if (m_prompter)
            m_prompter->noteCapture(window);
        showNote();
    });
    connect(&prompter, &PrompterController::changed, this, &PrompterWindow::menuChanged);
    connect(&prompter, &PrompterController::changed, this, &PrompterWindow::showNote);
    // Comes after buildControls(), since it writes to each control. Until load() runs it shows the
    // standard script.
    showDraft();
}

PrompterWindow::~PrompterWindow()
{
    // The callback captures `this`, so it is dropped first: the shield outlives this body as a
    // member and must not call into a half-destroyed window. The controller is therefore told by
    // hand below.
    m_shield.setOnWindow({});
    if (!m_prompter)
        return;
    // Gone without closing (the application ends, or the window was deleted): the studio must
    // not keep a prompter it cannot show, nor leave a window id out of its capture.
    if (m_shield.shielded())
        m_prompter->noteCapture(std::nullopt);
    if (!m_closed)
        m_prompter->setOpen(false);
}

void PrompterWindow::buildControls(QWidget* panel)
{
    const QFont callout = ZephylTheme::font(12);
    panel->setFont(callout);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(8);

    m_script = new QPlainTextEdit(panel);
    m_script->setObjectName("prompterScript");
    m_script->setAccessibleName("Prompter script");
    m_script->setFixedHeight(44);
    m_script->setFont(callout);
    // Outlined, and saying what goes in it, so the empty field can be seen before one types.
    m_script->setPlaceholderText("Write or paste the script here");
    QPalette editor = m_script->palette();
    editor.setColor(QPalette::Text, Qt::white);
    editor.setColor(QPalette::PlaceholderText, ZephylTheme::faint());
    m_script->setPalette(editor);
    rows->addWidget(m_script);

    m_speed = stepper("prompterSpeed", "Prompter speed", 1, 600, panel);
    m_speed->setSuffix(" wpm");
    m_size = stepper("prompterSize", "Prompter font size", 12, 160, panel);
    m_size->setSuffix(" pt");
    m_font = picker("prompterFont", "Prompter font", {"System", "Sans", "Serif", "Mono"},
        {"system", "sans", "serif", "mono"}, panel);
    m_align = picker("prompterAlign", "Prompter alignment", {"Left", "Center", "Right"}, {"left", "center", "right"},
        panel);
    auto* looks = new QHBoxLayout;
    looks->setSpacing(12);
    looks->addWidget(m_speed, 0, Qt::AlignVCenter);
    looks->addWidget(m_size, 0, Qt::AlignVCenter);
    looks->addWidget(m_font, 0, Qt::AlignVCenter);
    looks->addWidget(m_align, 0, Qt::AlignVCenter);
    looks->addStretch(1);
    rows->addLayout(looks);

    m_color = new KitField(KitField::Kind::theme, "Color", false, panel);
    m_color->setObjectName("prompterColor");
    m_color->setAccessibleName("Prompter color");
    m_color->setFixedWidth(110);
    m_margin = stepper("prompterMargin", "Prompter margin", 0, 240, panel);
    m_margin->setPrefix("Margin ");
    m_mirror = new KitToggle(KitToggle::Kind::checkBox, "Mirror", panel);
    m_mirror->setObjectName("prompterMirror");
    m_mirror->setAccessibleName("Mirror prompter");
    m_pause = new KitButton("Pause", OutlineButtonStyle {}, panel);
    m_pause->setObjectName("prompterPause");
    m_pause->setAccessibleName("Pause prompter");
    m_close = new KitButton("Close", OutlineButtonStyle {}, panel);
    m_close->setObjectName("prompterClose");
    m_status = new QLabel(panel);
    m_status->setObjectName("prompterNote");
    m_status->setFont(ZephylTheme::font(11));
    m_status->setWordWrap(true);
    // The sentence may come from the controller; as plain text, a "<" in it is shown and not read
    // as markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setMaximumHeight(2 * m_status->fontMetrics().lineSpacing());
    QPalette muted = m_status->palette();
    muted.setColor(QPalette::WindowText, ZephylTheme::muted());
    m_status->setPalette(muted);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    for (QWidget* item : std::initializer_list<QWidget*> {m_color, m_margin, m_mirror, m_pause, m_close})
        actions->addWidget(item, 0, Qt::AlignVCenter);
    actions->addWidget(m_status, 1, Qt::AlignVCenter);
    actions->addStretch(0);
    rows->addLayout(actions);

    // Typing updates the draft and tells the controller, but queues no save. Before the script is
    // loaded, or once the window is closed, the controller is not told.
    connect(m_script, &QPlainTextEdit::textChanged, this, [this] {
        m_draft.text = m_script->toPlainText().toStdString();
        if (m_prompter && m_session.loaded() && !m_closed)
            m_prompter->noteTyped(m_draft.text);
    });
    connect(m_speed, &QSpinBox::valueChanged, this, &PrompterWindow::setSpeed);
    connect(m_size, &QSpinBox::valueChanged, this, [this](int size) {
        m_draft.fontSize = static_cast<std::uint64_t>(std::clamp(size, 12, 160));
        commitSoon();
    });
    connect(m_margin, &QSpinBox::valueChanged, this, [this](int margin) {
        m_draft.margin = static_cast<std::uint64_t>(std::clamp(margin, 0, 240));
        commitSoon();
    });
    // `activated` fires only for the user's choice, so showDraft() can set the index of both
    // pickers without blocking signals. "system" is stored as an empty font name, and showDraft()
    // maps it back.
    connect(m_font, &QComboBox::activated, this, [this](int index) {
        const std::string value = m_font->itemData(index).toString().toStdString();
        m_draft.font = value == "system" ? std::string() : value;
        commitSoon();
    });
    connect(m_align, &QComboBox::activated, this, [this](int index) {
        m_draft.align = m_align->itemData(index).toString().toStdString();
        commitSoon();
    });
    connect(m_color, &KitField::submitted, this, &PrompterWindow::applyColor);
    connect(m_mirror, &KitToggle::toggleRequested, this, [this](bool on) {
        m_draft.mirror = on;
        showDraft();
        commitSoon();
    });
    connect(m_pause, &KitButton::clicked, this, &PrompterWindow::togglePause);
    connect(m_close, &KitButton::clicked, this, &PrompterWindow::closePrompter);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Window-wide, so Escape also closes while the focus is in the script editor or another
    // control.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &PrompterWindow::closePrompter);
}

double PrompterWindow::progress() const
{
    return PrompterMotion::progress(elapsed(), passSeconds(m_draft.speed), m_draft.paused, m_held);
}

double PrompterWindow::offset() const
{
    return PrompterMotion::offset(progress(), m_roll->height(), m_textHeight);
}

bool PrompterWindow::rolling() const
{
    return m_frames->isActive();
}

void PrompterWindow::closePrompter()
{
    if (m_closed)
        return;
    finishClose();
    close();
}

void PrompterWindow::showEvent(QShowEvent* event)
{
    // load() comes before rollState(), which needs the loaded pause state. A later show runs all
    // of this again, but load() leaves a script that is already loaded, and its edits, alone.
    QWidget::showEvent(event);
    load();
    m_shield.moveToWindow(m_shieldWindow);
    rollState();
    showNote();
}

void PrompterWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_shield.moveToWindow(nullptr);
    rollState();
}

void PrompterWindow::closeEvent(QCloseEvent* event)
{
    // Every close closes (the Close button, Escape, the window manager's, the studio's): a script
    // the catalog refuses stays with the studio instead of holding the window on screen.
    if (!m_closed)
        finishClose();
    event->accept();
}

bool PrompterWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A new native window has a new id, and a shield on the old one would cover nothing. The base
    // class has handled the event by now, so the shield reads the new id.
    if (event->type() == QEvent::WinIdChange && isVisible()) {
        m_shield.shield();
        showNote();
    }
    return handled;
}

void PrompterWindow::load()
{
    if (m_session.loaded() || !m_prompter)
        return;
    const PrompterScript script = m_prompter->load();
    // Without an anchor the session is not marked as loaded, so what is typed is not reported to
    // the controller.
    if (m_prompter->anchor())
        m_session.noteLoaded(*m_prompter->anchor());
    m_draft = script;
    // The colour field is filled here and after a successful save, not in showDraft(), which runs
    // on many occasions and would wipe a colour being typed.
    m_color->setText(QString::fromStdString(script.color));
    m_started = m_clock.steadyNow();
    m_held = 0;
    // Remembers the studio's pause state as already seen, so that the first change signal is not
    // taken for a pause from the menu.
    m_menuPaused = m_prompter->script().paused;
    showDraft();
}

void PrompterWindow::showDraft()
{
    {
        const QSignalBlocker blockScript(m_script);
        const QString text = QString::fromStdString(m_draft.text);
        // Setting the same text again would still move the cursor to the start and clear the undo
        // history.
        if (m_script->toPlainText() != text)
            m_script->setPlainText(text);
    }
    {
        // With signals on, a clamped value would flow back into the draft. A stored speed of 900
        // shows as 600, the box's maximum, while the draft keeps 900 until the user changes it.
        const QSignalBlocker blockSpeed(m_speed);
        const QSignalBlocker blockSize(m_size);
        const QSignalBlocker blockMargin(m_margin);
        m_speed->setValue(shown(m_draft.speed));
        m_size->setValue(shown(m_draft.fontSize));
        m_margin->setValue(shown(m_draft.margin));
    }
    // A name outside the list, such as a font family, gives index -1: the picker shows no choice
    // and the draft keeps the name.
    m_font->setCurrentIndex(m_font->findData(QString::fromStdString(m_draft.font.empty() ? "system" : m_draft.font)));
    m_align->setCurrentIndex(m_align->findData(QString::fromStdString(m_draft.align)));
    m_mirror->setOn(m_draft.mirror);
    m_pause->setText(m_draft.paused ? "Resume" : "Pause");
    noteTextHeight(m_roll->measure());
    rollState();
    m_roll->update();
    showNote();
}

// One line, three sources in order of weight: a refused save, then a shield that does not hold
// while the window is visible, then the leftover script. With none of them the label is hidden.
void PrompterWindow::showNote()
{
    QString text = m_note;
    if (text.isEmpty() && isVisible() && !m_shield.shielded())
        text = notShielded;
    if (text.isEmpty() && m_prompter && m_prompter->hasLeftover())
        text = leftoverWaits;
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

void PrompterWindow::tick()
{
    m_roll->update();
    // Tries again on each frame until the shield holds, then updates the status line so that its
    // warning goes away.
    if (!m_shield.shielded()) {
        m_shield.shield();
        showNote();
    }
}

void PrompterWindow::rollState()
{
    const bool run = isVisible() && !m_draft.paused;
    // Starting an active QTimer restarts its interval, so frequent calls from showDraft() would
    // keep putting off the next frame.
    if (run == m_frames->isActive())
        return;
    if (run)
        m_frames->start();
    else
        m_frames->stop();
}

void PrompterWindow::menuChanged()
{
    if (!m_prompter || !m_session.loaded())
        return;
    const bool paused = m_prompter->script().paused;
    // Compared with the state last seen from the studio, not with the draft: a signal about
    // something else must not undo a pause that is in the draft but not stored yet. When the draft
    // already agrees, as after this window's own save, only the remembered state moves on.
    if (paused == m_menuPaused)
        return;
    m_menuPaused = paused;
    if (paused == m_draft.paused)
        return;
    m_draft.paused = paused;
    hold(paused);
    showDraft();
}

void PrompterWindow::setSpeed(int speed)
{
    const auto next = static_cast<std::uint64_t>(std::max(speed, 1));
    if (next == m_draft.speed)
        return;
    // The fraction reached is taken at the old speed before the draft changes, then the start is
    // moved to give the same fraction at the new one. With 40 s of a 100 s pass done, a change to
    // 50 s puts the start 20 s back, so the text does not jump. While paused only m_held counts;
    // hold() sets the start on resuming.
    m_held = PrompterMotion::progress(elapsed(), passSeconds(m_draft.speed), m_draft.paused, m_held);
    if (!m_draft.paused)
        m_started = PrompterMotion::rebase(m_held, passSeconds(next), m_clock.steadyNow());
    m_draft.speed = next;
    commitSoon();
}

// Call it after m_draft.paused has changed. Pausing therefore passes false explicitly: the draft's
// own flag would yield the old m_held, not the place reached now. Resuming sets the start back by
// the part already read: held at 0.3 of a 100 s pass, it becomes now minus 30 s, however long the
// pause was.
void PrompterWindow::hold(bool paused)
{
    const std::int64_t seconds = passSeconds(m_draft.speed);
    if (paused) {
        m_held = PrompterMotion::progress(elapsed(), seconds, /*paused=*/false, m_held);
        return;
    }
    m_started = PrompterMotion::rebase(m_held, seconds, m_clock.steadyNow());
}

void PrompterWindow::togglePause()
{
    m_draft.paused = !m_draft.paused;
    hold(m_draft.paused);
    showDraft();
    commit();
}

void PrompterWindow::applyColor()
{
    m_draft.color = m_color->text().toStdString();
    commit();
}

void PrompterWindow::commitSoon()
{
    // The save runs after the control's own signal has returned, so showDraft() does not write to
    // a control in the middle of its change. With `this` as context, the call is dropped if the
    // window is destroyed first.
    QTimer::singleShot(0, this, &PrompterWindow::commit);
}

void PrompterWindow::commit()
{
    const std::optional<PrompterSave> save = m_session.scriptToSave(m_draft);
    if (!save || !m_prompter || m_closed)
        return;
    const std::string color = m_draft.color;
    (void)m_prompter->save(save->script, save->anchor);
    const PrompterScript& stored = m_prompter->script();
    // The controller's note, not the return value, decides here. On a refusal the draft keeps the
    // other edits for the next try, and only the colour goes back to the stored one.
    if (!m_prompter->note().empty()) {
        m_note = QString::fromStdString(m_prompter->note());
        if (color != stored.color)
            m_draft.color = stored.color;
        showDraft();
        return;
    }
    // Takes over the look as stored, in case the controller adjusted it. The text is left out, so
    // the editor keeps the user's own words and cursor.
    m_draft.speed = stored.speed;
    m_draft.fontSize = stored.fontSize;
    m_draft.mirror = stored.mirror;
    m_draft.paused = stored.paused;
    m_draft.align = stored.align;
    m_draft.font = stored.font;
    m_draft.color = stored.color;
    m_draft.margin = stored.margin;
    m_color->setText(QString::fromStdString(m_draft.color));
    // Cleared before showDraft(), which ends in showNote() and would show the old refusal once
    // more.
    m_note.clear();
    showDraft();
}

void PrompterWindow::finishClose()
{
    // Set before anything is saved, so a close arriving meanwhile, or a queued commit, finds the
    // work taken and does not save twice.
    m_closed = true;
    if (!m_prompter)
        return;
    if (const std::optional<PrompterSave> save = m_session.scriptToSave(m_draft);
        save && !m_prompter->save(save->script, save->anchor))
        m_prompter->keep(*save, m_prompter->note());
    // Last, so the script is saved or kept before the studio hears that the prompter is gone.
    m_prompter->setOpen(false);
}

// Takes the speed as an argument because setSpeed() needs the length of the pass at both the old
// and the new speed.
std::int64_t PrompterWindow::passSeconds(std::uint64_t speed) const
{
    return PrompterMotion::seconds(m_draft.text, speed);
}

double PrompterWindow::elapsed() const
{
    return std::chrono::duration<double>(m_clock.steadyNow() - m_started).count();
}

// Only records the height and asks for no repaint, since paintEvent() calls it and would otherwise
// trigger itself.
void PrompterWindow::noteTextHeight(double height)
{
    if (height != m_textHeight)
        m_textHeight = height;
}

} // namespace ostrel
