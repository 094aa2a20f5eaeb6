// The review's transcript column: "Transcript" with the Transcribe button over the take's timed
// cues (or the line that says why there are none) and the closing note. A click on a cue puts the
// player on the cue's start. It shows the review model and sends its intents. Main thread.
#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class KitButton;
class QuickReviewModel;
class QuickReviewRow;

class QuickReviewTranscript final : public QWidget {
    Q_OBJECT
public:
    explicit QuickReviewTranscript(QuickReviewModel& model, QWidget* parent = nullptr);

    // "%d:%02d" of whole minutes (not wrapped at the hour) and seconds.
    [[nodiscard]] static QString cueTime(std::uint64_t startMs);
    [[nodiscard]] KitButton* transcribeButton() const { return m_transcribe; }
    [[nodiscard]] QuickReviewRow* cueRow(int index) const;
    [[nodiscard]] int cueCount() const;
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] KitButton* settingsButton() const { return m_settings; }

signals:
    // "Open Settings" under a Transcribe that found no model.
    void openSettings();

private:
    void present();

    QuickReviewModel& m_model;
    KitButton* m_transcribe;
    QLabel* m_status;
    KitButton* m_settings;
    QWidget* m_cues;
    QVBoxLayout* m_cueRows;
};

} // namespace ostrel
