// The camera bubble of the focused window: its look (shape, size, outline, background and the
// per-shape picture paint) and its place (moves, nudges, the corner swap and reset, per-layout
// memory and the layout switch), published into the focused compositor and kept in the bubble
// stores per display. It also keeps the X windows of the bubble's own panels out of every
// window's capture. StudioMenu owns it and routes the menu's layout commands here.
//
// Main thread only. A command that needs a focused window does nothing without one; a busy
// window (recording or live) refuses silently, except for the size, which is still remembered. A
// failure to store becomes `bubbleMessage`.
#pragma once

#include "Composite/CameraBackground.hpp"
#include "Controllers/StudioConcern.hpp"
#include "Studio/BubbleLayouts.hpp"
#include "Studio/BubbleScreen.hpp"
#include "Studio/BubbleShapeLook.hpp"
#include "Studio/CaptureChoice.hpp"
#include "Studio/CutoutQuality.hpp"
#include "Takes/BubbleShape.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class Compositor;
class DisplayPreview;
struct LookSetup;
class SourceBoard;
class WindowRegistry;
struct WindowStudio;

class BubbleController final : public StudioConcern {
    Q_OBJECT
public:
    // What it reaches of the studio.
    struct Studio {
        const WindowRegistry& windows;
        // Whether the capture phase records right now.
        std::function<bool()> records;
    };

    // `rememberLayouts`: whether the bubble's place is kept per layout, as stored.
    BubbleController(Studio studio, bool rememberLayouts, QObject* parent = nullptr);

    [[nodiscard]] BubbleLayouts::Point bubblePoint() const { return m_bubblePoint; }
    [[nodiscard]] double bubbleSize() const { return m_bubbleSize; }
    [[nodiscard]] BubbleShape bubbleShape() const { return m_bubbleShape; }
    [[nodiscard]] bool bubbleBorder() const { return m_bubbleBorder; }
    [[nodiscard]] const std::string& outlineColor() const { return m_outlineColor; }
    [[nodiscard]] double outlineWidth() const { return m_outlineWidth; }
    [[nodiscard]] const CameraBackground& background() const { return m_background; }
    // The last image import's failure, else what the focused compositor found while drawing the
    // background (an image it could not read), else empty.
    [[nodiscard]] std::string backgroundProblem() const;
    [[nodiscard]] CutoutQuality cutoutQuality() const { return m_cutoutQuality; }
    [[nodiscard]] const BubbleShapeLook::Paint& bubbleLook() const { return m_bubbleLook; }
    [[nodiscard]] bool rememberBubbleLayouts() const { return m_rememberBubbleLayouts; }
    [[nodiscard]] const std::string& bubbleMessage() const { return m_bubbleMessage; }
    [[nodiscard]] const std::map<std::string, std::vector<std::uint32_t>>& bubbleCaptures() const { return m_bubbleCaptures; }

    // --- The look. ---
    void setBubbleShape(BubbleShape shape, const std::filesystem::path& home);
    void setBubbleSize(double size, const std::filesystem::path& home);
    // The two halves of setBubbleSize, for a grip dragged across many sizes: the size shown and
    // drawn (false when it did not change), and its memory in camera-bubbles.json, written once.
    bool resizeBubble(double size);
    void storeBubbleSize(const std::filesystem::path& home);
    void setShapeField(BubbleShapeLook::Field field, double value, const std::filesystem::path& home);
    void setBubbleBorder(bool on, const std::filesystem::path& home);
    void setOutlineColor(const std::string& text, const std::filesystem::path& home);
    void setOutlineWidth(double width, const std::filesystem::path& home);
    void setBackground(const CameraBackground& background, const std::filesystem::path& home);
    // Copies the image into the data home's background library and makes it the replacement
    // background. A refused or unreadable file becomes `backgroundProblem` and changes nothing
    // else; nothing happens with the cutout shape.
    void importBackground(const std::filesystem::path& file, const std::filesystem::path& home);
    // The bubble part of a whole saved look: outline, shape, background, size and border.
    void applyLook(const LookSetup& setup, const std::filesystem::path& home);

    // --- The place. ---
    // True when the focused compositor draws a camera bubble that can be moved.
    [[nodiscard]] bool placesBubble() const;
    void moveBubble(BubbleLayouts::Point point, DisplayPreview& preview, std::uint32_t displayID,
        const std::filesystem::path& home);
    void nudgeBubble(double dx, double dy, const std::filesystem::path& home);
    void swapBubbleCorner(const std::filesystem::path& home);
    void resetBubbleCorner(const std::filesystem::path& home);
    void setRememberBubbleLayouts(bool on, const std::filesystem::path& home);
    // Adopts the focused window's display and layout: the place, shape, size and look stored for
    // them, published into its compositor.
    void noteBubbleContext(const std::filesystem::path& home, bool replacingSize);
    void setLayout(const std::string& name, const std::filesystem::path& home);
    void adoptFollowedDisplay(DisplayPreview& preview, const SourceBoard& sources,
        const std::optional<CaptureChoice::Picture>& leavingPicture, const std::filesystem::path& home);
    // The X windows of the bubble's panel `owner`, kept out of every window's capture.
    void noteBubbleCapture(const std::vector<std::uint32_t>& ids, const std::string& owner);
    // The listed display with that id as the bubble stores measure it; none for id 0, an unlisted
    // display or one without width.
    [[nodiscard]] static std::optional<BubbleScreen> bubbleScreen(std::uint32_t id, const SourceBoard& sources);

private:
    void noteChange(DisplayPreview& preview);
    // Publishing into the focused compositor; nothing without one or while it is busy.
    void publishBubbleShape();
    void publishBubbleSize();
    void publishBubbleBorder();
    void publishShapeLook(bool cutoutFields);
    void storeOutline(const std::filesystem::path& home);
    [[nodiscard]] static double fractionFromPoints(double points, const BubbleScreen& screen);
    [[nodiscard]] static double sizePoints(double fraction, const BubbleScreen& screen);
    // Puts a bubble `points` wide on `screen` into the window's compositor, takes its fraction when
    // the window is still the focused one, and remembers both for the shape and the display.
    void placeBubblePoints(const WindowStudio& studio, double points, const BubbleScreen& screen,
        const std::filesystem::path& home);

    Studio m_studio;
    BubbleLayouts::Point m_bubblePoint = BubbleLayouts::corner;
    double m_bubbleSize = 0.22;
    BubbleShape m_bubbleShape = BubbleShape::widescreen;
    bool m_bubbleBorder = false;
    std::string m_outlineColor = "#FFFFFF";
    double m_outlineWidth = 0;
    CameraBackground m_background;
    std::string m_backgroundImportProblem;
    CutoutQuality m_cutoutQuality = CutoutQuality::accurate;
    BubbleShapeLook::Paint m_bubbleLook;
    bool m_rememberBubbleLayouts = false;
    std::string m_bubbleMessage;
    std::optional<BubbleLayouts::Context> m_bubbleHold;
    const Compositor* m_lookCompositor = nullptr;
    std::map<std::string, std::vector<std::uint32_t>> m_bubbleCaptures;
};

} // namespace ostrel
