// The pages' warning banner: an amber-tinted card with a symbol, a title, an optional
// explanation, an optional action button and an optional quiet (dismiss or postpone) button, in
// a regular and a compact size. Empty texts leave their parts out. The symbol sits in a column of
// fixed width, so every notice's title starts at the same place. Main thread; nothing throws.
#pragma once

#include <QWidget>

namespace ostrel {

class KitButton;

class AmberNotice final : public QWidget {
    Q_OBJECT
public:
    AmberNotice(const QString& symbol, const QString& title, const QString& detail, const QString& action,
        const QString& quiet, bool compact, QWidget* parent = nullptr);

    // The buttons, none when their title was empty.
    [[nodiscard]] KitButton* actionButton() const { return m_action; }
    [[nodiscard]] KitButton* quietButton() const { return m_quiet; }

signals:
    void actionClicked();
    void quietClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_compact;
    KitButton* m_action = nullptr;
    KitButton* m_quiet = nullptr;
};

} // namespace ostrel
