// The two cards of the record page's inspector: the output summary (size, frame rate and codec of
// the next recording, and the free space of the recording volume, measured each time the card is
// shown) and the look card that names the look in use with its button to the looks page. Main
// thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace ostrel {

class DisplayPreview;
class KitButton;
class OutputController;
class StudioChanges;

class OutputSummaryCard final : public QWidget {
    Q_OBJECT
public:
    OutputSummaryCard(std::shared_ptr<DisplayPreview> preview, const OutputController& output,
        const StudioChanges& studio, QWidget* parent = nullptr);
    void refresh();
    [[nodiscard]] QString summary() const;
    [[nodiscard]] QString freeText() const;
    // Shown when less than a minute at the chosen size and rate fits; empty otherwise.
    [[nodiscard]] QString warningText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<DisplayPreview> m_preview;
    QPointer<const OutputController> m_output;
    QLabel* m_summary;
    QLabel* m_free;
    QLabel* m_warning;
    std::optional<std::uintmax_t> m_freeBytes;
};

// A stylised screen on the desktop wallpaper, at whatever size it is given.
class LookThumb final : public QWidget {
    Q_OBJECT
public:
    explicit LookThumb(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class LookCard final : public QWidget {
    Q_OBJECT
public:
    LookCard(const QString& name, std::function<void()> onStudio, QWidget* parent = nullptr);
    void setName(const QString& name);
    [[nodiscard]] QString title() const;
    [[nodiscard]] KitButton* studioButton() const { return m_studio; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    KitButton* m_studio;
};

} // namespace ostrel
