// The drop-down of the editor's take menu: one item a take, of which only the items in view are
// widgets, so a library of 100,000 takes opens it, lists its takes and closes it at once (a menu
// holding an action a take took seconds for each, the window and its quit waiting behind it). With
// no take it shows one disabled line saying why (the takes are still being read, or there are
// none). The arrow keys
// move between the items, Return or Space picks one, Escape closes; a press on the control that
// opened it closes it without opening it again. Main thread.
#pragma once

#include "Takes/TakeFile.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace ostrel {

class KitButton;
class LazyItems;

class EditorTakeMenu final : public QWidget {
    Q_OBJECT
public:
    // `picked` is called with the take chosen, once the menu has closed.
    EditorTakeMenu(std::function<void(const TakeFile&)> picked, QWidget* parent);

    // Lists `takes` and opens under `control` (over it where there is no room under it in its window).
    // `takes` is looked at while the menu shows and must stay as it is until the next list() or open().
    // `none` is the line shown when there is no take.
    void open(const QWidget& control, const std::vector<TakeFile>& takes, const QString& none);
    // Lists `takes` again, as open() does, where the menu stands.
    void list(const std::vector<TakeFile>& takes, const QString& none);
    // The menu shows the line for no take.
    [[nodiscard]] bool listsNoTake() const;
    // The line shown in place of the takes.
    [[nodiscard]] KitButton* emptyLine() const { return m_empty; }
    // The items made now, in the takes' order.
    [[nodiscard]] std::vector<KitButton*> items() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();
    void pick(const TakeFile& take);
    void moveFocus(int step);

    std::function<void(const TakeFile&)> m_picked;
    const std::vector<TakeFile>* m_takes = nullptr;
    QPointer<const QWidget> m_control;
    KitButton* m_empty;
    QScrollArea* m_scroll;
    LazyItems* m_items;
    int m_itemHeight = 0;
};

} // namespace ostrel
