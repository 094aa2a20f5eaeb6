// One line of plain text that asks for its whole width and, given less, shows the text shortened
// with an ellipsis to the width it has, again at every resize; the whole text stays its tooltip.
// It may be made as narrow as its layout needs, but for the end it keeps whole. Main thread;
// nothing throws.
#pragma once

#include <QLabel>
#include <QString>

namespace ostrel {

class ElidedLine final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLine(Qt::TextElideMode mode, QWidget* parent = nullptr);

    // `keptEnd`: how many characters at the text's end are never shortened (the sentence after a
    // file's name); the rest gives way first.
    void setFullText(const QString& text, qsizetype keptEnd = 0);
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
    qsizetype m_keptEnd = 0;
};

} // namespace ostrel
