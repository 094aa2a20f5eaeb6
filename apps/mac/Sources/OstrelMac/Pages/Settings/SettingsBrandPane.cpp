/*
 * Edits one brand kit through a working copy, m_kit, held apart from m_kits, the list as last
 * read. Typing changes m_kit alone; saving sends it to the library and shows the list that comes
 * back. A background read and a save both end in showKits, which settles which kit is being worked
 * on, and redraw then fills the picker, the fields and the swatches from these two members. The
 * form itself is built from two tables of member pointers, so one loop serves all the text fields.
 */
#include "Pages/Settings/SettingsBrandPane.hpp"

#include "App/SettingsDesk.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Library/BrandKitStore.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Pages/PageText.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

// The 20 pt colour chip beside a colour field.
class Swatch final : public QWidget {
public:
    explicit Swatch(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(20, 20);
    }

    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_color);
        painter.setPen(QPen(ZephylTheme::line(), 1));
        // The half-point inset keeps the 1 pt outline inside the widget: the 20 by 20 rectangle
        // becomes 0.5 to 19.5, and the stroke covers 0 to 20.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }

private:
    QColor m_color;
};

// One form row: the member pointer says which string of the kit it edits, and id ends the object
// names of its field and swatch. A new text property needs only a new entry in a table below.
struct Field {
    const char* title;
    std::string BrandKit::*member;
    const char* id;
    bool swatch;
    bool last;
};

constexpr Field lookFields[] {
    {"Name", &BrandKit::name, "name", false, false},
    {"Primary", &BrandKit::primary, "primary", true, false},
    {"Accent", &BrandKit::accent, "accent", true, false},
    {"Background", &BrandKit::background, "background", true, false},
    {"Text", &BrandKit::text, "text", true, false},
    {"Type", &BrandKit::typeface, "typeface", false, false},
    {"Logo file", &BrandKit::logoPath, "logo", false, true},
};
constexpr Field cardFields[] {
    {"Lower third", &BrandKit::lowerThird, "lowerThird", false, false},
    {"Opener", &BrandKit::openerTitle, "opener", false, false},
    {"End card", &BrandKit::endHeadline, "endHeadline", false, false},
    {"End call to action", &BrandKit::endCTA, "endCTA", false, true},
};

} // namespace

// Text that does not parse gives the raised fill, so a half-typed colour still has something to
// paint. fromRgb ignores the alpha bits, which makes a parsed colour opaque.
QColor SettingsBrandPane::swatch(const QString& text)
{
    const std::optional<std::uint32_t> rgb = SettingsDesk::swatchRGB(text.toStdString());
    return rgb ? QColor::fromRgb(static_cast<QRgb>(*rgb)) : ZephylTheme::raised();
}

SettingsBrandPane::SettingsBrandPane(SettingsPaneContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::largeWide);
    m_empty = SettingsPaneKit::text("No brand kits", 14, ZephylTheme::muted(), this);
    m_empty->setObjectName("settingsBrand-empty");
    column->addWidget(m_empty);

    m_editor = new QWidget(this);
    auto* editor = new QVBoxLayout(m_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(Space::page);
    auto* pick = new QHBoxLayout;
    pick->setSpacing(Space::mediumWide);
    pick->addWidget(new Kicker("Kit", ZephylTheme::muted(), m_editor), 0, Qt::AlignVCenter);
    m_picker = new QComboBox(m_editor);
    m_picker->setObjectName("settingsBrand-picker");
    m_picker->setAccessibleName("Brand kit to edit");
    m_picker->setFixedWidth(240);
    pick->addWidget(m_picker, 0, Qt::AlignVCenter);
    pick->addStretch(1);
    editor->addLayout(pick);
    // activated comes from the user's choice and not from setCurrentIndex, so redraw can select an
    // item without coming back through setKitID.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            setKitID(m_picker->itemData(index).toString().toStdString());
    });

    // The fields parameter is generic because the two tables are arrays of different lengths,
    // seven and four entries, and the range loop needs the real array type.
    auto addGroup = [this, editor](const QString& title, const auto& fields) {
        auto* group = new SettingsGroup(title, m_editor);
        for (const Field& field : fields) {
            auto* trailing = new QWidget;
            auto* row = new QHBoxLayout(trailing);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(Space::regular);
            Swatch* chip = nullptr;
            if (field.swatch) {
                chip = new Swatch(trailing);
                chip->setObjectName(QString("settingsBrand-swatch-").append(field.id));
                row->addWidget(chip, 0, Qt::AlignVCenter);
            }
            KitField* edit = SettingsPaneKit::field(field.title, field.swatch, 280, trailing);
            edit->setObjectName(QString("settingsBrand-").append(field.id));
            edit->setAccessibleName(field.title);
            row->addWidget(edit, 0, Qt::AlignVCenter);
            std::string BrandKit::*member = field.member;
            // textEdited fires for typing but not for setText, so redraw filling the fields does
            // not write back into the kit. The lambda keeps the member pointer rather than a
            // pointer to the string, since m_kit is replaced on reloads and picks.
            connect(edit, &QLineEdit::textEdited, this, [this, member, chip](const QString& text) {
                if (!m_kit)
                    return;
                (*m_kit).*member = text.toStdString();
                if (chip)
                    chip->setColor(swatch(text));
            });
            m_rows.push_back(Row {member, edit, chip});
            group->addRow(new SettingsRow(field.title, {}, 52, !field.last, trailing, group));
        }
        editor->addWidget(group);
    };
    addGroup("Look", lookFields);
    addGroup("Opener and end card", cardFields);
    column->addWidget(m_editor);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::regular);
    m_save = new KitButton("Save brand kit", FillButtonStyle::signal(), this);
    m_save->setObjectName("settingsBrand-save");
    auto* copy = new KitButton("New kit", OutlineButtonStyle {32, 8, 13, ZephylTheme::Weight::medium, 12}, this);
    copy->setObjectName("settingsBrand-new");
    buttons->addWidget(m_save);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(m_save, &KitButton::clicked, this, &SettingsBrandPane::saveBrand);
    connect(copy, &KitButton::clicked, this, &SettingsBrandPane::newKit);

    m_note = new NoteLine({}, ZephylTheme::muted(), this);
    m_note->setObjectName("settingsBrand-note");
    column->addWidget(m_note);
    column->addWidget(SettingsPaneKit::text("A project chooses one of these kits. New projects start from Ostrel.", 12,
        ZephylTheme::faint(), this));
    // No read has landed yet, so this first pass hides both the editor and the empty text and
    // disables saving.
    redraw();
}

void SettingsBrandPane::reloadBrand()
{
    m_read.start([this](LibraryView view) { showKits(std::move(view.kits)); });
}

void SettingsBrandPane::showKits(std::vector<BrandKit> kits)
{
    m_kits = std::move(kits);
    m_kitsRead = true;
    std::optional<BrandKit> next;
    // The kit is matched by id and replaced with the stored version, which keeps the selection but
    // drops unsaved edits.
    if (m_kit) {
        const auto same = std::find_if(m_kits.begin(), m_kits.end(), [this](const BrandKit& kit) { return kit.id == m_kit->id; });
        if (same != m_kits.end())
            next = *same;
    }
    // With no match the first kit is taken: if "b" was being edited and the list now holds "a" and
    // "c", "a" is shown. An empty list leaves no working copy.
    if (!next && !m_kits.empty())
        next = m_kits.front();
    m_kit = std::move(next);
    redraw();
}

void SettingsBrandPane::setKitID(const std::string& id)
{
    const auto found = std::find_if(m_kits.begin(), m_kits.end(), [&id](const BrandKit& kit) { return kit.id == id; });
    if (found == m_kits.end())
        return;
    // A copy, so typing never alters m_kits, and picking the same kit again brings back its values
    // as last read.
    m_kit = *found;
    redraw();
}

void SettingsBrandPane::saveBrand()
{
    if (!m_kit)
        return;
    std::vector<BrandKit> stored;
    try {
        stored = LibraryDesk::saveBrand(SettingsPaneContext::paths(), *m_kit, m_context.fileManager).kits;
    } catch (const std::exception& error) {
        // Returning here leaves m_kit and the fields untouched, so the user can try again without
        // retyping.
        setNote(SettingsPaneKit::sentence(error));
        return;
    }
    setNote("Saved the brand kit.");
    // The edit's view holds the kits as written: a read begun before it is older.
    m_read.supersede();
    // The working copy's id is looked up in the returned list, so the saved kit stays selected and
    // now shows what was stored.
    showKits(std::move(stored));
}

void SettingsBrandPane::newKit()
{
    // With no working copy, as in an empty catalog, the built-in kit is the source, so this button
    // also works when there is nothing to copy.
    const BrandKit source = m_kit ? *m_kit : BrandKit::ostrel;
    BrandKit copy;
    try {
        copy = LibraryDesk::saveCopiedBrand(SettingsPaneContext::paths(), source, m_context.fileManager);
    } catch (const std::exception& error) {
        setNote(SettingsPaneKit::sentence(error));
        return;
    }
    // Set before the reload because showKits looks for m_kit's id: the read then lands on the new
    // kit, not on the source or the first one.
    m_kit = copy;
    setNote("Saved a new brand kit. Choose it on the Project tab.");
    reloadBrand();
}

void SettingsBrandPane::redraw()
{
    m_empty->setVisible(m_kitsRead && m_kits.empty());
    // Both conditions matter: newKit can set m_kit while m_kits is still empty, and the editor
    // waits for the read.
    m_editor->setVisible(!m_kits.empty() && m_kit.has_value());
    m_save->setEnabled(m_kit.has_value());
    {
        // Clearing and refilling move the current index; blocking keeps the picker from announcing
        // those passing values.
        const QSignalBlocker quiet(m_picker);
        m_picker->clear();
        // A kit without a name is listed by its id. The id is also the item's data, which the
        // picker's handler passes to setKitID.
        for (const BrandKit& kit : m_kits)
            m_picker->addItem(pageText(kit.name.empty() ? kit.id : kit.name), pageText(kit.id));
        // Two kits may share an id: the first of them is the one acted on.
        m_picker->setCurrentIndex(m_kit ? m_picker->findData(pageText(m_kit->id)) : -1);
    }
    for (const Row& row : m_rows) {
        const QString value = m_kit ? pageText((*m_kit).*row.field) : QString();
        row.edit->setText(value);
        // The cast holds because the constructor puts either a Swatch or null in this member. The
        // header declares it as QWidget since Swatch is local to this file.
        if (row.swatch)
            static_cast<Swatch*>(row.swatch)->setColor(swatch(value));
    }
}

void SettingsBrandPane::setNote(const QString& text)
{
    m_noteText = text;
    m_note->setNote(text);
}

} // namespace ostrel
