// One line of plain text that asks for its whole width and, given less, shows the text shortened
// with an ellipsis to the width it has, again at every resize; the whole text stays its tooltip.
// It may be made as narrow as its layout needs. For a title or a link; a sentence that says what
// happened is a WrappedNote. Main thread; nothing throws.
#pragma once

#include <QLabel>
#include <QString>

namespace ostrel {

class ElidedLine final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLine(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const { return m_full; }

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
};

} // namespace ostrel
