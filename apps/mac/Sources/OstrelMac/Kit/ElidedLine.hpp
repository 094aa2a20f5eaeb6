// One line of plain text that asks for its whole width and, given less, shows the text shortened
// with an ellipsis to the width it has, again at every resize; the whole text stays its tooltip.
// It may be made as narrow as its layout needs, or as the start of its text it is told to keep.
// For a title or a link; a sentence that says what happened is a WrappedNote. Main thread; nothing
// throws.
#pragma once

#include <QLabel>
#include <QString>

class QColor;
class QFont;

namespace ostrel {

class ElidedLine final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLine(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const { return m_full; }
    // However narrow its layout would make it, the line keeps the first `characters` of its text
    // whole before the ellipsis (all of a shorter text); 0, the default, keeps nothing.
    void keepStart(qsizetype characters);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A new font shortens the text afresh, also where the width stays.
    void changeEvent(QEvent* event) override;

private:
    void elide();

    Qt::TextElideMode m_mode;
    QString m_full;
    qsizetype m_kept = 0;
};

// A name on one line in `font` and `color` that gives way to the width it is given, shortened at
// its end with an ellipsis.
[[nodiscard]] ElidedLine* nameLine(const QFont& font, const QColor& color, QWidget* parent = nullptr);
// Shows `name` in `line`, whole or shortened, but never into the date and time a take's name
// begins with (TakeNames::datedLength): they tell it from the other takes of its day.
void setName(ElidedLine& line, const QString& name);

} // namespace ostrel
