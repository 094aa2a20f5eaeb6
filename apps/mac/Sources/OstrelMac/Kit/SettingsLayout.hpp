// The settings lists: a captioned card of rows, one row (title, optional explanation of at most
// two lines, a trailing control, an optional hairline under it) and the wrapping note line that
// takes no room while its text is empty. A row grows to hold its title and the lines of its
// explanation whole. Main thread; nothing throws.
#pragma once

#include <QColor>
#include <QLabel>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace ostrel {

class SettingsGroup final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGroup(const QString& title, QWidget* parent = nullptr);
    void addRow(QWidget* row);

private:
    QVBoxLayout* m_rows;
};

class SettingsRow final : public QWidget {
    Q_OBJECT
public:
    // At least `height` tall, or 56 when there is a detail and `height` is smaller.
    SettingsRow(const QString& title, const QString& detail, double height, bool divider, QWidget* trailing,
        QWidget* parent = nullptr);
    // The explanation's lines as drawn at the row's width: two at most, the second ending in "…"
    // when the text needed more.
    [[nodiscard]] QStringList shownDetail() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_divider;
    QWidget* m_detail = nullptr;
};

class NoteLine final : public QLabel {
    Q_OBJECT
public:
    NoteLine(const QString& text, const QColor& color, QWidget* parent = nullptr);
    void setNote(const QString& text);
};

} // namespace ostrel
