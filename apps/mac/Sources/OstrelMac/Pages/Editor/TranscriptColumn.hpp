// The editor page's transcript column: the "Transcript" header with "Add captions", the
// transcription card (running with its elapsed time, or the last result with Dismiss), and the
// caption lines of the take or of each take of the edit, each line a button that opens it for
// editing and moves the playhead to it; the caption note last. While no take has words, "Add
// captions" asks first whether to transcribe.
//
// A thin view of the EditorPageModel; the lines are rebuilt only when what they show changed, so
// a line being edited keeps its text across the page's periodic reloads. Main thread.
#pragma once

#include <QWidget>

#include <cstddef>
#include <string>

class QMessageBox;
class QTimer;
class QVBoxLayout;

namespace ostrel {

class EditorPageModel;
class KitButton;
class NoteLine;
class PaperCard;
class WrappedNote;

class TranscriptColumn final : public QWidget {
    Q_OBJECT
public:
    explicit TranscriptColumn(EditorPageModel& model, QWidget* parent = nullptr);

    void refresh();
    [[nodiscard]] QMessageBox* transcribeQuestion() const { return m_ask; }

signals:
    // "Open Settings" on the card when the speech model is missing.
    void openSettings();

private:
    void refreshCard();
    void refreshLines();
    // What the lines show, to rebuild them only when it changed; one take's group of lines; one
    // line (its time, and its text or the open caption's field).
    [[nodiscard]] std::string linesKey(bool several) const;
    QWidget* takeGroup(std::size_t i, bool several, QWidget* list);
    QVBoxLayout* lineRow(std::size_t i, std::size_t j, QWidget* group);
    void addCaptionEditor(QVBoxLayout& row, QWidget* group);

    EditorPageModel& m_model;
    KitButton* m_addCaptions = nullptr;
    QVBoxLayout* m_cardSlot = nullptr;
    PaperCard* m_running = nullptr;
    WrappedNote* m_elapsed = nullptr;
    // The result card is made again for each new note: its edge tells a problem from a success.
    PaperCard* m_result = nullptr;
    std::string m_resultKey;
    QTimer* m_clock;
    QVBoxLayout* m_lines = nullptr;
    NoteLine* m_note = nullptr;
    std::string m_linesKey;
    QMessageBox* m_ask = nullptr;
};

} // namespace ostrel
