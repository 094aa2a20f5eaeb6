/*
 * Shows the state of the prompter in the inspector: the opening of the script, its speed, text
 * size and mirroring, the open and pause buttons, and a group for a left script. The buttons only
 * call the PrompterController; its changed signal then runs refresh, which rewrites every value
 * from the controller. The wording and the button states come from RecordTabRules, so this class
 * holds layout and no rules for them. The controller is held weakly, and once it is gone the
 * buttons do nothing and the last values stay.
 */
#include "Pages/Record/PrompterTab.hpp"

#include "App/RecordTabRules.hpp"
#include "Controllers/PrompterController.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/LimitedText.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Pages/InspectorSection.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// The preview shows the script's opening as the lines it wraps into, never more than these.
constexpr int scriptLines = 14;
// Extra pixels between the preview's lines, handed to LimitedText along with the line limit.
constexpr double scriptLineSpacing = 5;
// The sentence that names a left file wraps anywhere, a long path included.
constexpr int leftoverLines = 8;

// One style for Pause and both leftover buttons, so they stay alike; the open button has a filled
// style of its own.
OutlineButtonStyle prompterTabButtonStyle()
{
    return OutlineButtonStyle {32, 8, 13, ZephylTheme::Weight::medium, 12};
}

} // namespace

PrompterTab::PrompterTab(PrompterController& prompter, QWidget* parent)
    : QWidget(parent)
    , m_prompter(&prompter)
    , m_script(new LimitedText(ZephylTheme::font(14), scriptLineSpacing, scriptLines))
    , m_speed(new RowValue({}, true, false))
    , m_size(new RowValue({}, true, false))
    , m_mirror(new RowValue({}, false, false))
    , m_open(new KitButton("Open prompter", FillButtonStyle::light()))
    , m_pause(new KitButton("Pause", prompterTabButtonStyle()))
    , m_note(new NoteLine({}, ZephylTheme::amber()))
    , m_leftover(new QWidget)
    , m_leftoverNote(new LimitedText(ZephylTheme::font(12), 2, leftoverLines))
    , m_saveLeftover(new KitButton("Save to project", prompterTabButtonStyle()))
    , m_dismissLeftover(new KitButton("Dismiss", prompterTabButtonStyle()))
{
    setObjectName("prompterTab");
    m_open->setObjectName("openPrompter");
    m_pause->setObjectName("pausePrompter");
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* section = new InspectorSection("Prompter", 12, this);
    frame->addWidget(section);

    auto* card = new PaperCard(ZephylTheme::bg(), 10, ZephylTheme::line(), section);
    card->content()->setContentsMargins(Space::large, Space::large, Space::large, Space::large);
    m_script->setObjectName("prompterScript");
    card->content()->addWidget(m_script);
    section->add(card);
    section->add(new InspectorRow("Speed", 36, m_speed));
    section->add(new InspectorRow("Text size", 36, m_size));
    section->add(new InspectorRow("Mirrored", 36, m_mirror));
    auto* buttons = new QWidget(section);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::regular);
    row->addWidget(m_open);
    row->addWidget(m_pause);
    row->addStretch(1);
    section->add(buttons);
    m_note->setObjectName("prompterTabNote");
    section->add(m_note);

    // The note and its two buttons sit in one container, so refresh shows or hides them together.
    m_leftover->setObjectName("prompterLeftover");
    m_leftoverNote->setColor(ZephylTheme::amber());
    m_saveLeftover->setObjectName("saveLeftoverScript");
    m_dismissLeftover->setObjectName("dismissLeftoverScript");
    auto* leftover = new QVBoxLayout(m_leftover);
    leftover->setContentsMargins(0, 0, 0, 0);
    leftover->setSpacing(Space::regular);
    leftover->addWidget(m_leftoverNote);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(Space::regular);
    choices->addWidget(m_saveLeftover);
    choices->addWidget(m_dismissLeftover);
    choices->addStretch(1);
    leftover->addLayout(choices);
    section->add(m_leftover);
    connect(m_saveLeftover, &QAbstractButton::clicked, this, [this] {
        // The returned result is dropped on purpose, hence the cast; this handler shows nothing
        // itself and leaves that to refresh.
        if (m_prompter)
            (void)m_prompter->saveLeftover();
    });
    connect(m_dismissLeftover, &QAbstractButton::clicked, this, [this] {
        if (m_prompter)
            m_prompter->dismissLeftover();
    });
    connect(m_open, &QAbstractButton::clicked, this, [this] {
        if (m_prompter)
            m_prompter->open();
    });
    connect(m_pause, &QAbstractButton::clicked, this, [this] {
        if (m_prompter)
            m_prompter->pause();
    });
    // Connected after all widgets exist, and followed by one direct refresh, because the signal
    // reports only later changes.
    connect(&prompter, &PrompterController::changed, this, &PrompterTab::refresh);
    refresh();
}

// Leaves the old values standing when the controller is gone. Otherwise it sets everything on each
// call, without comparing, so it needs no record of what was shown before.
void PrompterTab::refresh()
{
    if (!m_prompter)
        return;
    const PrompterScript& script = m_prompter->script();
    // The text the prompter shows, typed but not yet saved included.
    PrompterScript shown = script;
    // Replaces the text in a copy, so the controller's own script is not touched. Only the preview
    // uses this copy; speed, size, mirroring and the paused state are read from the script itself.
    shown.text = m_prompter->text();
    const bool empty = shown.text.empty();
    // An empty script shows a hint in the muted colour instead of a blank card; the colour is set
    // each time, so it returns to normal once there is text.
    m_script->setText(QString::fromStdString(empty ? std::string(RecordTabRules::emptyScriptHint)
                                                   : RecordTabRules::scriptPreview(shown)));
    m_script->setColor(empty ? ZephylTheme::muted() : ZephylTheme::text());
    m_speed->setValue(QString::fromStdString(RecordTabRules::speedText(script)));
    m_size->setValue(QString::fromStdString(RecordTabRules::textSizeText(script)));
    m_mirror->setValue(QString::fromStdString(RecordTabRules::mirroredText(script)));
    // Both buttons depend on two facts, whether the prompter is open and whether its script is
    // paused, so titles and enabled states are worked out together and cannot disagree.
    const RecordTabRules::PrompterButtons buttons = RecordTabRules::prompterButtons(m_prompter->isOpen(), script.paused);
    m_open->setText(QString::fromStdString(buttons.openTitle));
    m_open->setEnabled(buttons.openEnabled);
    m_pause->setText(QString::fromStdString(buttons.pauseTitle));
    m_pause->setEnabled(buttons.pauseEnabled);
    m_note->setNote(QString::fromStdString(m_prompter->note()));
    const std::string leftover = m_prompter->leftoverNote();
    m_leftoverNote->setText(QString::fromStdString(leftover));
    // The note's text is also the switch for the group: an empty one means no left script, and the
    // buttons go with it.
    m_leftover->setVisible(!leftover.empty());
    // While the prompter is open its own script is the one its close saves.
    m_saveLeftover->setEnabled(!m_prompter->isOpen());
}

// Reads the preview back, so for an empty script this is the hint and not an empty string.
QString PrompterTab::scriptText() const
{
    return m_script->text();
}

} // namespace ostrel
