// A collapsible group of an inspector column: a header that opens and closes it and, while open,
// its content. The open state lives in the studio's fold desk (kept across pages and restarts),
// so groups of the same fold open and close together. Main thread.
#pragma once

#include "Studio/StudioFold.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace ostrel {

class KitEase;
class StatusDot;
class StudioFoldDesk;
class SymbolView;

class StudioFoldGroup final : public QWidget {
    Q_OBJECT
public:
    StudioFoldGroup(StudioFold fold, StudioFoldDesk& desk, const QString& title, QWidget* content,
        QWidget* parent = nullptr);
    void setSummary(const QString& summary);
    void setChanged(bool changed);
    // Follows the desk (the page calls it when the desk changes).
    void refresh();
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] QAbstractButton* header() const { return m_header; }
    [[nodiscard]] QString summaryShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StudioFold m_fold;
    StudioFoldDesk& m_desk;
    QAbstractButton* m_header;
    QLabel* m_title;
    QLabel* m_summary;
    StatusDot* m_changed;
    SymbolView* m_chevron;
    QWidget* m_content;
    QString m_summaryText;
};

} // namespace ostrel
