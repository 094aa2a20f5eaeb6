// The row of ten tools under the editor's preview: split at the playhead, the clean-cut card, a
// click zoom at the playhead, captions, another take, and text, card, image, audio and overlay
// clips placed on a new top layer. No tool is ever disabled; the page's message says what came of
// a press. "Add zoom" shows its key ("Z") but binds none: the page's shortcuts own the keys.
//
// Image and Audio ask for a file first (one file, no folders, images or sounds); the chooser can
// be replaced, which the tests do. Main thread.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QMenu;

namespace ostrel {

class EditorPageModel;

class EditorToolRow final : public QWidget {
    Q_OBJECT
public:
    // The chosen file's path for "image" or "audio", or none when the chooser was cancelled.
    using ChooseFile = std::function<std::optional<QString>(const QString& kind, QWidget* parent)>;

    explicit EditorToolRow(EditorPageModel& model, QWidget* parent = nullptr);

    void setChooseFile(ChooseFile choose) { m_choose = std::move(choose); }
    // Asks for a file of `kind` and places it; nothing when the chooser was cancelled.
    void pickClip(const QString& kind);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tools that fit show in the row; the others are the items of "More".
    void fit();

    EditorPageModel& m_model;
    ChooseFile m_choose;
    std::vector<QAbstractButton*> m_tools;
    QAbstractButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
};

} // namespace ostrel
