// The theme's field for text of more than one line (13 pt, 6 pt corners, a green border while it
// has the focus): as tall as its wrapped text, from one line up to `maxLines` (none: no limit),
// past which it scrolls. When Return sends, Return emits `submitted` and Shift+Return starts a new
// line; otherwise Return starts a new line. A disabled field draws at 40 % as one layer. Main
// thread; nothing throws.
#pragma once

#include <QPlainTextEdit>

#include <optional>
#include <vector>

namespace ostrel {

class KitEase;

class GrowingField final : public QPlainTextEdit {
    Q_OBJECT
public:
    enum class Return { sends, breaksLine };

    GrowingField(const QString& placeholder, std::optional<int> maxLines, Return onReturn, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    // Lines the text takes at the current width, at least one.
    [[nodiscard]] int lines() const;

signals:
    void submitted();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();
    [[nodiscard]] std::vector<double> lineHeights() const;

    std::optional<int> m_maxLines;
    Return m_return;
    KitEase* m_focus;
    int m_textHeight = 0;
};

} // namespace ostrel
