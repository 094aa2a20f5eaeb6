// The settings page's "Brand kits" pane: the catalog's kits in a picker, the working copy of the
// chosen kit edited field by field (colours with a swatch), "Save brand kit" and "New kit" (a
// copy of the working copy, edits included, under a fresh name and id). Every read and write goes
// through the library store; the working copy is the only place edits live, and a reload or
// another pick drops them. The kits are read off the main thread (SettingsOffersRead); until the
// first read lands the pane shows neither a kit nor "No brand kits". Main thread; nothing throws.
#pragma once

#include "Library/BrandKit.hpp"
#include "Pages/Settings/SettingsOffersRead.hpp"
#include "Pages/Settings/SettingsPaneKit.hpp"

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace ostrel {

class KitButton;
class KitField;
class NoteLine;

class SettingsBrandPane final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsBrandPane(SettingsPaneContext& context, QWidget* parent = nullptr);

    // Reads the kits as stored; once they land the working copy becomes the stored kit of its id,
    // else the first kit.
    void reloadBrand();
    void saveBrand();
    void newKit();
    // Picks the first kit of this id; an unknown id changes nothing.
    void setKitID(const std::string& id);

    [[nodiscard]] const std::vector<BrandKit>& kits() const { return m_kits; }
    [[nodiscard]] const std::optional<BrandKit>& kit() const { return m_kit; }
    [[nodiscard]] QString note() const { return m_noteText; }

    // The swatch of a colour text: the colour it reads as, else the theme's raised fill.
    [[nodiscard]] static QColor swatch(const QString& text);

private:
    struct Row {
        std::string BrandKit::*field;
        KitField* edit;
        QWidget* swatch;
    };

    void showKits(std::vector<BrandKit> kits);
    void redraw();
    void setNote(const QString& text);

    SettingsPaneContext& m_context;
    SettingsOffersRead m_read {m_context};
    bool m_kitsRead = false;
    std::vector<BrandKit> m_kits;
    std::optional<BrandKit> m_kit;
    QString m_noteText;
    std::vector<Row> m_rows;
    QLabel* m_empty;
    QWidget* m_editor;
    QComboBox* m_picker;
    KitButton* m_save;
    NoteLine* m_note;
};

} // namespace ostrel
