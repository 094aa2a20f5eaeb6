// The record control's status sentence under the clock: on one line where its row leaves the
// width, broken between words onto a second line where it does not, and shortened with an ellipsis
// past two lines, the whole sentence then in its tooltip. It never asks for more than the widest
// its container allows, so a long sentence (a full disk) never pushes the cards beside it. Main
// thread; nothing throws.
#pragma once

#include <QLabel>
#include <QString>

namespace ostrel {

class RecordStatusLine final : public QLabel {
    Q_OBJECT
public:
    explicit RecordStatusLine(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const { return m_full; }
    // The widest the line may be drawn; it is never asked narrower than `least`.
    void setWidest(int widest, int least);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] int wanted() const;
    // As wide as `width` and as high as the lines the sentence takes there.
    [[nodiscard]] QSize shapeAt(int width) const;
    void breakLines();

    QString m_full;
    int m_widest = 0;
    int m_least = 0;
};

} // namespace ostrel
