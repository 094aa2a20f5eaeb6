// A long run of items laid out in rows inside a scroll area, of which only the rows in view and a
// few ahead are widgets. Items are named by a key (a take's path); an item out of view is only its
// height, so a list of 50,000 takes costs the dozens of widgets on screen. A new run of keys keeps
// the widget of every key still in view and asks the maker to show its item's present state on it
// (the widget changes in place); scrolling makes the rows coming into view and lets the ones that
// left go. Widgets that go are deleted later, as one may be the sender of the click that changed
// the run. Nothing is made while the widget is hidden. Without a scroll area above it, every item
// is in view. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QAbstractScrollArea;

namespace ostrel {

class LazyItems final : public QWidget {
    Q_OBJECT
public:
    struct Maker {
        // A widget showing item `index`, parented to `parent`.
        std::function<QWidget*(std::size_t index, QWidget* parent)> make;
        // Shows item `index` on `widget`, made earlier for the same key; false when it must be made
        // anew. None: always made anew.
        std::function<bool(std::size_t index, QWidget* widget)> renew;
        // The item's height at a column width. Asked for every item when the run or the width
        // changes, so it must be cheap.
        std::function<int(std::size_t index, int width)> height;
    };
    // Columns of at least `minimumColumn` as fit (one when 0), `columnGap` apart, rows `rowGap` apart.
    struct Spacing {
        int minimumColumn = 0;
        int columnGap = 0;
        int rowGap = 0;
    };

    LazyItems(Spacing spacing, Maker maker, QWidget* parent = nullptr);

    // The key of the item at an index of the run.
    using KeyAt = std::function<const std::string&(std::size_t index)>;
    // A new run of `count` items. `keyAt` is asked only for the items placed in view, so a run of
    // 100,000 takes costs no copy of their keys, and what it holds must stay as it is until the next run.
    void setKeys(std::size_t count, KeyAt keyAt);
    void setKeys(std::vector<std::string> keys);
    // The widget of the item now made for `key`, else null.
    [[nodiscard]] QWidget* widgetFor(const std::string& key) const;
    // Makes the item's widget anew if it is made now (its height is kept).
    void remake(const std::string& key);
    // The widgets made now, in the items' order.
    [[nodiscard]] std::vector<QWidget*> made() const;
    [[nodiscard]] static int columns(const Spacing& spacing, int width);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Rows {
        int width = -1;
        std::vector<int> tops; // one per row and the end
    };
    [[nodiscard]] const Rows& rowsAt(int width) const;
    void followScrollArea();
    void makeInView();
    void makeLater();
    void drop(QWidget* widget);

    Spacing m_spacing;
    Maker m_maker;
    std::size_t m_count = 0;
    KeyAt m_keyAt;
    std::unordered_map<std::string, QWidget*> m_made;
    // Made widgets to show their item's present state on, or to make anew, when next placed.
    std::unordered_set<std::string> m_stale;
    std::unordered_set<std::string> m_remade;
    mutable Rows m_rows;
    QPointer<QAbstractScrollArea> m_area;
    bool m_placing = false;
    bool m_makeLater = false;
};

} // namespace ostrel
