// The collapsible "How this page works" block of the inspector columns: a caption that opens and
// closes the page's explanation (dim, selectable, at most 760 pt wide); the caption takes the
// keyboard focus too, and Space or Return opens or closes it. Starts collapsed; the open state
// lives only as long as the block. Main thread; nothing throws.
#pragma once

#include <QWidget>

class QLabel;

namespace ostrel {

class SymbolView;

class PageNotes final : public QWidget {
    Q_OBJECT
public:
    explicit PageNotes(const QString& text, QWidget* parent = nullptr);
    [[nodiscard]] bool isOpen() const { return m_open; }
    void setOpen(bool open);

private:
    bool m_open = false;
    QWidget* m_header;
    SymbolView* m_indicator;
    QLabel* m_text;
};

} // namespace ostrel
