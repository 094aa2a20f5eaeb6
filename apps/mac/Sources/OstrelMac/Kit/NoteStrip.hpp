// The strip under a page's bar where the page says what happened, so that a long take name and
// the bar's buttons never leave a sentence too little room: notes at its leading edge, and at its
// trailing edge under the button that started what they tell of, each with the whole width it
// needs and as many lines. The strip shows only while one of its notes does. Main thread; nothing
// throws.
#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace ostrel {

class WrappedNote;

class NoteStrip final : public QWidget {
    Q_OBJECT
public:
    explicit NoteStrip(QWidget* parent = nullptr);

    void addLeading(WrappedNote* note);
    void addTrailing(WrappedNote* note);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(WrappedNote* note);
    void showWhenSaying();

    QHBoxLayout* m_leading;
    QHBoxLayout* m_trailing;
    QList<WrappedNote*> m_notes;
};

} // namespace ostrel
