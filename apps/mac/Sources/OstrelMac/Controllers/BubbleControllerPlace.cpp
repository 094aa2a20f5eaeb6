// Where the camera bubble sits: moves, nudges, the corner swap and reset, per-layout memory, the
// layout switch, and the reconciliation that keeps the bubble's place and its width in display
// points when the display or the layout changes.
#include "Controllers/BubbleController.hpp"

#include "Controllers/WindowRegistry.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Studio/BubbleDrag.hpp"
#include "Studio/BubbleMeasure.hpp"
#include "Studio/BubbleShapeBook.hpp"
#include "Studio/BubbleShapeStore.hpp"
#include "Studio/BubbleSizeStore.hpp"
#include "Studio/BubbleSnap.hpp"
#include "Studio/CameraMirrorStore.hpp"
#include "Studio/LiveBubbleToolbar.hpp"
#include "Studio/StudioLayout.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

namespace ostrel {

namespace {

// Three conditions must hold together: the bubble is not hidden, and BubbleDrag accepts both the
// current layout and the camera's enabled state. moveBubble applies the same test as placesBubble,
// so what the interface offers to move and what a move accepts cannot drift apart.
bool placesBubbleOn(const Compositor& compositor)
{
    return !compositor.isBubbleHidden() && BubbleDrag::places(compositor.layout(), compositor.isCameraEnabled());
}

// The size in points kept for a shape: its own for a look shape, else the one all rows share.
std::optional<double> storedPoints(BubbleShape shape, const std::filesystem::path& home)
{
    // A look shape that has no size of its own yet falls through to the shared one, so an empty
    // result means that neither was found. Callers then have to work from a fraction instead of
    // points.
    const FileManager& files = FileManager::standard();
    if (shape.remembersItsSize()) {
        if (const auto points = BubbleSizeStore::loadLookPoints(shape, home, files))
            return points;
    }
    return BubbleSizeStore::loadSharedPoints(home, files);
}

} // namespace

bool BubbleController::placesBubble() const
{
    const auto studio = m_studio.windows.current();
    return studio && placesBubbleOn(studio->preview->compositor());
}

// Works on the preview it is handed, which need not be the focused window's. The compositor
// changes first, then the controller's copy, then the store, so a failed write leaves the bubble
// where the user put it and only sets the message.
void BubbleController::moveBubble(BubbleLayouts::Point point, DisplayPreview& preview, std::uint32_t displayID,
    const std::filesystem::path& home)
{
    Compositor& compositor = preview.compositor();
    if (!placesBubbleOn(compositor))
        return;
    const Compositor::CameraBubble bubble = compositor.cameraBubble();
    const BubbleLayouts::Point now {bubble.x, bubble.y};
    // Each axis is limited on its own. A coordinate that is NaN or infinite keeps the current
    // value, because clamping NaN would not yield a usable place. With x NaN and y equal to the
    // present y, the result equals `now` and the move ends below without a write.
    const auto limit = [](double coordinate, double kept) {
        return std::isfinite(coordinate) ? std::clamp(coordinate, BubbleLayouts::lowest, BubbleLayouts::highest) : kept;
    };
    const BubbleLayouts::Point next {limit(point.x, now.x), limit(point.y, now.y)};
    if (next == now)
        return;
    compositor.setBubblePoint(next.x, next.y);
    const auto studio = m_studio.windows.current();
    // `m_bubblePoint` describes the focused window only. A move in another window's preview must
    // not overwrite it, or the next nudge would start from the wrong place.
    if (studio && studio->preview.get() == &preview)
        assign(m_bubblePoint, next);
    if (m_rememberBubbleLayouts) {
        try {
            BubbleLayouts::save(displayID, compositor.layout().catalogName(), next, home, FileManager::standard());
            setText(m_bubbleMessage, "");
        } catch (const std::exception& error) {
            setText(m_bubbleMessage, StoredFile::failure(error));
        }
    }
    bump();
}

void BubbleController::nudgeBubble(double dx, double dy, const std::filesystem::path& home)
{
    // The step is taken from the controller's point, not read back from the compositor; moveBubble
    // then limits the result and decides whether the bubble may move at all.
    const BubbleLayouts::Point point = BubbleDrag::nudged(m_bubblePoint, dx, dy);
    if (const auto studio = m_studio.windows.current())
        moveBubble(point, *studio->preview, m_studio.windows.studioDisplayID(), home);
}

void BubbleController::swapBubbleCorner(const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    // Both checks are needed: `records()` asks about the capture phase, which all windows share,
    // while the second looks at the focused window's own compositor.
    if (m_studio.records()
        || (studio && studio->preview->compositor().isRecording()))
        return;
    const BubbleLayouts::Point point = BubbleSnap::next(m_bubblePoint);
    if (studio)
        moveBubble(point, *studio->preview, m_studio.windows.studioDisplayID(), home);
}

void BubbleController::resetBubbleCorner(const std::filesystem::path& home)
{
    assign(m_bubblePoint, BubbleLayouts::corner);
    const auto studio = m_studio.windows.current();
    if (!studio)
        return;
    // Writes the point directly instead of going through moveBubble, so the corner is also
    // restored while the bubble is hidden or the layout does not place it.
    Compositor& compositor = studio->preview->compositor();
    compositor.setBubblePoint(m_bubblePoint.x, m_bubblePoint.y);
    if (!m_rememberBubbleLayouts)
        return;
    try {
        BubbleLayouts::save(m_studio.windows.studioDisplayID(), compositor.layout().catalogName(), m_bubblePoint, home,
            FileManager::standard());
        setText(m_bubbleMessage, "");
    } catch (const std::exception& error) {
        setText(m_bubbleMessage, StoredFile::failure(error));
    }
}

void BubbleController::setRememberBubbleLayouts(bool on, const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    if (!studio)
        return;
    // Brings `m_bubblePoint` up to date for the current display and layout first, since that point
    // is what gets stored with the setting below.
    noteBubbleContext(home, /*replacingSize=*/true);
    try {
        BubbleLayouts::set(on, m_studio.windows.studioDisplayID(), studio->preview->compositor().layout().catalogName(), m_bubblePoint,
            home, FileManager::standard());
        // Reached only when the store accepted the change. If `set` throws, the flag keeps its old
        // value and still agrees with the behaviour the user had before.
        assign(m_rememberBubbleLayouts, on);
        setText(m_bubbleMessage, "");
    } catch (const std::exception& error) {
        setText(m_bubbleMessage, StoredFile::failure(error));
    }
}

// Runs in a fixed order: place, then shape, then size and look, then publishing, and last the
// width in points. Each stage reads what the earlier ones settled. An empty `m_bubbleHold` marks
// the first adoption, when shape and cutout quality are loaded; later calls keep the ones in
// memory.
void BubbleController::noteBubbleContext(const std::filesystem::path& home, bool replacingSize)
{
    const auto studio = m_studio.windows.current();
    if (!studio)
        return;
    Compositor& compositor = studio->preview->compositor();
    const FileManager& files = FileManager::standard();
    const std::uint32_t display = m_studio.windows.studioDisplayID();
    const std::string layout(compositor.layout().catalogName());

    // Copied before the assignments below replace them. The old hold tells a first adoption from a
    // change of display, and the old look and border decide whether the cutout fields are
    // published again.
    const std::optional<BubbleLayouts::Context> oldHold = m_bubbleHold;
    const BubbleShapeLook::Paint oldLook = m_bubbleLook;
    const bool oldBorder = m_bubbleBorder;

    const auto [context, point] = BubbleLayouts::adopt(display, layout, m_bubbleHold, m_bubblePoint, home, files);
    assign(m_bubbleHold, std::optional(context));
    assign(m_bubblePoint, point);
    compositor.setBubblePoint(point.x, point.y);

    bool sameDisplay = false;
    std::optional<BubbleScreen> leaving;
    if (oldHold) {
        sameDisplay = oldHold->displayID == context.displayID;
        leaving = bubbleScreen(oldHold->displayID, *studio->sources);
    } else {
        assign(m_bubbleShape, BubbleShapeStore::load(context.displayID, home, files));
        assign(m_cutoutQuality, LiveBubbleToolbar::loadQuality(context.displayID, home, files));
        // The defaults stand in for what the file held; the presenter hears why before a change is refused.
        if (BubbleShapeStore::isDamaged(home, files))
            setText(m_bubbleMessage, std::string(BubbleShapeStore::damaged));
    }
    const std::optional<BubbleScreen> screen = bubbleScreen(context.displayID, *studio->sources);
    // Read before publishBubbleSize, so that it is the width the bubble had on arrival.
    const double live = compositor.bubblePointSize();
    const std::optional<double> stored = storedPoints(m_bubbleShape, home);
    // The screen being left is passed only when the display really changed. On the same display,
    // or on a first adoption, there is none to measure the old fraction against.
    const std::optional<double> chosen
        = BubbleMeasure::chosenPoints(live, stored, m_bubbleSize, sameDisplay ? std::nullopt : leaving);
    // The display's stored fraction is the last resort: the caller must allow it, the display must
    // be new, and no width in points may have been found.
    if (replacingSize && !sameDisplay && !chosen)
        assign(m_bubbleSize, BubbleSizeStore::load(context.displayID, home, files));
    // A look shape brings its own paint, border and outline each time. For other shapes the border
    // is read from the display's store only on the first adoption, so a later change of display
    // keeps the current one.
    if (m_bubbleShape.remembersItsSize()) {
        const BubbleLookShare::Held held = BubbleLookShare::held(m_bubbleShape,
            BubbleShapeLook::standard(m_bubbleShape), home, FileManager::standard());
        assign(m_bubbleLook, held.paint);
        assign(m_bubbleBorder, held.border);
        assign(m_outlineColor, held.outlineColor);
        assign(m_outlineWidth, held.outlineWidth);
    } else if (!oldHold) {
        assign(m_bubbleBorder, BubbleShapeStore::loadBorder(context.displayID, home, files));
    }
    // On the same display the width in points wins and the fraction is worked out again from it,
    // so the bubble keeps its width if the display's measurements change.
    if (live > 0 && sameDisplay && screen)
        assign(m_bubbleSize, fractionFromPoints(live, *screen));
    assign(m_background, BubbleShapeBook::background(m_bubbleShape, home, FileManager::standard()));
    const bool lookChanged = m_bubbleLook != oldLook || m_bubbleBorder != oldBorder;

    publishBubbleSize();
    publishBubbleShape();
    publishBubbleBorder();
    if (!isBusy(compositor))
        compositor.setCutoutQuality(m_cutoutQuality);
    publishShapeLook(/*cutoutFields=*/!oldHold || lookChanged);

    // The width in points already holds here, so nothing is placed or stored again.
    if (live > 0 && sameDisplay)
        return;
    if (!screen)
        return;
    // Without a chosen width, the fraction settled above is converted to points for this screen.
    placeBubblePoints(*studio, chosen.value_or(sizePoints(m_bubbleSize, *screen)), *screen, home);
}

void BubbleController::setLayout(const std::string& name, const std::filesystem::path& home)
{
    const auto studio = m_studio.windows.current();
    if (!studio)
        return;
    const std::optional<StudioLayout> layout = StudioLayout::fromCatalogName(name);
    Compositor& compositor = studio->preview->compositor();
    if (!layout || isBusy(compositor))
        return;
    // Settles the point for the layout being left, because `moved` below takes `m_bubblePoint` as
    // the place belonging to `from`.
    noteBubbleContext(home, /*replacingSize=*/true);
    const std::string from(compositor.layout().catalogName());
    const std::string to(layout->catalogName());
    if (from != to) {
        try {
            const BubbleLayouts::Point moved
                = BubbleLayouts::moved(from, to, m_studio.windows.studioDisplayID(), m_bubblePoint, home, FileManager::standard());
            assign(m_bubblePoint, moved);
            compositor.setBubblePoint(moved.x, moved.y);
            setText(m_bubbleMessage, "");
        } catch (const std::exception& error) {
            // A failed store does not stop the switch; the layout is still set below.
            setText(m_bubbleMessage, StoredFile::failure(error));
        }
    }
    compositor.setLayout(*layout);
    // Has to follow setLayout, since the context is read from the compositor's current layout.
    noteBubbleContext(home, /*replacingSize=*/true);
    if (studio->sources->applyCast(to, home))
        studio->startDevices();
    noteChange(*studio->preview);
}

void BubbleController::adoptFollowedDisplay(DisplayPreview& preview, const SourceBoard& sources,
    const std::optional<CaptureChoice::Picture>& leavingPicture, const std::filesystem::path& home)
{
    const std::uint32_t mainID = m_studio.windows.mainDisplay();
    const std::uint32_t display = CameraMirrorStore::displayID(sources.picture(), sources.displays(), mainID);
    const std::optional<BubbleScreen> screen = bubbleScreen(display, sources);
    const auto studio = m_studio.windows.current();
    if (studio && studio->preview.get() == &preview) {
        noteBubbleContext(home, /*replacingSize=*/true);
        return;
    }
    // For a window without focus, only its own compositor is changed. The controller's fields
    // describe the focused window, so shape and size come from this compositor's bubble instead.
    Compositor& compositor = preview.compositor();
    const FileManager& files = FileManager::standard();
    const Compositor::CameraBubble bubble = compositor.cameraBubble();
    const double live = compositor.bubblePointSize();
    const std::optional<double> stored = storedPoints(bubble.shape, home);
    std::optional<BubbleScreen> leaving;
    if (leavingPicture)
        leaving = bubbleScreen(CameraMirrorStore::displayID(*leavingPicture, sources.displays(), mainID), sources);
    const std::optional<double> chosen = BubbleMeasure::chosenPoints(live, stored, bubble.size, leaving);
    // With nothing stored for this display and layout, the bubble stays where it is.
    if (const auto point = BubbleLayouts::stored(display, compositor.layout().catalogName(), home, files))
        compositor.setBubblePoint(point->x, point->y);
    // Without a width in points or a measurable screen, only the display's stored fraction is left
    // to use, and a busy compositor keeps its size.
    if (!chosen || !screen) {
        if (!isBusy(compositor))
            compositor.setBubbleSize(BubbleSizeStore::load(display, home, files), /*keepsPoints=*/false);
        return;
    }
    compositor.setBubbleSize(fractionFromPoints(*chosen, *screen), /*keepsPoints=*/true);
    compositor.setBubblePoints(*chosen, screen->scale, screen->logicalWidth * screen->scale);
}

std::optional<BubbleScreen> BubbleController::bubbleScreen(std::uint32_t id, const SourceBoard& sources)
{
    if (id == 0)
        return std::nullopt;
    // A listed display of width 1920 and height 0 gives a screen 1920 by 1 at scale 1. Width 0
    // gives none, as a fraction of no width has no meaning.
    for (const ListedDisplay& display : sources.displays()) {
        if (display.displayID != id)
            continue;
        if (display.width < 1)
            return std::nullopt;
        // X11 screens have no backing scale: a point is a pixel.
        return BubbleScreen {id, display.width, std::max<std::int64_t>(display.height, 1), 1};
    }
    return std::nullopt;
}

void BubbleController::noteBubbleCapture(const std::vector<std::uint32_t>& ids, const std::string& owner)
{
    // Replaces the list of this owner alone, so one panel's update leaves the others' ids in
    // place. An empty `ids` clears the owner's windows but keeps its entry.
    m_bubbleCaptures[owner] = ids;
    emit changed();
    for (const auto& [id, studio] : m_studio.windows.all())
        studio.preview->noteOverlayWindows(ids, owner);
}

} // namespace ostrel
