// The outline laid over a stage round the area where the program picture shows, with the program
// badge in its top-left corner; and the badge itself (the go-live page shows one of its own with a
// detail text). Read-only: the frame follows the preview's picture and the compositor's canvas
// size on every redraw, which its page asks for. Main thread.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace ostrel {

class DisplayPreview;

class ProgramBadge final : public QWidget {
    Q_OBJECT
public:
    explicit ProgramBadge(QWidget* parent = nullptr);
    void setContent(const QString& title, std::int64_t width, std::int64_t height, const QString& detail);
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString sizeText() const { return m_size; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_size;
};

class StageFrame final : public QWidget {
    Q_OBJECT
public:
    StageFrame(std::shared_ptr<DisplayPreview> preview, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    // Reads the picture and the canvas again.
    void refresh();
    // Where the outline runs, in the frame's coordinates; none while nothing is drawn.
    [[nodiscard]] std::optional<QRectF> frameBox() const;
    [[nodiscard]] ProgramBadge* badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<DisplayPreview> m_preview;
    QString m_title;
    ProgramBadge* m_badge;
};

} // namespace ostrel
