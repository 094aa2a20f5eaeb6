// The settings lists: a captioned card of rows, one row (title, optional two-line explanation,
// a trailing control, an optional hairline under it) and the wrapping note line that takes no
// room while its text is empty. Main thread; nothing throws.
#pragma once

#include <QColor>
#include <QLabel>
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_divider;
};

class NoteLine final : public QLabel {
    Q_OBJECT
public:
    NoteLine(const QString& text, const QColor& color, QWidget* parent = nullptr);
    void setNote(const QString& text);
};

} // namespace ostrel
