// The camera background group under the bubble outline: four chips (Off, Blur, Replace, Remove;
// the cutout shape keeps only Off and Remove), the blur strength or the replacement image with its
// thumbnail and id, and the background problem, read again every half second so that an image the
// compositor could not read shows without any other change. Each change is one controller
// command, which refuses a busy studio; the placing page disables the whole while it is busy.
// Main thread; nothing throws.
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTimer;

namespace ostrel {

class BackgroundLibrary;
class BubbleController;
class KitButton;
class NoteLine;
class PaperSlider;

class CameraBackgroundControls final : public QWidget {
    Q_OBJECT
public:
    // The image the user picked, none when the chooser was cancelled.
    using ImageChooser = std::function<std::optional<std::filesystem::path>(QWidget* owner)>;

    // `chooser` none: the desktop's file dialog for PNG, JPEG, HEIC and TIFF images.
    explicit CameraBackgroundControls(BubbleController& bubble, ImageChooser chooser = {}, QWidget* parent = nullptr);
    ~CameraBackgroundControls() override;

    void refresh();
    // The chip of "Off", "Blur", "Replace" or "Remove", in that order.
    [[nodiscard]] KitButton* chip(int index) const { return m_chips[static_cast<std::size_t>(index)]; }
    [[nodiscard]] PaperSlider* blurSlider() const { return m_blur; }
    [[nodiscard]] KitButton* chooseButton() const { return m_choose; }
    [[nodiscard]] QLabel* thumbnail() const { return m_thumbnail; }
    [[nodiscard]] QLabel* imageLine() const { return m_imageLine; }
    [[nodiscard]] QLabel* cutoutHint() const { return m_cutoutHint; }
    [[nodiscard]] NoteLine* problem() const { return m_problem; }

    // The desktop's open dialog for one still image.
    [[nodiscard]] static std::optional<std::filesystem::path> chooseImageFile(QWidget* owner);

protected:
    // The compositor's problem is looked for only while the controls show.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showProblem();
    void choose();
    void showThumbnail(const std::string& imageID);

    QPointer<BubbleController> m_bubble;
    ImageChooser m_chooser;
    std::unique_ptr<BackgroundLibrary> m_backgrounds;
    std::array<KitButton*, 4> m_chips {};
    QLabel* m_cutoutHint;
    PaperSlider* m_blur;
    QWidget* m_imageRow;
    KitButton* m_choose;
    QLabel* m_thumbnail;
    QLabel* m_imageLine;
    NoteLine* m_problem;
    QTimer* m_problemTimer;
    std::string m_thumbnailID;
};

} // namespace ostrel
