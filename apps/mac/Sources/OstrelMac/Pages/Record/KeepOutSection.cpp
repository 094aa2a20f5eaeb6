/*
 * Builds the rows that choose which windows and apps stay out of a recording, and wires them to
 * the source board and the preview. A switch or menu choice is written to the board first, then
 * refresh() reads the board back into the controls, so the rows show what the board holds. Hiding
 * the studio's own windows and choosing an app also reach the preview, through a zero timer after
 * the rows are updated. Both shared pointers must be set, because the constructor already reads
 * through them.
 */
#include "Pages/Record/KeepOutSection.hpp"

#include "Pages/PageText.hpp"
#include "App/RecordTabRules.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/PopoverPlace.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Kit/ValueControls.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Pages/InspectorSection.hpp"

#include <QAbstractButton>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr double rowHeight = 36;
constexpr const char* screenSharedWhole = "This desktop shares the screen whole and cannot leave windows out of it: "
                                          "Ostrel windows and hidden apps are not hidden from the take.";

// The borderless button that opens the menu, drawn by the row value it holds.
class MenuButton final : public QAbstractButton {
public:
    // The value arrives without a parent; setParent() makes the button its owner, and refresh()
    // later finds the button again through the value's parentWidget().
    MenuButton(RowValue* value, QWidget* parent)
        : QAbstractButton(parent)
    {
        auto* fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, 0);
        value->setParent(this);
        // The value covers the whole button, so it has to let the mouse through for the button
        // itself to get the click.
        value->setAttribute(Qt::WA_TransparentForMouseEvents);
        fill->addWidget(value);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override must exist; it is empty
    // because the child value does the drawing.
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

KeepOutSection::KeepOutSection(std::shared_ptr<SourceBoard> sources, std::shared_ptr<DisplayPreview> preview,
    QWidget* parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_preview(std::move(preview))
    , m_private(new SwitchRow("Private windows", false, rowHeight))
    , m_finder(new SwitchRow(saidText("Finder windows"), false, rowHeight))
    , m_self(new SwitchRow("Ostrel windows", false, rowHeight))
    , m_hidden(new RowValue("None", false, true))
{
    setObjectName("keepOutSection");
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* section = new InspectorSection("Keep out of the take", 4, this);
    frame->addWidget(section);
    m_private->toggle()->setAccessibleName("Hide private windows");
    m_finder->toggle()->setAccessibleName(saidText("Hide Finder windows"));
    m_self->toggle()->setAccessibleName("Hide Ostrel");
    auto* button = new MenuButton(m_hidden, this);
    button->setObjectName("hiddenAppsButton");
    button->setAccessibleName("Hidden apps");
    auto* hiddenRow = new InspectorRow("Hidden apps", rowHeight, button);
    // The casts give the braced list one element type; the row pointers differ in type and the
    // list would not compile without them.
    for (QWidget* row : {static_cast<QWidget*>(m_private), static_cast<QWidget*>(m_finder),
             static_cast<QWidget*>(m_self), static_cast<QWidget*>(hiddenRow)}) {
        row->setFixedHeight(static_cast<int>(rowHeight));
        section->add(row);
    }
    // Asked once, at construction. Where windows can be kept out, m_note stays null and note()
    // answers with an empty string.
    if (!m_preview->keepsWindowsOut()) {
        m_note = new NoteLine(QString::fromUtf8(screenSharedWhole), ZephylTheme::muted());
        m_note->setObjectName("keepOutNote");
        m_note->setWordWrap(true);
        section->add(m_note);
    }
    connect(m_private, &SwitchRow::setRequested, this, [this](bool on) {
        m_sources->setHidesPrivateWindows(on);
        refresh();
    });
    connect(m_finder, &SwitchRow::setRequested, this, [this](bool on) {
        m_sources->setHidesFinderWindows(on);
        refresh();
    });
    connect(m_self, &SwitchRow::setRequested, this, [this](bool on) {
        m_sources->setHidesSelf(on);
        refresh();
        // The context object `this` cancels the call if the section is destroyed first, and the
        // captured shared pointer keeps the preview alive until it runs.
        QTimer::singleShot(0, this, [preview = m_preview, on] { preview->setHidesSelf(on); });
    });
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        QMenu* menu = buildMenu(button);
        // popup() returns at once, so the menu must outlive this handler. Deleting it on close
        // keeps old menus from piling up as children of the button.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(PopoverPlace::under(*button, *menu));
    });
    refresh();
}

void KeepOutSection::refresh()
{
    m_private->setOn(m_sources->hidesPrivateWindows());
    m_finder->setOn(m_sources->hidesFinderWindows());
    m_self->setOn(m_sources->hidesSelf());
    m_hidden->setValue(QString::fromStdString(RecordTabRules::hiddenValue(m_sources->hiddenAppNames())));
    m_hidden->updateGeometry();
    // The button has a fixed size, so it must be resized by hand whenever the text changes, for
    // example from "None" to a longer value.
    if (QWidget* button = m_hidden->parentWidget())
        button->setFixedSize(m_hidden->sizeHint());
}

QMenu* KeepOutSection::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName("hiddenAppsMenu");
    if (m_sources->apps().empty())
        menu->addAction("No other apps are on screen.")->setEnabled(false);
    for (const std::string& app : m_sources->apps()) {
        QAction* item = menu->addAction(QString::fromStdString(app));
        item->setCheckable(true);
        item->setChecked(RecordTabRules::isHidden(m_sources->hiddenAppNames(), app));
        // The name is captured by value because the action can fire long after this loop's
        // reference has ended.
        connect(item, &QAction::triggered, this, [this, app] { toggleApp(app); });
    }
    return menu;
}

void KeepOutSection::toggleApp(const std::string& app)
{
    m_sources->setHiddenAppNames(RecordTabRules::toggled(m_sources->hiddenAppNames(), app));
    refresh();
    // choice() is read when the timer fires, so two toggles made before then both hand the preview
    // the final choice.
    QTimer::singleShot(0, this, [sources = m_sources, preview = m_preview] { preview->use(sources->choice()); });
}

QString KeepOutSection::hiddenValue() const
{
    return m_hidden->shownText();
}

QString KeepOutSection::note() const
{
    return m_note ? m_note->text() : QString();
}

} // namespace ostrel
