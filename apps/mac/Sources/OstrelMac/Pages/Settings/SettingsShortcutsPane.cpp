/*
 * Edits one chord per action: the fields show this desktop's words for the keys, while m_saved and
 * the store keep the stored form. Submitting a field or leaving it leads to commit(), which stores
 * a changed chord, or puts the saved one back if the field is blank or the store refuses. After a
 * save or reset, showStored() drops older reads and refills the fields from the store's answer. A
 * timer looks again at the hot-key limit and at the keys the desktop bound, and both labels stay
 * hidden while there is nothing to say.
 */
#include "Pages/Settings/SettingsShortcutsPane.hpp"

#include "App/GlobalShortcuts.hpp"
#include "Kit/KitButton.hpp"
#include "App/PlatformWords.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryShortcut.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/ShortcutEdit.hpp"
#include "Pages/ActiveWindowTimer.hpp"
#include "Pages/PageText.hpp"
#include "Controllers/CatalogController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Support/Text.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// "bubble_hide" reads "Bubble hide".
QString rowTitle(const std::string& action)
{
    QString title = pageText(action).replace('_', ' ');
    if (!title.isEmpty())
        title[0] = title[0].toUpper();
    return title;
}

// The store's refusal as this pane shows it: a fixed chord in this desktop's words ("Command Shift L
// keeps Go live" reads "Ctrl+Shift+L keeps Go live"), another action by its row's title.
QString refusal(const std::exception& error)
{
    const std::string message = error.what();
    if (dynamic_cast<const LibraryError*>(&error)) {
        for (const ReservedShortcut& fixed : LibraryRules::reserved()) {
            // Where the chord ends and the job begins: in "Command Shift L keeps Go live" the
            // match is at 15, so substr(15) is " keeps Go live", with the space that parts it from
            // the translated chord.
            const std::size_t job = fixed.message.find(" keeps ");
            if (message == fixed.message && job != std::string_view::npos)
                return pageText(PlatformWords::keys(fixed.keys)).append(pageText(fixed.message.substr(job)));
        }
        constexpr std::string_view used = "that shortcut is already used by ";
        // An action name follows the prefix, so "... used by bubble_hide" becomes "... used by
        // Bubble hide".
        if (message.starts_with(used))
            return pageText(used).append(rowTitle(message.substr(used.size())));
    }
    return SettingsPaneKit::sentence(error);
}

} // namespace

SettingsShortcutsPane::SettingsShortcutsPane(SettingsPaneContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::largeWide);
    auto* group = new SettingsGroup("Shortcuts", this);
    const auto& defaults = LibraryDesk::defaultShortcuts;
    for (std::size_t index = 0; index < defaults.size(); ++index) {
        const std::string action = defaults[index].first;
        KitField* field = SettingsPaneKit::field(pageText(action), /*mono=*/true, 260, nullptr);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setObjectName(QString("settingsShortcut-").append(pageText(action)));
        field->setAccessibleName(pageText(action).append(" shortcut"));
        field->installEventFilter(this);
        // Submitting a field and then leaving it both lead to commit(); after a successful save
        // the second call finds the saved chord in the field and stores nothing.
        connect(field, &KitField::submitted, this, [this, action] { commit(action); });
        m_fields.emplace(action, field);
        // Every row but the last has a divider: with five actions, index 4 gives 5 < 5, which is
        // false.
        group->addRow(new SettingsRow(rowTitle(action), {}, 52, index + 1 < defaults.size(), field, group));
    }
    column->addWidget(group);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(Space::mediumWide);
    auto* reset = new KitButton("Reset to defaults", OutlineButtonStyle {28, 7, 12, ZephylTheme::Weight::medium, 12}, this);
    reset->setObjectName("settingsShortcuts-reset");
    reset->setAccessibleName("Reset to defaults");
    connect(reset, &KitButton::clicked, this, &SettingsShortcutsPane::resetShortcuts);
    footer->addWidget(reset, 0, Qt::AlignVCenter);
    footer->addWidget(SettingsPaneKit::text("Z, brackets, and arrows stay on their jobs. A chord already used by another "
                                            "action is refused. Leaving the field saves a chord.",
                          12, ZephylTheme::faint(), this),
        1, Qt::AlignVCenter);
    column->addLayout(footer);
    m_limit = SettingsPaneKit::text({}, 12, ZephylTheme::muted(), this);
    m_limit->setObjectName("settingsShortcuts-limit");
    m_limit->setWordWrap(true);
    column->addWidget(m_limit);
    showHotKeyLimit();
    m_desktopKeys = SettingsPaneKit::text({}, 12, ZephylTheme::muted(), this);
    m_desktopKeys->setObjectName("settingsShortcuts-desktopKeys");
    m_desktopKeys->setWordWrap(true);
    // Hidden by hand because showDesktopKeys() returns early while the desktop reports no keys:
    // the empty map equals the initial m_shownTriggers.
    m_desktopKeys->hide();
    column->addWidget(m_desktopKeys);
    showDesktopKeys();
    // The desktop answers in its own time and may change the keys at any time (in its own
    // settings); its answer arrives on the hot-key layer's thread and is looked at here while the
    // pane shows.
    new ActiveWindowTimer(*this, 500, [this] {
        showHotKeyLimit();
        showDesktopKeys();
    });
    m_note = new NoteLine({}, ZephylTheme::muted(), this);
    m_note->setObjectName("settingsShortcuts-note");
    column->addWidget(m_note);
}

bool SettingsShortcutsPane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (const auto& [action, field] : m_fields) {
            if (field != watched)
                continue;
            // Queued so that the commit, which may rewrite the fields, runs after the field has
            // finished losing focus. The action name is copied, and the QPointer checks that the
            // pane still exists by then.
            QMetaObject::invokeMethod(this, [self = QPointer(this), name = action] {
                if (self)
                    self->commit(name);
            }, Qt::QueuedConnection);
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString SettingsShortcutsPane::draft(const std::string& action) const
{
    const auto found = m_fields.find(action);
    return found == m_fields.end() ? QString() : found->second->text();
}

QString SettingsShortcutsPane::hotKeyLimit() const
{
    // isHidden() tells whether the label itself was hidden, so the text is reported even while the
    // pane or page is not on screen.
    return m_limit->isHidden() ? QString() : m_limit->text();
}

void SettingsShortcutsPane::showHotKeyLimit()
{
    const GlobalShortcuts* hotKeys = m_context.studio.catalog.hotKeys();
    const std::optional<std::string> limit = hotKeys ? hotKeys->limit() : std::nullopt;
    const QString text = limit ? pageText(*limit) : QString();
    // The timer calls this twice a second while the pane shows, so the text is set only when it
    // differs.
    if (m_limit->text() != text)
        m_limit->setText(text);
    m_limit->setVisible(limit.has_value());
}

QString SettingsShortcutsPane::desktopKeys() const
{
    return m_desktopKeys->isHidden() ? QString() : m_desktopKeys->text();
}

void SettingsShortcutsPane::showDesktopKeys()
{
    const GlobalShortcuts* hotKeys = m_context.studio.catalog.hotKeys();
    std::map<std::string, std::string> triggers = hotKeys ? hotKeys->desktopTriggers() : std::map<std::string, std::string> {};
    // Compared with the last map shown, so that repeated calls rebuild the text only on a change.
    if (triggers == m_shownTriggers)
        return;
    m_shownTriggers = std::move(triggers);
    QString text = QStringLiteral("The desktop bound these keys, which work in any application:");
    for (const auto& [action, trigger] : m_shownTriggers)
        text.append('\n').append(rowTitle(action)).append(": ").append(QString::fromStdString(trigger));
    m_desktopKeys->setText(text);
    // When the keys go away the text is left with its heading alone, so the label is hidden.
    m_desktopKeys->setVisible(!m_shownTriggers.empty());
}

void SettingsShortcutsPane::reloadDrafts()
{
    showHotKeyLimit();
    showDesktopKeys();
    // The fields keep their text until the read lands, then are all refilled.
    m_read.start([this](const LibraryView& view) { showDrafts(view.shortcuts); });
}

// The chords a save or reset returned: a read begun before it is older.
void SettingsShortcutsPane::showStored(const LibraryView& stored)
{
    m_read.supersede();
    showHotKeyLimit();
    showDesktopKeys();
    showDrafts(stored.shortcuts);
}

void SettingsShortcutsPane::showDrafts(const std::vector<LibraryShortcut>& saved)
{
    m_saved.clear();
    for (const LibraryShortcut& shortcut : saved)
        m_saved[shortcut.action] = shortcut.keys;
    std::map<std::string, std::string> drafts = m_saved;
    // emplace() adds a default only where the store has no entry, so a saved chord wins. The
    // defaults stay out of m_saved, which holds just what the store returned.
    for (const auto& [action, keys] : LibraryDesk::defaultShortcuts)
        drafts.emplace(action, keys);
    for (const auto& [action, field] : m_fields) {
        const auto found = drafts.find(action);
        field->setText(found == drafts.end() ? QString() : pageText(PlatformWords::keys(found->second)));
    }
}

std::string SettingsShortcutsPane::savedKeys(const std::string& action) const
{
    // An empty saved chord counts as none and falls through to the default; an action in neither
    // list gives an empty string.
    if (const auto found = m_saved.find(action); found != m_saved.end() && !found->second.empty())
        return found->second;
    for (const auto& [name, keys] : LibraryDesk::defaultShortcuts) {
        if (name == action)
            return keys;
    }
    return {};
}

void SettingsShortcutsPane::commit(const std::string& action)
{
    const auto found = m_fields.find(action);
    if (found == m_fields.end())
        return;
    // The field shows the chord in this desktop's words; the store keeps its own.
    const std::string shown = trimmed(found->second->text().toStdString());
    const std::string saved = savedKeys(action);
    // A blank field does not remove the shortcut: the saved chord is put back, and the note is
    // left as it was.
    if (shown.empty()) {
        found->second->setText(pageText(PlatformWords::keys(saved)));
        return;
    }
    // Either spelling counts as unchanged, this desktop's or the store's, so leaving an untouched
    // field writes nothing.
    if (shown == PlatformWords::keys(saved) || shown == saved)
        return;
    const std::string keys = PlatformWords::storedKeys(shown);
    LibraryView stored;
    try {
        stored = LibraryDesk::setShortcut(SettingsPaneContext::paths(), action, keys, m_context.fileManager);
    } catch (const std::exception& error) {
        // Nothing was saved: the field shows the chord that still holds, not the refused one.
        found->second->setText(pageText(PlatformWords::keys(saved)));
        setNote(refusal(error));
        return;
    }
    // Reached only once the store has the new chord, so the catalog is read again with it rather
    // than with the old one.
    m_context.studio.catalog.reloadCatalog();
    m_context.studio.changes.noteSettingsChanged();
    setNote({});
    showStored(stored);
}

void SettingsShortcutsPane::resetShortcuts()
{
    // Losing focus queues a commit for the field being edited. It runs after this method returns,
    // when a successful reset has refilled the fields, so it normally finds nothing to store and
    // the abandoned draft is not saved over the defaults.
    if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    LibraryView stored;
    try {
        stored = LibraryDesk::resetShortcuts(SettingsPaneContext::paths(), m_context.fileManager);
    } catch (const std::exception& error) {
        setNote(SettingsPaneKit::sentence(error));
        return;
    }
    m_context.studio.catalog.reloadCatalog();
    m_context.studio.changes.noteSettingsChanged();
    showStored(stored);
    setNote("Shortcuts reset.", /*done=*/true);
}

// The text is kept in m_noteText as well as in the line; `done` decides only the colour.
void SettingsShortcutsPane::setNote(const QString& text, bool done)
{
    m_noteText = text;
    m_note->setNote(text);
    setLabelColor(*m_note, ZephylTheme::noteColor(done));
}

} // namespace ostrel
