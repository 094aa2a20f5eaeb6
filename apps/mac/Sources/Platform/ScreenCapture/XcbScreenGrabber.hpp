// One frame at a time from an X server: the display or window a filter names, composed without
// the windows it keeps out (the root's background where they were, as the screen would show it
// with them unmapped), with the pointer drawn in when asked, scaled into a BGRA buffer of the
// configured size. A frame of the display's own size is the shared-memory segment the server wrote,
// handed over as it is (its alpha left undefined); a segment comes back for another read once its
// last reader lets it go. Belongs to one thread (the stream's capture thread).
#pragma once

#include "Platform/ScreenCapture/ScreenCapture.hpp"
#include "Platform/ScreenCapture/ScreenFrameFitter.hpp"
#include "Platform/ScreenCapture/XcbWindowStack.hpp"
#include "Platform/X11/XcbConnection.hpp"

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace ostrel {

class XcbScreenGrabber {
public:
    // Throws ScreenCaptureError when the server cannot be reached or lacks MIT-SHM or Composite.
    explicit XcbScreenGrabber(const std::string& display);
    ~XcbScreenGrabber();
    XcbScreenGrabber(const XcbScreenGrabber&) = delete;
    XcbScreenGrabber& operator=(const XcbScreenGrabber&) = delete;

    // Throws ScreenCaptureError when the filter's display or window no longer exists.
    void checkTarget(const ScreenContentFilter& filter);
    // The next frame, a fresh read stamped `capturedAt`; or, when the display's picture did not
    // change, the last frame's own buffer again where the configuration repeats still frames, and
    // null where it does not. Null too when there is nothing to show now (the window is not
    // mapped) or the outputs still hold `queueDepth` frames. Throws ScreenCaptureError as
    // checkTarget does.
    [[nodiscard]] PixelBufferRef grab(const ScreenContentFilter& filter, const ScreenCaptureConfiguration& configuration,
        std::chrono::steady_clock::time_point capturedAt);
    // Whether the last frame stands until the server reports a change (damage, the windows, the pointer): a
    // display whose damage is watched, with a pointer that is either not drawn or followed by
    // events, under a configuration that does not repeat still frames. Nothing needs to be asked
    // until fileDescriptor() is readable or changeReported() holds.
    [[nodiscard]] bool awaitsChange(const ScreenContentFilter& filter, const ScreenCaptureConfiguration& configuration) const;
    // Takes the reports the server sent; whether any of them may change the last frame.
    [[nodiscard]] bool changeReported(const ScreenCaptureConfiguration& configuration);
    // The connection's socket, readable when the server sent something.
    [[nodiscard]] int fileDescriptor() const;

private:
    // A System V shared-memory segment the server writes the pixels it is asked for into.
    struct SharedMemory {
        std::uint32_t segment = 0;
        std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
    };
    // Canvases handed out as frames come back here when their last reader lets them go; any thread.
    struct CanvasReturns {
        std::mutex mutex;
        std::vector<SharedMemory> returned;
        int out = 0; // canvases readers hold
        // A canvas that came back after its grabber was gone is let go here.
        ~CanvasReturns();
    };
    struct CanvasLease;

    [[nodiscard]] ScreenArea displayRegion(std::uint32_t displayID);
    void ensureShm(SharedMemory& memory, std::size_t bytes);
    void releaseShm(SharedMemory& memory);
    void ensureRedirected();
    // Sizes the canvas, a segment no reader holds; its pixels are left as they were.
    void ensureCanvas(int width, int height);
    // The canvas as the frame itself, when it has the frame's size and layout: the server's read
    // is then handed over without a copy, and the next grab composes on another segment. None
    // when it cannot be (the frame is fitted from it instead); null when the outputs still hold
    // `queueDepth` frames (besides the `kept` canvases of this grabber's own).
    [[nodiscard]] std::optional<PixelBufferRef> handOverCanvas(const ScreenCaptureConfiguration& configuration, int kept);
    // Reads `area` of `drawable` into `memory` from `offset` on, `area.width` pixels a row.
    [[nodiscard]] bool readInto(SharedMemory& memory, std::size_t offset, std::uint32_t drawable, const ScreenArea& area);
    // Reads `area` of `drawable` into the scratch memory.
    [[nodiscard]] bool readDrawable(std::uint32_t drawable, const ScreenArea& area);
    // Copies `part` of the canvas from the last read, which lies on the canvas as `read` does.
    void placeRead(const ScreenArea& read, const ScreenArea& part);
    // Sizes the server's own picture the display is composed on.
    void ensureStage(int width, int height);
    // Copies `areas` of the stage from `drawable`, where each lies `offsetX`, `offsetY` further on.
    void copyToStage(std::uint32_t drawable, const std::vector<ScreenArea>& areas, int offsetX, int offsetY);
    // The windows not kept out, each where the windows above it leave it, over the desktop, composed
    // by the server on the stage and read onto the canvas at once. False when the stage could not be read.
    [[nodiscard]] bool composeDisplay(const ScreenContentFilter& filter, const ScreenArea& region,
        const std::vector<StackedWindow>& stack);
    // Damage (XDamage) tells what changed since the last frame. Whether the display's picture is
    // the one of the last frame still: same filter, settings, area, windows and pointer, and no
    // damage on what it shows (a window kept out may change: only its place counts).
    [[nodiscard]] bool unchanged(const ScreenContentFilter& filter, const ScreenCaptureConfiguration& configuration,
        const ScreenArea& region, const std::vector<StackedWindow>& stack, bool pointerReported);
    // Takes the damage reports that came in; the ones a new read covers are cleared after it.
    void collectDamage();
    // Watches the windows the picture is composed of, and stops watching those that left.
    void watchWindows(const ScreenContentFilter& filter, const std::vector<StackedWindow>& stack);
    // The last frame's buffer again; null while the outputs hold `queueDepth` frames.
    [[nodiscard]] PixelBufferRef sameFrameAgain(const ScreenCaptureConfiguration& configuration);
    // Whether the pointer moved or changed its image since it was last drawn; asks the server only
    // when events do not follow the pointer or some reported a change.
    [[nodiscard]] bool pointerMoved(bool reported);
    // Follows the pointer by events where the server has them: every motion (XInput 2 raw motion)
    // and every change of its image (XFixes).
    void followPointer();
    [[nodiscard]] bool captureWindow(std::uint32_t windowID, ScreenArea& region);
    // Asks the root for the wallpaper pixmaps it names (the requests' sequence numbers; 0 for a
    // name the server does not know).
    [[nodiscard]] std::array<unsigned int, 2> askRootPixmap();
    // Lays the wallpaper pixmap the root named in answer to `asked` over `areas` of the stage, in
    // its tiles from the root's corner; false when there is none the stage can take.
    [[nodiscard]] bool tileRootPixmap(const ScreenArea& region, const std::vector<ScreenArea>& areas,
        const std::array<unsigned int, 2>& asked);
    // Fills `areas` of the canvas with the desktop's colour.
    void fillRootColour(const std::vector<ScreenArea>& areas);
    // Draws the pointer of the cursor image request `asked` (its sequence number).
    void drawPointer(const ScreenArea& region, unsigned int asked);
    [[nodiscard]] std::int32_t processOf(std::uint32_t window);

    XcbConnection m_x11;
    xcb_connection_t* m_connection = nullptr; // m_x11's, for short
    std::uint32_t m_root = 0;
    int m_rootWidth = 0;
    int m_rootHeight = 0;
    SharedMemory m_shm; // scratch for the reads that are placed on the canvas in parts
    bool m_redirected = false;
    std::uint32_t m_pidAtom = 0;
    std::uint32_t m_wmStateAtom = 0;
    std::array<std::uint32_t, 2> m_rootPixmapAtoms {}; // the wallpaper setters' two names
    bool m_hasShapes = false;
    int m_rootDepth = 24;
    // A pixmap of the display's size the windows are copied onto by the server, then read from in
    // one piece; what no copy reaches there holds an older picture and is painted on the canvas.
    std::uint32_t m_stage = 0;
    std::uint32_t m_stagePen = 0; // copies and tiles onto the stage, without exposure events
    int m_stageWidth = 0;
    int m_stageHeight = 0;
    // The root's background colour as last seen where no window covered it, in BGRA order.
    std::array<std::uint8_t, 4> m_rootColour {0, 0, 0, 0xFF};
    // The picture being made, itself shared with the server, which reads the screen, the stage or
    // a window straight onto it. Its fourth bytes are undefined.
    SharedMemory m_canvas;
    std::shared_ptr<CanvasReturns> m_returns = std::make_shared<CanvasReturns>();
    std::vector<SharedMemory> m_spareCanvases;
    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
    std::map<std::uint32_t, std::int32_t> m_processes;
    std::map<std::uint32_t, std::uint32_t> m_clients; // top-level window to the client it frames
    ScreenFrameFitter m_fitter;

    // What the last frame showed, for telling whether the next one would differ.
    struct Sight {
        ScreenContentFilter filter;
        ScreenCaptureConfiguration configuration;
        ScreenArea region;
        std::vector<StackedWindow> stack;
        std::uint32_t cursorSerial = 0;
        int cursorX = 0;
        int cursorY = 0;
    };
    bool m_hasDamage = false;
    std::uint8_t m_damageEvent = 0;
    std::uint32_t m_rootDamage = 0;
    std::uint32_t m_damageRegion = 0;
    std::map<std::uint32_t, std::uint32_t> m_windowDamage; // composed window to its damage
    std::set<std::uint32_t> m_damaged; // damage reported since it was last cleared
    // Pointer events: the XInput extension's opcode (0 without it), and whether one came since
    // the pointer was last looked at.
    std::uint8_t m_inputOpcode = 0;
    bool m_followsPointer = false;
    bool m_pointerReported = false;
    // A top-level window was mapped, unmapped, moved, restacked or reparented since the window
    // list was last asked for: a window can come or go beneath another without damaging the screen.
    bool m_stackReported = false;
    std::set<std::uint32_t> m_composed; // the windows the last composed picture drew
    std::optional<Sight> m_sight;
    PixelBufferRef m_lastFrame;
    bool m_lastIsCanvas = false; // m_lastFrame holds a handed-over canvas
    // The pointer as last drawn.
    std::uint32_t m_cursorSerial = 0;
    int m_cursorX = 0;
    int m_cursorY = 0;
};

} // namespace ostrel
