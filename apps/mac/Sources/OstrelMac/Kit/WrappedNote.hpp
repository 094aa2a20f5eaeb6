// A sentence that tells the user what happened, shown whole at any width: it asks for one line,
// and given less it breaks between words onto as many lines as it needs. Only a file name or path
// wider than a whole line is shortened, in its middle and with an ellipsis; every other word
// stays. Given a height it may not pass (a bar's), it asks for the width that keeps its lines
// within that height. The whole sentence is its tooltip and its accessible name. Main thread;
// nothing throws.
#pragma once

#include <QLabel>
#include <QString>

class QColor;
class QFont;
class QFontMetrics;

namespace ostrel {

class WrappedNote final : public QLabel {
    Q_OBJECT
public:
    WrappedNote(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setSentence(const QString& sentence);
    [[nodiscard]] const QString& sentence() const { return m_sentence; }

    // `sentence` as shown on lines `width` wide: each word that is a file name or path (it holds a
    // '/' or ends in an extension) and is wider than the line is shortened in its middle to the
    // line's width; the rest is `sentence` unchanged. A width of 0 or less leaves it unchanged.
    [[nodiscard]] static QString fitted(const QString& sentence, const QFontMetrics& metrics, int width);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A new font lays the sentence out afresh, also where the width stays.
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] int textHeight(int textWidth) const;
    [[nodiscard]] int sideMargins() const;
    void fit();

    QString m_sentence;
};

} // namespace ostrel
