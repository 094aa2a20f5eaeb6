/*
 * Shows a CleanCutModel as a column of rows, which it tears down and builds anew when the model
 * emits changed. The add methods read the model as it stands and give each control a lambda that
 * calls back into it, so an edit travels from control to model, to changed, to fresh rows. The
 * option toggles write plain fields that emit nothing, so they ask for the rebuild themselves,
 * while the minimum silence slider updates its texts in place. Nothing kept in a widget outlives a
 * rebuild, so lasting state belongs in the model.
 */
#include "Pages/Editor/CleanCutCard.hpp"

#include "Pages/PageText.hpp"
#include "Kit/BusyIndicator.hpp"
#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ValueControls.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

constexpr int rowSpacing = 10;
constexpr int cardInset = 14;
constexpr double cardRadius = 10;
const TagChipStyle chip {false, 24, 9, 6};

QString text(const std::string& words)
{
    return QString::fromStdString(words);
}

// Colours the words through the WindowText role, the one QLabel draws its text in. The parent owns
// the result.
QLabel* label(const QString& words, double size, ZephylTheme::Weight weight, const QColor& colour, QWidget* parent)
{
    auto* shown = new QLabel(words, parent);
    shown->setFont(ZephylTheme::font(size, weight));
    auto palette = shown->palette();
    palette.setColor(QPalette::WindowText, colour);
    shown->setPalette(palette);
    return shown;
}

// The title doubles as the object name, so it has to be unique among the buttons made here.
// Buttons that repeat once per cut set a name with the cut's id instead.
KitButton* chipButton(const QString& title, QWidget* parent)
{
    auto* button = new KitButton(title, chip, parent);
    button->setObjectName(title);
    return button;
}

KitToggle* checkBox(const QString& title, bool on, QWidget* parent)
{
    auto* toggle = new KitToggle(KitToggle::Kind::checkBox, title, parent);
    toggle->setObjectName(title);
    toggle->setOn(on);
    return toggle;
}

// Copies the ids out in list order, so a button's handler can keep them after the spans it was
// built from are gone.
std::vector<std::string> idsOf(const std::vector<CleanCutSpan>& spans)
{
    std::vector<std::string> ids;
    for (const auto& span : spans)
        ids.push_back(span.id);
    return ids;
}

// A plain row that previews its span: clickable over its whole rectangle.
class SpanRow final : public QWidget {
public:
    // Reads the span into labels and keeps no reference to it, because the spans come from a list
    // local to the method that builds the rows.
    SpanRow(const CleanCutSpan& span, std::function<void()> preview, QWidget* parent)
        : QWidget(parent), m_preview(std::move(preview))
    {
        setObjectName(QStringLiteral("span-") + text(span.id));
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Preview one second before this cut"));
        setAccessibleName(text(CleanCutModel::rowLabel(span)));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(Space::lines);
        auto* first = new QHBoxLayout;
        first->setSpacing(Space::snug);
        // kindWord gives lower case, as the accessible row label uses it; the chip shows "filler"
        // as "Filler".
        auto kind = text(CleanCutModel::kindWord(span.kind));
        kind[0] = kind[0].toUpper();
        auto* chipLabel = label(kind, 10, ZephylTheme::Weight::semibold, ZephylTheme::text(), this);
        // The margins count towards the label's geometry, which paintEvent takes as the capsule's
        // rectangle, so they set the padding around the word.
        chipLabel->setContentsMargins(Space::snug, Space::hair, Space::snug, Space::hair);
        chipLabel->setObjectName(QStringLiteral("kindChip"));
        // The row paints the capsule underneath, and a filled label would cover it.
        chipLabel->setAutoFillBackground(false);
        first->addWidget(chipLabel);
        auto* start = label(text(CleanCutModel::startText(span.startMs)), 10, ZephylTheme::Weight::regular, ZephylTheme::text(), this);
        start->setFont(ZephylTheme::monoFont(10));
        first->addWidget(start);
        first->addStretch(1);
        auto* length = label(text(CleanCutModel::lengthText(span)), 10, ZephylTheme::Weight::regular, ZephylTheme::text(), this);
        length->setFont(ZephylTheme::monoFont(10));
        first->addWidget(length);
        column->addLayout(first);
        auto* words = label(text(span.label), 12, ZephylTheme::Weight::regular, ZephylTheme::text(), this);
        words->setWordWrap(true);
        column->addWidget(words);
        m_chip = chipLabel;
    }

protected:
    // A widget paints before its children, so the capsule lands behind the chip's word. The chip
    // is a direct child of the row, so its geometry is already in row coordinates and needs no
    // mapping.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::capsule(painter, QRectF(m_chip->geometry()), ZephylTheme::raised());
    }
    // Acts on a left-button release that is still inside the row; letting go outside it does
    // nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_preview)
            m_preview();
    }

private:
    std::function<void()> m_preview;
    QLabel* m_chip = nullptr;
};

// Empties a layout together with the layouts nested in it. The widgets are children of the card,
// not of the layout, so taking an item out leaves its widget alive and both must be disposed of. A
// widget with a layout of its own, such as the row of proposal buttons, goes as a whole with its
// children.
void clear(QLayout& layout)
{
    while (auto* item = layout.takeAt(0)) {
        // Hidden at once, so an old row never shows under the new ones before it goes.
        if (auto* widget = item->widget()) {
            widget->hide();
            // Deferred to the event loop because a rebuild often starts in a signal from one of
            // these very widgets, such as a tick box. Deleting it here would destroy the sender
            // while its handler is still running.
            widget->deleteLater();
        }
        // A nested layout is its own layout item, so the delete below destroys it; its contents
        // have to be cleared first.
        if (auto* inner = item->layout())
            clear(*inner);
        // takeAt hands over ownership of the item.
        delete item;
    }
}

} // namespace

// The model is held by reference and has to outlive the card. The layout made here stays for the
// card's whole life; rebuild swaps its contents.
CleanCutCard::CleanCutCard(CleanCutModel& model, QWidget* parent) : QFrame(parent), m_model(model), m_rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("cleanCutCard"));
    m_rows->setContentsMargins(cardInset, cardInset, cardInset, cardInset);
    m_rows->setSpacing(rowSpacing);
    m_rows->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    connect(&m_model, &CleanCutModel::changed, this, &CleanCutCard::rebuild);
    // The first build is done by hand: the model's own constructor emitted changed before the card
    // could be connected to it.
    rebuild();
}

void CleanCutCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::roundedCard(painter, QRectF(rect()), cardRadius, ZephylTheme::bg(), ZephylTheme::line());
}

// Serves proposed and applied cuts alike. The start time is worked out now, so the handler keeps a
// number and not the span, while onSeek is looked up at the click and may be set after the card is
// built.
QWidget* CleanCutCard::spanButton(const CleanCutSpan& span)
{
    const auto at = CleanCutModel::previewMs(span);
    return new SpanRow(span, [this, at] {
        if (m_model.onSeek)
            m_model.onSeek(at);
    }, this);
}

// Each part appends to the same column, so the order of these calls is the order on screen. Once
// this returns, the earlier widgets are hidden and waiting for deletion, so a handler that calls
// it should do so last.
void CleanCutCard::rebuild()
{
    clear(*m_rows);
    auto& model = m_model;
    // Disabling the card disables its children too, so ticks and options cannot be changed from
    // here while a search works on the copies it took at its start.
    setEnabled(!model.busy());

    addTitle();
    addOptions();
    addSearch();
    addProposals();
    addApplied();
}

// The card's title and what it does.
void CleanCutCard::addTitle()
{
    auto* title = new QHBoxLayout;
    title->setSpacing(Space::small);
    title->addWidget(new SymbolView(KitSymbol::scissors, 13, ZephylTheme::text(), ZephylTheme::Weight::semibold, this));
    title->addWidget(label(QStringLiteral("Auto clean cut"), 13, ZephylTheme::Weight::semibold, ZephylTheme::text(), this));
    title->addStretch(1);
    m_rows->addLayout(title);
    auto* about = label(QStringLiteral("Find pauses, filler words, and immediate retakes. Review each cut before applying."), 12,
        ZephylTheme::Weight::regular, ZephylTheme::muted(), this);
    about->setWordWrap(true);
    m_rows->addWidget(about);
}

// What to look for, the shortest silence, and whether every take of the edit is searched.
void CleanCutCard::addOptions()
{
    auto& model = m_model;
    // The setter runs before the rebuild, which then reads the new value. Unticking Silence thus
    // removes the slider, and unticking the last of the three kinds turns Find cuts off through
    // canFind().
    const auto toggle = [this](const QString& name, bool on, std::function<void(bool)> set) {
        auto* box = checkBox(name, on, this);
        connect(box, &KitToggle::toggleRequested, this, [this, set = std::move(set)](bool value) {
            set(value);
            rebuild();
        });
        m_rows->addWidget(box);
    };
    // These lambdas bind to the model object itself, not to the local name, so they still work
    // after this method has returned.
    toggle(QStringLiteral("Silence"), model.options.silence, [&model](bool on) { model.options.silence = on; });
    toggle(QStringLiteral("Filler words"), model.options.fillers, [&model](bool on) { model.options.fillers = on; });
    toggle(QStringLiteral("Retakes"), model.options.retakes, [&model](bool on) { model.options.retakes = on; });
    if (model.options.silence) {
        auto* shown = label(text(CleanCutModel::minimumSilenceText(model.options.minSilenceMs)), 11, ZephylTheme::Weight::regular,
            ZephylTheme::text(), this);
        shown->setFont(ZephylTheme::monoFont(11));
        shown->setObjectName(QStringLiteral("minimumSilence"));
        m_rows->addWidget(shown);
        auto* slider = new PaperSlider(static_cast<double>(model.options.minSilenceMs), 500, 3000, 100, ZephylTheme::signal(),
            QStringLiteral("Minimum silence"), this);
        slider->setObjectName(QStringLiteral("minimumSilenceSlider"));
        slider->setAccessibleDescription(text(CleanCutModel::minimumSilenceValue(model.options.minSilenceMs)));
        // Updates the slider and its texts without a rebuild, which would replace the slider in
        // the middle of a drag. Nothing else on the card depends on this number.
        connect(slider, &PaperSlider::valueRequested, this, [this, shown, slider](double value) {
            // Limits the value first, then drops the fraction: 1234.7 becomes 1234 and 3200
            // becomes 3000. With the limit applied first, the unsigned cast cannot meet a negative
            // number.
            const auto ms = static_cast<std::uint64_t>(std::floor(std::clamp(value, 500.0, 3000.0)));
            m_model.options.minSilenceMs = ms;
            // The accepted value goes back to the slider, so it holds the limited whole number and
            // not the raw request.
            slider->setValue(static_cast<double>(ms));
            slider->setAccessibleDescription(text(CleanCutModel::minimumSilenceValue(ms)));
            shown->setText(text(CleanCutModel::minimumSilenceText(ms)));
        });
        m_rows->addWidget(slider);
    }
    if (model.offersAllTakes())
        toggle(QStringLiteral("All takes in this edit"), model.allTakes, [&model](bool on) { model.allTakes = on; });
}

// Find cuts, with what stands in its way or what the last search said.
void CleanCutCard::addSearch()
{
    auto& model = m_model;
    auto* search = new KitButton(model.busy() ? saidText("Finding cuts on this Mac…") : QStringLiteral("Find cuts"),
        OutlineButtonStyle {28, 7, 12, ZephylTheme::Weight::medium, 12}, this);
    search->setObjectName(QStringLiteral("findCuts"));
    // Off while a search runs and while silence, fillers and retakes are all unticked. The second
    // condition is enforced here, not in find().
    search->setEnabled(model.canFind());
    connect(search, &KitButton::clicked, this, [this] { m_model.find(); });
    if (model.busy()) {
        auto* busy = new QHBoxLayout;
        busy->setSpacing(Space::small);
        busy->addWidget(new BusyIndicator(10, this));
        busy->addWidget(search);
        busy->addStretch(1);
        m_rows->addLayout(busy);
    } else {
        m_rows->addWidget(search);
    }
    if (!model.wordLevel())
        m_rows->addWidget(new NoteLine(QStringLiteral("Retake detection needs the Parakeet transcript."), ZephylTheme::muted(), this));
    // There are three states: empty until a search has ended, then true or false. Comparing with a
    // held false keeps the line away while nothing is known yet; testing the optional itself would
    // tell only whether it holds a value.
    if (model.hasLevels() == std::optional<bool>(false)) {
        m_rows->addWidget(
            new NoteLine(QStringLiteral("No PCM sidecar. Silence detection uses transcript gaps alone."), ZephylTheme::muted(), this));
    }
    if (!model.note().empty()) {
        // Ordinary news such as "Found 3 cuts." is muted; a note that comes with a problem is
        // amber.
        auto* note = label(text(model.note()), 12, ZephylTheme::Weight::regular,
            model.problem() == SpeechDesk::Problem::none ? ZephylTheme::muted() : ZephylTheme::amber(), this);
        note->setObjectName(QStringLiteral("cleanCutNote"));
        note->setWordWrap(true);
        note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_rows->addWidget(note);
    }
    // Other problems show their note alone, without this button.
    if (model.problem() == SpeechDesk::Problem::model) {
        auto* settings = new KitButton(QStringLiteral("Open Settings"), TagChipStyle {true, 24, 9, 6}, this);
        settings->setObjectName(QStringLiteral("Open Settings"));
        connect(settings, &KitButton::clicked, this, [this] {
            if (m_model.onSettings)
                m_model.onSettings();
        });
        m_rows->addWidget(settings);
    }
}

// The proposed cuts, each to tick, and what to do with the ticked ones.
void CleanCutCard::addProposals()
{
    auto& model = m_model;
    // proposals() builds a new list on each call, so one copy serves the total, the rows and Apply
    // all, and they agree with each other.
    const auto proposals = model.proposals();
    if (!proposals.empty()) {
        m_rows->addWidget(label(text(CleanCutModel::removesText(proposals)), 12, ZephylTheme::Weight::medium, ZephylTheme::text(), this));
        for (const auto& span : proposals) {
            auto* row = new QHBoxLayout;
            row->setSpacing(Space::small);
            row->setAlignment(Qt::AlignTop);
            auto* tick = new KitToggle(KitToggle::Kind::checkBox, {}, this);
            tick->setObjectName(QStringLiteral("select-") + text(span.id));
            tick->setAccessibleName(QStringLiteral("Select ") + text(span.label));
            tick->setOn(model.selected().count(span.id) != 0);
            // The id is copied because the span goes away with the local list. select() emits
            // changed, so this tick box is itself replaced on each click.
            connect(tick, &KitToggle::toggleRequested, this, [this, id = span.id](bool on) { m_model.select(id, on); });
            row->addWidget(tick, 0, Qt::AlignTop);
            row->addWidget(spanButton(span), 1);
            m_rows->addLayout(row);
        }
        auto* actions = new QWidget(this);
        auto* flow = new FlowLayout(6, actions);
        flow->setContentsMargins(0, 0, 0, 0);
        // A snapshot for the two handlers below. It stays current because each tick emits changed,
        // which rebuilds these buttons with a new list. The ids come from a set, so they are in
        // sorted order, not in the order of the rows.
        const std::vector<std::string> ticked(model.selected().begin(), model.selected().end());
        auto* applySelected = chipButton(QStringLiteral("Apply selected"), actions);
        applySelected->setEnabled(!ticked.empty());
        connect(applySelected, &KitButton::clicked, this, [this, ticked] { m_model.change("cleancut.apply", ticked); });
        auto* applyAll = chipButton(QStringLiteral("Apply all"), actions);
        // Sends the id of each proposal listed above, ticked or not, so unlike its neighbours it
        // needs no tick to be enabled.
        connect(applyAll, &KitButton::clicked, this, [this, all = idsOf(proposals)] { m_model.change("cleancut.apply", all); });
        auto* dismiss = chipButton(QStringLiteral("Dismiss"), actions);
        dismiss->setEnabled(!ticked.empty());
        connect(dismiss, &KitButton::clicked, this, [this, ticked] { m_model.change("cleancut.dismiss", ticked); });
        for (auto* button : {applySelected, applyAll, dismiss})
            flow->addWidget(button);
        m_rows->addWidget(actions);
    } else if (model.showsNoProposals()) {
        // An empty list alone does not bring this line up: it waits for a search that ended
        // without a problem, so a newly opened card does not claim that nothing was found.
        m_rows->addWidget(new NoteLine(QStringLiteral("No proposed cuts. Adjust the options or review the applied cuts below."),
            ZephylTheme::muted(), this));
    }
}

// The cuts applied, each to restore.
void CleanCutCard::addApplied()
{
    auto& model = m_model;
    const auto applied = model.applied();
    if (!applied.empty()) {
        auto* header = new QHBoxLayout;
        header->addWidget(label(QStringLiteral("Applied"), 12, ZephylTheme::Weight::semibold, ZephylTheme::text(), this));
        header->addStretch(1);
        auto* restoreAll = chipButton(QStringLiteral("Restore all"), this);
        // Sends no ids, whereas each Restore button below sends the one id of its cut.
        connect(restoreAll, &KitButton::clicked, this, [this] { m_model.change("cleancut.restoreAll", {}); });
        header->addWidget(restoreAll);
        m_rows->addLayout(header);
        for (const auto& span : applied) {
            auto* block = new QVBoxLayout;
            block->setSpacing(Space::tight);
            block->addWidget(spanButton(span));
            auto* restore = new KitButton(QStringLiteral("Restore"), chip, this);
            // The buttons share one title, so the object name carries the cut's id and the
            // accessible name its label, which tells them apart for lookups and for screen
            // readers.
            restore->setObjectName(QStringLiteral("restore-") + text(span.id));
            restore->setAccessibleName(QStringLiteral("Restore ") + text(span.label));
            connect(restore, &KitButton::clicked, this, [this, id = span.id] { m_model.change("cleancut.restore", {id}); });
            block->addWidget(restore, 0, Qt::AlignLeft);
            m_rows->addLayout(block);
        }
    }
}

} // namespace ostrel
