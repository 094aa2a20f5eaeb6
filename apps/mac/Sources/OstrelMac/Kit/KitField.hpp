// The kit's single-line text fields: the theme's field (13 pt, 6 pt corners, a green border while
// it has the focus, eased over 0.12 s) and the page kit's field (32 pt high, 8 pt corners,
// optionally monospaced, with the kit's ring for keyboard focus). The text is the page's: the page
// sets it and hears every keystroke through `textEdited`; Return emits `submitted`. A disabled
// field draws at 40 % as one layer. Main thread; nothing throws.
#pragma once

#include <QLineEdit>

namespace ostrel {

class KitEase;

// The theme field's colours: a clear base for the field's own painting, the theme's ink, muted
// placeholder, translucent green selection.
void setThemeFieldColours(QWidget& field);

class KitField final : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind { theme, paper };

    KitField(Kind kind, const QString& placeholder, bool mono = false, QWidget* parent = nullptr);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void submitted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Kind m_kind;
    KitEase* m_focus;
};

} // namespace ostrel
