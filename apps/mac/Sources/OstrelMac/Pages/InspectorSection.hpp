// A titled block of an inspector column: the muted caption above the caller's controls. Main
// thread.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace ostrel {

class InspectorSection final : public QWidget {
    Q_OBJECT
public:
    InspectorSection(const QString& title, double spacing, QWidget* parent = nullptr);
    void add(QWidget* widget);
    [[nodiscard]] QVBoxLayout* content() const { return m_content; }

private:
    QVBoxLayout* m_content;
};

} // namespace ostrel
