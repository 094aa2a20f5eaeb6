/*
 * Reads a display or one window from the X server into shared memory and returns it as a frame.
 * For a display, grab() first asks whether anything changed, using damage events, the window stack
 * and the pointer; if so it reads the root directly, or composes the picture on a server-side
 * pixmap when the filter excludes windows, then draws the pointer. The finished canvas is handed
 * out without a copy when its size suits, and otherwise goes through the fitter. Canvases return
 * through a mutex-guarded list shared with the frames; the rest belongs to one thread.
 */
#include "Platform/ScreenCapture/XcbScreenGrabber.hpp"

#include "Platform/VirtualCamera/PixelImage.hpp"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace ostrel {

namespace {

// XCB replies and errors come from malloc, so they are released with free; a null reply is left
// alone by unique_ptr.
template<typename T>
using Owned = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Owned<T> own(T* reply)
{
    return Owned<T>(reply, &std::free);
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // The 1 asks for an existing atom only: a name no client has used yet gives XCB_ATOM_NONE, and
    // nothing is added to the server.
    const auto reply = own(xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

XcbConnection connectTo(const std::string& display)
{
    auto connection = XcbConnection::open(display);
    if (!connection)
        throw ScreenCaptureError("The X server could not be reached.");
    return std::move(*connection);
}

bool hasExtension(xcb_connection_t* connection, xcb_extension_t* extension)
{
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data && data->present;
}

// The smallest area holding both.
ScreenArea enclosing(const ScreenArea& a, const ScreenArea& b)
{
    // {10, 10, 20, 20} and {50, 10, 10, 40} reach right to 60 and down to 50, which gives {10, 10,
    // 50, 40}.
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.width, b.x + b.width) - left, std::max(a.y + a.height, b.y + b.height) - top};
}

// The colour of most of the pixels of `areas` of a BGRA picture `width` pixels wide, from a few
// thousand of them spread evenly; a desktop of many colours is judged by its first few dozen.
std::array<std::uint8_t, 4> mostSeenColour(const std::uint8_t* pixels, int width, const std::vector<ScreenArea>& areas)
{
    std::size_t total = 0;
    for (const ScreenArea& area : areas)
        total += static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
    // 1920 x 1080 pixels are 2,073,600, so every 506th is taken, about 4,100 samples; areas of
    // fewer than 4,096 pixels are sampled whole.
    const std::size_t step = std::max<std::size_t>(1, total / 4096);
    std::vector<std::pair<std::uint32_t, int>> counts; // colour, samples
    std::size_t next = 0; // the next sample, counted over all the areas' pixels row by row
    std::size_t passed = 0;
    for (const ScreenArea& area : areas) {
        for (int y = area.y; y < area.y + area.height; ++y) {
            // The step runs on across row ends: with rows of 100 pixels and a step of 30, the
            // first row is sampled at 0, 30, 60 and 90, the second at 20, 50 and 80, so the
            // samples do not line up in columns.
            for (; next < passed + static_cast<std::size_t>(area.width); next += step) {
                const int x = area.x + static_cast<int>(next - passed);
                const std::uint8_t* pixel = pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
                const std::uint32_t colour = pixel[0] | (std::uint32_t {pixel[1]} << 8) | (std::uint32_t {pixel[2]} << 16);
                const auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& count) { return count.first == colour; });
                // Once 64 colours are known a new one is passed over, while the known ones go on
                // being counted; this bounds the linear search.
                if (found != counts.end())
                    ++found->second;
                else if (counts.size() < 64)
                    counts.emplace_back(colour, 1);
            }
            passed += static_cast<std::size_t>(area.width);
        }
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
        [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == counts.end())
        return {0, 0, 0, 0xFF};
    return {static_cast<std::uint8_t>(most->first), static_cast<std::uint8_t>(most->first >> 8),
        static_cast<std::uint8_t>(most->first >> 16), 0xFF};
}

// `areas` cut by every one of `holes`.
std::vector<ScreenArea> outsideAll(std::vector<ScreenArea> areas, const std::vector<ScreenArea>& holes)
{
    for (const ScreenArea& hole : holes)
        areas = areasOutside(areas, hole);
    return areas;
}

std::vector<xcb_rectangle_t> rectanglesOf(const std::vector<ScreenArea>& areas)
{
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(areas.size());
    for (const ScreenArea& area : areas)
        rectangles.push_back({static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
            static_cast<std::uint16_t>(area.width), static_cast<std::uint16_t>(area.height)});
    return rectangles;
}

} // namespace

XcbScreenGrabber::XcbScreenGrabber(const std::string& display)
    : m_x11(connectTo(display))
    , m_connection(m_x11.get())
    , m_root(m_x11.root())
    , m_rootWidth(m_x11.rootWidth())
    , m_rootHeight(m_x11.rootHeight())
{
    // Without either extension the capture cannot work, so construction fails here, before a
    // capture thread exists. Shapes, damage and pointer events are optional and only asked about
    // further down.
    if (m_root == 0 || !hasExtension(m_connection, &xcb_shm_id) || !hasExtension(m_connection, &xcb_composite_id))
        throw ScreenCaptureError("The X server offers no shared-memory or composite capture.");
    // A client has to state the version it speaks before using these extensions; the answers are
    // dropped.
    own(xcb_composite_query_version_reply(m_connection, xcb_composite_query_version(m_connection, 0, 4), nullptr));
    own(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 4, 0), nullptr));
    m_pidAtom = internAtom(m_connection, "_NET_WM_PID");
    m_wmStateAtom = internAtom(m_connection, "WM_STATE");
    m_rootPixmapAtoms = {internAtom(m_connection, "_XROOTPMAP_ID"), internAtom(m_connection, "ESETROOT_PMAP_ID")};
    m_hasShapes = hasExtension(m_connection, &xcb_shape_id);
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); screen.rem > 0; xcb_screen_next(&screen))
        if (screen.data->root == m_root)
            m_rootDepth = screen.data->root_depth;
    if (hasExtension(m_connection, &xcb_damage_id)
        && own(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr))) {
        m_hasDamage = true;
        m_damageEvent = xcb_get_extension_data(m_connection, &xcb_damage_id)->first_event;
        m_rootDamage = xcb_generate_id(m_connection);
        // NON_EMPTY reports once when the damage goes from none to some and then stays silent
        // until it is subtracted, so m_damaged has to keep the report until that is done.
        xcb_damage_create(m_connection, m_rootDamage, m_root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        m_damageRegion = xcb_generate_id(m_connection);
        xcb_xfixes_create_region(m_connection, m_damageRegion, 0, nullptr);
        const std::uint32_t windows = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // Reports windows that are mapped, moved, restacked or destroyed directly under the root,
        // which collectDamage() turns into m_stackReported.
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &windows);
        followPointer();
    }
}

void XcbScreenGrabber::followPointer()
{
    if (!hasExtension(m_connection, &xcb_input_id))
        return;
    const auto version = own(xcb_input_xi_query_version_reply(m_connection,
        xcb_input_xi_query_version(m_connection, 2, 2), nullptr));
    // Raw events reach the root whatever grabs are active from version 2.1 on.
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
        return;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    // Both requests are sent before either is checked, which saves a round trip. If one fails,
    // m_followsPointer stays false: pointerMoved() then asks the server each time, and
    // awaitsChange() refuses to sleep while the cursor is shown.
    const xcb_void_cookie_t motion = xcb_input_xi_select_events_checked(m_connection, m_root, 1, &mask.head);
    const xcb_void_cookie_t image = xcb_xfixes_select_cursor_input_checked(m_connection, m_root,
        XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
    const auto motionError = own(xcb_request_check(m_connection, motion));
    const auto imageError = own(xcb_request_check(m_connection, image));
    if (motionError || imageError)
        return;
    m_inputOpcode = xcb_get_extension_data(m_connection, &xcb_input_id)->major_opcode;
    m_followsPointer = true;
}

// A canvas a frame shows; it goes back to its grabber with the frame's last reader, or is simply
// let go when the grabber is gone (the server forgets a closed connection's segments).
struct XcbScreenGrabber::CanvasLease {
    std::weak_ptr<CanvasReturns> home;
    SharedMemory memory;

    ~CanvasLease()
    {
        // Locking the weak pointer keeps the list alive while the canvas is put back, even if the
        // grabber is being destroyed; the guard is declared after it and so unlocks the mutex
        // before the list can go.
        if (const auto returns = home.lock()) {
            const std::lock_guard lock(returns->mutex);
            --returns->out;
            returns->returned.push_back(memory);
            return;
        }
        shmdt(memory.bytes);
    }
};

// Catches canvases that came back after the grabber had emptied the list. Only this process's
// mapping is undone, since the connection may be closed by now.
XcbScreenGrabber::CanvasReturns::~CanvasReturns()
{
    for (const SharedMemory& memory : returned)
        shmdt(memory.bytes);
}

XcbScreenGrabber::~XcbScreenGrabber()
{
    if (m_stage != 0) {
        xcb_free_gc(m_connection, m_stagePen);
        xcb_free_pixmap(m_connection, m_stage);
    }
    releaseShm(m_shm);
    releaseShm(m_canvas);
    for (SharedMemory& spare : m_spareCanvases)
        releaseShm(spare);
    // Swapped out so that the mutex is not held while the segments are released. The connection is
    // still open here, so the server is told as well; canvases still in frames are left to their
    // leases.
    std::vector<SharedMemory> returned;
    {
        const std::lock_guard lock(m_returns->mutex);
        returned.swap(m_returns->returned);
    }
    for (SharedMemory& memory : returned)
        releaseShm(memory);
}

ScreenArea XcbScreenGrabber::displayRegion(std::uint32_t displayID)
{
    // Both questions go out before the first answer is awaited.
    const xcb_get_geometry_cookie_t size = xcb_get_geometry(m_connection, m_root);
    // The root's own id stands for the whole screen and needs no monitor list.
    const bool whole = displayID == m_root;
    const xcb_randr_get_monitors_cookie_t monitorsAsked
        = whole ? xcb_randr_get_monitors_cookie_t {} : xcb_randr_get_monitors(m_connection, m_root, 1);
    const auto geometry = own(xcb_get_geometry_reply(m_connection, size, nullptr));
    if (geometry) {
        // The size is taken anew each time, since the screen can be resized while the stream runs;
        // without an answer the last known one stays.
        m_rootWidth = geometry->width;
        m_rootHeight = geometry->height;
    }
    if (whole)
        return {0, 0, m_rootWidth, m_rootHeight};
    const auto monitors = own(xcb_randr_get_monitors_reply(m_connection, monitorsAsked, nullptr));
    if (!monitors)
        throw ScreenCaptureError("The display is not available.");
    for (auto iterator = xcb_randr_get_monitors_monitors_iterator(monitors.get()); iterator.rem > 0;
         xcb_randr_monitor_info_next(&iterator)) {
        const xcb_randr_monitor_info_t* monitor = iterator.data;
        // A monitor with outputs is known by its first one, a monitor without any by its name
        // atom; further outputs of the same monitor do not match.
        const bool named = xcb_randr_monitor_info_outputs_length(monitor) > 0
            ? xcb_randr_monitor_info_outputs(monitor)[0] == displayID
            : monitor->name == displayID;
        if (!named)
            continue;
        // Keep the area on the root window, where the pixels are.
        const int x = std::clamp<int>(monitor->x, 0, m_rootWidth);
        const int y = std::clamp<int>(monitor->y, 0, m_rootHeight);
        // On a root 1920 wide a monitor at 1800 with width 300 keeps 1800 to 1920, so 120 pixels;
        // one wholly outside keeps none and counts as unavailable.
        const int right = std::clamp<int>(monitor->x + monitor->width, 0, m_rootWidth);
        const int bottom = std::clamp<int>(monitor->y + monitor->height, 0, m_rootHeight);
        if (right - x < 1 || bottom - y < 1)
            break;
        return {x, y, right - x, bottom - y};
    }
    throw ScreenCaptureError("The display is not available.");
}

void XcbScreenGrabber::checkTarget(const ScreenContentFilter& filter)
{
    if (filter.kind == ScreenContentFilter::Kind::display) {
        static_cast<void>(displayRegion(filter.displayID));
        return;
    }
    if (!own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, filter.windowID), nullptr)))
        throw ScreenCaptureError("The window is gone.");
}

void XcbScreenGrabber::releaseShm(SharedMemory& memory)
{
    if (!memory.bytes)
        return;
    // The server is told to let go first, then this process unmaps. Clearing the entry makes a
    // second release do nothing and lets ensureShm() allocate again.
    xcb_shm_detach(m_connection, memory.segment);
    shmdt(memory.bytes);
    memory = {};
}

void XcbScreenGrabber::ensureShm(SharedMemory& memory, std::size_t bytes)
{
    // A big enough segment is reused for a smaller picture. Otherwise the old contents are lost
    // and the segment id changes, so callers have to read memory.segment after this call, not
    // before.
    if (memory.bytes && memory.size >= bytes)
        return;
    releaseShm(memory);
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        throw ScreenCaptureError("Shared memory for the capture could not be had.");
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        throw ScreenCaptureError("Shared memory for the capture could not be had.");
    }
    const std::uint32_t segment = xcb_generate_id(m_connection);
    // The check waits until the server has attached, so that the removal mark below comes after
    // both sides have mapped the segment.
    const auto error = own(xcb_request_check(m_connection,
        xcb_shm_attach_checked(m_connection, segment, static_cast<std::uint32_t>(id), 0)));
    // Marked for removal at once: the segment goes away with the last process that maps it.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        shmdt(address);
        throw ScreenCaptureError("The X server could not share memory with the capture.");
    }
    memory = {segment, static_cast<std::uint8_t*>(address), bytes};
}

void XcbScreenGrabber::ensureCanvas(int width, int height)
{
    m_canvasWidth = width;
    m_canvasHeight = height;
    const std::size_t bytes = std::max<std::size_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 4);
    {
        const std::lock_guard lock(m_returns->mutex);
        for (SharedMemory& returned : m_returns->returned)
            m_spareCanvases.push_back(returned);
        m_returns->returned.clear();
    }
    // A canvas handed out last time is replaced by a spare one big enough; smaller ones are let go.
    while (!m_canvas.bytes && !m_spareCanvases.empty()) {
        m_canvas = m_spareCanvases.back();
        m_spareCanvases.pop_back();
        if (m_canvas.size < bytes)
            releaseShm(m_canvas);
    }
    constexpr std::size_t keptSpares = 4;
    // Keeps at most four spares. For size only the last one is looked at, so a small one further
    // down stays until it reaches the end.
    while (m_spareCanvases.size() > keptSpares || (!m_spareCanvases.empty() && m_spareCanvases.back().size < bytes)) {
        releaseShm(m_spareCanvases.back());
        m_spareCanvases.pop_back();
    }
    ensureShm(m_canvas, bytes);
}

std::optional<PixelBufferRef> XcbScreenGrabber::handOverCanvas(const ScreenCaptureConfiguration& configuration, int kept)
{
    // An empty optional means the canvas does not suit the configuration and has to go through the
    // fitter; an optional holding a null frame, further down, means the readers still hold enough
    // and this frame is dropped. Rows must be packed, as the server writes them width * 4 bytes
    // apart.
    const auto layout = PixelLayout::of(pixelFormatBGRA, m_canvasWidth, m_canvasHeight);
    if (!layout || configuration.width != m_canvasWidth || configuration.height != m_canvasHeight
        || layout->planes[0].bytesPerRow != static_cast<std::size_t>(m_canvasWidth) * 4
        || layout->byteCount > m_canvas.size)
        return std::nullopt;
    {
        const std::lock_guard lock(m_returns->mutex);
        // With a queue depth of 3 and the grabber keeping the last frame itself, kept is 1 and up
        // to 4 canvases may be out; the fifth is refused.
        if (m_returns->out >= std::max(configuration.queueDepth, 1) + kept)
            return PixelBufferRef();
        ++m_returns->out;
    }
    auto lease = std::make_shared<CanvasLease>();
    lease->home = m_returns;
    // Leaves m_canvas empty, so the next ensureCanvas() takes another segment and cannot write
    // over the frame being read.
    lease->memory = std::exchange(m_canvas, SharedMemory {});
    // Read before the lease is moved in the call below, as the order in which arguments are
    // evaluated is not fixed.
    std::uint8_t* const bytes = lease->memory.bytes;
    PixelBufferRef frame = PixelBuffer::view(*layout, bytes, std::move(lease));
    if (frame)
        frame->setAlphaUndefined(true);
    return frame;
}

void XcbScreenGrabber::ensureRedirected()
{
    if (m_redirected)
        return;
    // Automatic redirection keeps every top-level window's picture whole, covered or not, while
    // the server still paints the screen; it ends with this connection.
    xcb_composite_redirect_subwindows(m_connection, m_root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    m_redirected = true;
}

bool XcbScreenGrabber::readInto(SharedMemory& memory, std::size_t offset, std::uint32_t drawable, const ScreenArea& area)
{
    if (area.width < 1 || area.height < 1)
        return false;
    ensureShm(memory, offset + static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4);
    const auto reply = own(xcb_shm_get_image_reply(m_connection,
        xcb_shm_get_image(m_connection, drawable, static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
            static_cast<std::uint16_t>(area.width), static_cast<std::uint16_t>(area.height), ~0u,
            XCB_IMAGE_FORMAT_Z_PIXMAP, memory.segment, static_cast<std::uint32_t>(offset)),
        nullptr));
    // Both depths are taken as 4 bytes a pixel; another depth would lay the bytes out differently.
    // An area reaching outside the drawable is an error on the server, which leaves no reply and
    // so returns false.
    return reply && (reply->depth == 24 || reply->depth == 32);
}

bool XcbScreenGrabber::readDrawable(std::uint32_t drawable, const ScreenArea& area)
{
    return readInto(m_shm, 0, drawable, area);
}

void XcbScreenGrabber::placeRead(const ScreenArea& read, const ScreenArea& part)
{
    // Both areas are in canvas coordinates, and m_shm holds the rows of the read without gaps. For
    // read {10, 20, 50, 40} and part {30, 25, 10, 5}, the first row copied starts at pixel (25 -
    // 20) * 50 + (30 - 10) = 270 of m_shm.
    const int left = std::max({part.x, read.x, 0});
    const int right = std::min({part.x + part.width, read.x + read.width, m_canvasWidth});
    if (right <= left)
        return;
    const int top = std::max({part.y, read.y, 0});
    const int bottom = std::min({part.y + part.height, read.y + read.height, m_canvasHeight});
    for (int y = top; y < bottom; ++y) {
        std::memcpy(m_canvas.bytes + (static_cast<std::size_t>(y) * m_canvasWidth + left) * 4,
            m_shm.bytes + (static_cast<std::size_t>(y - read.y) * read.width + (left - read.x)) * 4,
            static_cast<std::size_t>(right - left) * 4);
    }
}

void XcbScreenGrabber::ensureStage(int width, int height)
{
    // Kept from frame to frame while the size stays, with the last frame's pixels still on it; so
    // every area of a new picture has to be painted here or filled on the canvas afterwards.
    if (m_stage != 0 && m_stageWidth == width && m_stageHeight == height)
        return;
    if (m_stage != 0) {
        xcb_free_gc(m_connection, m_stagePen);
        xcb_free_pixmap(m_connection, m_stage);
    }
    m_stage = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, static_cast<std::uint8_t>(m_rootDepth), m_stage, m_root,
        static_cast<std::uint16_t>(std::max(width, 1)), static_cast<std::uint16_t>(std::max(height, 1)));
    // The screen copied as it shows, windows included; no event for each copy.
    m_stagePen = xcb_generate_id(m_connection);
    // The values follow the order of the mask's bits, subwindow mode before graphics exposures.
    const std::uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
    xcb_create_gc(m_connection, m_stagePen, m_stage, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
    m_stageWidth = width;
    m_stageHeight = height;
}

void XcbScreenGrabber::copyToStage(std::uint32_t drawable, const std::vector<ScreenArea>& areas, int offsetX, int offsetY)
{
    // The offset leads from the picture to the drawable: with the region at 1920 and a window at
    // 2000, picture x 100 is read from 100 + 1920 - 2000 = 20 in the window's pixmap.
    for (const ScreenArea& area : areas)
        xcb_copy_area(m_connection, drawable, m_stage, m_stagePen, static_cast<std::int16_t>(area.x + offsetX),
            static_cast<std::int16_t>(area.y + offsetY), static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
            static_cast<std::uint16_t>(area.width), static_cast<std::uint16_t>(area.height));
}

std::array<unsigned int, 2> XcbScreenGrabber::askRootPixmap()
{
    std::array<unsigned int, 2> asked {};
    // A sequence of 0 marks a property not asked for, which tileRootPixmap() skips; the sequence
    // number is all a cookie holds, so the answer can be fetched with it later.
    for (std::size_t index = 0; index < asked.size(); ++index)
        if (m_rootPixmapAtoms[index] != XCB_ATOM_NONE)
            asked[index] = xcb_get_property(m_connection, 0, m_root, m_rootPixmapAtoms[index], XCB_ATOM_PIXMAP, 0, 1).sequence;
    return asked;
}

bool XcbScreenGrabber::tileRootPixmap(const ScreenArea& region, const std::vector<ScreenArea>& areas,
    const std::array<unsigned int, 2>& asked)
{
    bool tiled = false;
    for (const unsigned int question : asked) {
        if (question == 0)
            continue;
        // Every answer is taken, also after the wallpaper was laid.
        const auto property = own(xcb_get_property_reply(m_connection, {question}, nullptr));
        if (tiled || areas.empty() || !property || xcb_get_property_value_length(property.get()) < 4)
            continue;
        const auto pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
        const auto size = own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, pixmap), nullptr));
        // A tile has to have the depth of the drawable it fills, and a property whose pixmap is
        // gone gives no size. In either case the next property is tried.
        if (!size || size->width == 0 || size->height == 0 || size->depth != m_rootDepth)
            continue;
        // A background pixmap is laid in tiles from the root's corner; a wallpaper's one covers it.
        const std::uint32_t tiles[] = {XCB_FILL_STYLE_TILED, pixmap,
            static_cast<std::uint32_t>(static_cast<std::uint16_t>(-region.x)),
            static_cast<std::uint32_t>(static_cast<std::uint16_t>(-region.y))};
        // The origin is a signed 16-bit number in the low half of its word: a region at x 1920
        // gives -1920, sent as 63616, which starts the tiles at the root's corner, left of the
        // stage.
        xcb_change_gc(m_connection, m_stagePen,
            XCB_GC_FILL_STYLE | XCB_GC_TILE | XCB_GC_TILE_STIPPLE_ORIGIN_X | XCB_GC_TILE_STIPPLE_ORIGIN_Y, tiles);
        const std::vector<xcb_rectangle_t> rectangles = rectanglesOf(areas);
        xcb_poly_fill_rectangle(m_connection, m_stage, m_stagePen, static_cast<std::uint32_t>(rectangles.size()),
            rectangles.data());
        const std::uint32_t solid = XCB_FILL_STYLE_SOLID;
        xcb_change_gc(m_connection, m_stagePen, XCB_GC_FILL_STYLE, &solid);
        tiled = true;
    }
    return tiled;
}

void XcbScreenGrabber::fillRootColour(const std::vector<ScreenArea>& areas)
{
    const std::size_t rowBytes = static_cast<std::size_t>(m_canvasWidth) * 4;
    for (const ScreenArea& area : areas)
        static_cast<void>(PixelImage::fillBGRA(m_canvas.bytes + static_cast<std::size_t>(area.y) * rowBytes
                + static_cast<std::size_t>(area.x) * 4,
            area.width, area.height, rowBytes, m_rootColour));
}

std::int32_t XcbScreenGrabber::processOf(std::uint32_t window)
{
    const auto known = m_processes.find(window);
    if (known != m_processes.end())
        return known->second;
    // A window without a usable process id is remembered too, as -1, and not asked again while it
    // stays in the stack; a value beyond the signed range counts as none.
    std::int32_t processID = -1;
    const auto reply = own(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (reply && xcb_get_property_value_length(reply.get()) >= 4) {
        const std::uint32_t value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        if (value > 0 && value <= 0x7FFFFFFF)
            processID = static_cast<std::int32_t>(value);
    }
    m_processes[window] = processID;
    return processID;
}

// Sorts the windows into composed and kept out, works out from the top what each one leaves
// visible, lets the server paint all it can on the stage and reads that once; what could not be
// copied there is patched on the canvas afterwards. Returns false only when the stage itself could
// not be read.
bool XcbScreenGrabber::composeDisplay(const ScreenContentFilter& filter, const ScreenArea& region,
    const std::vector<StackedWindow>& stack)
{
    ensureRedirected();
    ensureStage(region.width, region.height);
    // Answered while the server copies the windows.
    const std::array<unsigned int, 2> wallpaperAsked = askRootPixmap();
    m_composed.clear();
    std::map<std::uint32_t, std::int32_t> seen;
    std::map<std::uint32_t, std::uint32_t> clients;
    // The windows that go on the picture, bottom first: their parts on it, and what of those the
    // composed windows above leave to show.
    struct Composed {
        const StackedWindow* window;
        std::vector<ScreenArea> parts;
        std::vector<ScreenArea> shown;
        xcb_void_cookie_t named {};
    };
    std::vector<Composed> composed;
    std::vector<ScreenArea> keptOut;
    const ScreenArea picture {0, 0, region.width, region.height};
    const auto onPicture = [&](const ScreenArea& part) {
        return intersection({part.x - region.x, part.y - region.y, part.width, part.height}, picture);
    };
    for (const StackedWindow& window : stack) {
        const std::uint32_t client = window.client;
        const std::int32_t processID = processOf(client);
        seen[window.window] = processID;
        seen[client] = processID;
        // A window the manager has not framed yet is asked again next time.
        if (client != window.window)
            clients[window.window] = client;
        const bool excepted = filter.exceptedWindowIDs.count(window.window) != 0 || filter.exceptedWindowIDs.count(client) != 0;
        // An exception outweighs only the exclusion of its process: with process 700 kept out, an
        // excepted window of it shows, but a window that is itself excluded stays out even if
        // excepted.
        const bool excluded = filter.excludedWindowIDs.count(window.window) != 0 || filter.excludedWindowIDs.count(client) != 0
            || (processID >= 0 && filter.excludedProcessIDs.count(processID) != 0 && !excepted);
        Composed entry {&window, {}, {}};
        for (const ScreenArea& part : window.parts)
            if (const ScreenArea on = onPicture(part); on.width > 0)
                (excluded ? keptOut : entry.parts).push_back(on);
        if (excluded || entry.parts.empty())
            continue;
        m_composed.insert(window.window);
        composed.push_back(std::move(entry));
    }
    // Top first, each window keeps what the ones above leave; a kept-out window hides nothing.
    std::vector<ScreenArea> painted;
    // A window spanning 0 to 100 over one spanning 50 to 150 leaves the lower one 100 to 150.
    // Whole parts go into painted, not just the visible rest, as overlaps make no difference when
    // cutting.
    for (auto entry = composed.rbegin(); entry != composed.rend(); ++entry) {
        entry->shown = outsideAll(entry->parts, painted);
        painted.insert(painted.end(), entry->parts.begin(), entry->parts.end());
    }
    // Where no composed window paints, the desktop: bare on the screen, or beneath kept-out windows.
    const std::vector<ScreenArea> desktop = outsideAll({picture}, painted);
    // Kept apart from desktop, because a copy of the root brings along whatever window shows
    // there, so it may be taken only where no kept-out window is.
    const std::vector<ScreenArea> bare = outsideAll(desktop, keptOut);
    for (Composed& entry : composed) {
        // A picture of another depth cannot be copied: it is read onto the canvas afterwards.
        if (entry.window->depth != m_rootDepth)
            continue;
        const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
        // Checked so that a window that closed since the list was made can be found later; its
        // copy then fails too and leaves old pixels on the stage.
        entry.named = xcb_composite_name_window_pixmap_checked(m_connection, entry.window->window, pixmap);
        copyToStage(pixmap, entry.shown, region.x - entry.window->x, region.y - entry.window->y);
        xcb_free_pixmap(m_connection, pixmap);
    }
    // The desktop goes where no window does, so after them.
    const bool wallpaper = tileRootPixmap(region, desktop, wallpaperAsked);
    if (!wallpaper)
        copyToStage(m_root, bare, region.x, region.y);
    const bool read = readInto(m_canvas, 0, m_stage, picture);
    // The answer came after every error of the requests before it: no further round trip.
    std::vector<const Composed*> unread;
    // Each check also collects its cookie's answer, so it is made even when the window has nothing
    // to show.
    for (const Composed& entry : composed)
        if (entry.window->depth == m_rootDepth && own(xcb_request_check(m_connection, entry.named)))
            unread.push_back(&entry);
    // Forget windows that closed, so a reused id is asked for its client and process again.
    m_processes.swap(seen);
    m_clients.swap(clients);
    if (!read)
        return false;
    if (!wallpaper) {
        // X hands out no window's background colour. The screen shows it wherever no window covers
        // the root, and the colour seen most there fills what lay beneath the windows kept out; a
        // desktop wholly covered keeps the colour seen last.
        if (!bare.empty())
            m_rootColour = mostSeenColour(m_canvas.bytes, m_canvasWidth, bare);
        // Nothing was painted on the stage beneath the kept-out windows, so older pixels may still
        // be there and have to be filled over. Adding each part to covered keeps overlapping
        // windows from being filled twice.
        std::vector<ScreenArea> beneath;
        std::vector<ScreenArea> covered = painted;
        for (const ScreenArea& part : keptOut) {
            const std::vector<ScreenArea> pieces = outsideAll({part}, covered);
            beneath.insert(beneath.end(), pieces.begin(), pieces.end());
            covered.push_back(part);
        }
        fillRootColour(beneath);
    }
    for (const Composed& entry : composed) {
        if (entry.window->depth == m_rootDepth || entry.shown.empty())
            continue;
        const StackedWindow& window = *entry.window;
        // An example is a window of depth 32 on a root of depth 24. One read of the box around its
        // visible parts goes to m_shm, and placeRead() then takes just those parts, so the rest of
        // the box does not cover the windows above.
        ScreenArea bounds = entry.shown.empty() ? ScreenArea {} : entry.shown.front();
        for (const ScreenArea& part : entry.shown)
            bounds = enclosing(bounds, part);
        const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
        xcb_composite_name_window_pixmap(m_connection, window.window, pixmap);
        if (readDrawable(pixmap, {bounds.x + region.x - window.x, bounds.y + region.y - window.y, bounds.width, bounds.height}))
            for (const ScreenArea& part : entry.shown)
                placeRead(bounds, part);
        else
            unread.push_back(&entry);
        xcb_free_pixmap(m_connection, pixmap);
    }
    // A window that could not be read shows the desktop's colour.
    for (const Composed* entry : unread)
        fillRootColour(entry->shown);
    return true;
}

bool XcbScreenGrabber::captureWindow(std::uint32_t windowID, ScreenArea& region)
{
    const auto attributes = own(xcb_get_window_attributes_reply(m_connection,
        xcb_get_window_attributes(m_connection, windowID), nullptr));
    const auto geometry = own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, windowID), nullptr));
    if (!attributes || !geometry)
        throw ScreenCaptureError("The window is gone.");
    // An unmapped window has no picture to read; it yields no frame but does not end the stream,
    // unlike a window that is gone.
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    // The picture of a managed window lives in the pixmap of its top-level frame.
    xcb_window_t top = windowID;
    for (;;) {
        // Climbs parent by parent to the window just below the root; each step is a round trip,
        // and a window closing on the way ends it with an exception.
        const auto tree = own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, top), nullptr));
        if (!tree)
            throw ScreenCaptureError("The window is gone.");
        if (tree->parent == m_root || tree->parent == XCB_NONE)
            break;
        top = tree->parent;
    }
    const auto inTop = own(xcb_translate_coordinates_reply(m_connection,
        xcb_translate_coordinates(m_connection, windowID, top, 0, 0), nullptr));
    const auto onRoot = own(xcb_translate_coordinates_reply(m_connection,
        xcb_translate_coordinates(m_connection, windowID, m_root, 0, 0), nullptr));
    const auto topGeometry = own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, top), nullptr));
    if (!inTop || !onRoot || !topGeometry)
        throw ScreenCaptureError("The window is gone.");
    region = {onRoot->dst_x, onRoot->dst_y, geometry->width, geometry->height};
    ensureCanvas(region.width, region.height);
    ensureRedirected();
    // The named pixmap starts at the outer corner of the border. A window that is itself top-level
    // skips its own border; a client at 5 inside a frame with a border of 1 starts at 5 + 1 = 6.
    const int offsetX = top == windowID ? geometry->border_width : inTop->dst_x + topGeometry->border_width;
    const int offsetY = top == windowID ? geometry->border_width : inTop->dst_y + topGeometry->border_width;
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    xcb_composite_name_window_pixmap(m_connection, top, pixmap);
    const bool copied = readInto(m_canvas, 0, pixmap, {offsetX, offsetY, region.width, region.height});
    xcb_free_pixmap(m_connection, pixmap);
    return copied;
}

void XcbScreenGrabber::drawPointer(const ScreenArea& region, unsigned int asked)
{
    // Waits for the answer to the request whose sequence number was passed in. Without one the
    // picture goes out without a pointer, and the position remembered for pointerMoved() stays as
    // it was.
    const auto cursor = own(xcb_xfixes_get_cursor_image_reply(m_connection, {asked}, nullptr));
    if (!cursor)
        return;
    m_cursorSerial = cursor->cursor_serial;
    m_cursorX = cursor->x;
    m_cursorY = cursor->y;
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(cursor.get());
    // The hot spot is the pixel at the pointer's position, so a cursor at 500 with xhot 4 on a
    // region starting at 100 is drawn from 396.
    const int originX = cursor->x - cursor->xhot - region.x;
    const int originY = cursor->y - cursor->yhot - region.y;
    for (int row = 0; row < cursor->height; ++row) {
        const int y = originY + row;
        if (y < 0 || y >= m_canvasHeight)
            continue;
        for (int column = 0; column < cursor->width; ++column) {
            const int x = originX + column;
            if (x < 0 || x >= m_canvasWidth)
                continue;
            // Premultiplied ARGB: the cursor's colour plus what its alpha leaves of the picture.
            const std::uint32_t pixel = pixels[row * cursor->width + column];
            const std::uint32_t alpha = pixel >> 24;
            if (alpha == 0)
                continue;
            std::uint8_t* target = m_canvas.bytes + (static_cast<std::size_t>(y) * m_canvasWidth + x) * 4;
            for (int channel = 0; channel < 3; ++channel) {
                const std::uint32_t source = (pixel >> (8 * channel)) & 0xFF;
                // A premultiplied source of 100 with alpha 128 over 200 gives 100 + 200 * 127 /
                // 255 = 199. The cap at 255 catches a cursor whose colour exceeds its alpha.
                target[channel] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255,
                    source + target[channel] * (255 - alpha) / 255));
            }
        }
    }
}

void XcbScreenGrabber::collectDamage()
{
    const std::uint8_t cursorEvent = xcb_get_extension_data(m_connection, &xcb_xfixes_id)->first_event
        + XCB_XFIXES_CURSOR_NOTIFY;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // Errors of requests nobody waits for (a window that closed meanwhile) end here too.
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
            // Only what still shows counts: a window that left took its damage with it.
            const std::uint32_t damage = reinterpret_cast<xcb_damage_notify_event_t*>(event)->damage;
            const bool watched = damage == m_rootDamage
                || std::any_of(m_windowDamage.begin(), m_windowDamage.end(),
                    [damage](const auto& window) { return window.second == damage; });
            if (watched)
                m_damaged.insert(damage);
        } else if (type == XCB_MAP_NOTIFY || type == XCB_UNMAP_NOTIFY || type == XCB_CONFIGURE_NOTIFY
            || type == XCB_DESTROY_NOTIFY || type == XCB_REPARENT_NOTIFY || type == XCB_CIRCULATE_NOTIFY) {
            m_stackReported = true;
        } else if (m_followsPointer && type == cursorEvent) {
            m_pointerReported = true;
        } else if (m_followsPointer && type == XCB_GE_GENERIC
            && reinterpret_cast<xcb_ge_generic_event_t*>(event)->extension == m_inputOpcode) {
            m_pointerReported = true;
        }
        std::free(event);
    }
}

bool XcbScreenGrabber::changeReported(const ScreenCaptureConfiguration& configuration)
{
    collectDamage();
    return !m_damaged.empty() || m_stackReported || (configuration.showsCursor && m_pointerReported);
}

int XcbScreenGrabber::fileDescriptor() const
{
    return xcb_get_file_descriptor(m_connection);
}

bool XcbScreenGrabber::awaitsChange(const ScreenContentFilter& filter, const ScreenCaptureConfiguration& configuration) const
{
    // True only when the next grab would need a change to yield a frame: the last one went out,
    // nothing was reconfigured and still frames are not repeated. Without the damage extension
    // m_sight is never set, so the thread goes on looking at its interval.
    return m_sight && m_lastFrame && !configuration.repeatsStillFrames && m_sight->filter == filter
        && m_sight->configuration == configuration && (!configuration.showsCursor || m_followsPointer);
}

bool XcbScreenGrabber::pointerMoved(bool reported)
{
    // With pointer events on, silence means it did not move and saves the round trip; otherwise
    // the answer is compared with what drawPointer() noted, and no answer counts as moved.
    if (m_followsPointer && !reported)
        return false;
    const auto cursor = own(xcb_xfixes_get_cursor_image_reply(m_connection,
        xcb_xfixes_get_cursor_image(m_connection), nullptr));
    return !cursor || cursor->cursor_serial != m_cursorSerial || cursor->x != m_cursorX || cursor->y != m_cursorY;
}

bool XcbScreenGrabber::unchanged(const ScreenContentFilter& filter, const ScreenCaptureConfiguration& configuration,
    const ScreenArea& region, const std::vector<StackedWindow>& stack, bool pointerReported)
{
    // The stack comparison catches windows that moved, came or went; without exclusions the stack
    // is empty on both sides and the root's damage has to tell.
    if (!m_sight || !m_lastFrame || !(m_sight->filter == filter) || !(m_sight->configuration == configuration)
        || !(m_sight->region == region) || m_sight->stack != stack)
        return false;
    // What needs no question to the server is settled first.
    for (const auto& watched : m_windowDamage)
        if (m_damaged.count(watched.second) != 0)
            return false;
    if (m_damaged.count(m_rootDamage) == 0)
        return !(configuration.showsCursor && pointerMoved(pointerReported));
    if (!filter.excludesAnything())
        return false;
    // On a composed picture only what the desktop's bare background shows counts: the rest of the
    // screen lies under windows, whose own damage tells whether they changed, or under windows
    // kept out, whose changes do not show.
    xcb_damage_subtract(m_connection, m_rootDamage, XCB_NONE, m_damageRegion);
    // Subtracting moved the damage into m_damageRegion and lets the server report anew; the mark
    // has to go with it, or a change hidden under windows would be looked at again every frame.
    m_damaged.erase(m_rootDamage);
    const auto damage = own(xcb_xfixes_fetch_region_reply(m_connection,
        xcb_xfixes_fetch_region(m_connection, m_damageRegion), nullptr));
    if (!damage)
        return false;
    const xcb_rectangle_t* rectangles = xcb_xfixes_fetch_region_rectangles(damage.get());
    for (int index = 0; index < xcb_xfixes_fetch_region_rectangles_length(damage.get()); ++index) {
        const ScreenArea area {rectangles[index].x, rectangles[index].y, rectangles[index].width, rectangles[index].height};
        const ScreenArea shown = intersection(area, region);
        if (shown.width == 0)
            continue;
        // A rectangle counts as covered only if a single part holds all of it; one split between
        // two windows is taken as a change, which costs a read but misses nothing.
        const bool covered = std::any_of(stack.begin(), stack.end(), [&](const StackedWindow& window) {
            return std::any_of(window.parts.begin(), window.parts.end(),
                [&](const ScreenArea& part) { return intersection(part, shown) == shown; });
        });
        if (!covered)
            return false;
    }
    return !(configuration.showsCursor && pointerMoved(pointerReported));
}

void XcbScreenGrabber::watchWindows(const ScreenContentFilter& filter, const std::vector<StackedWindow>& stack)
{
    std::map<std::uint32_t, std::uint32_t> watched;
    // Without exclusions the root's damage alone is used, and all window watches are dropped.
    if (filter.excludesAnything()) {
        for (const StackedWindow& window : stack) {
            if (m_composed.count(window.window) == 0)
                continue;
            // A window still composed keeps its damage object and whatever that has gathered;
            // moving the entry out leaves in m_windowDamage just the ones to destroy.
            const auto known = m_windowDamage.find(window.window);
            if (known != m_windowDamage.end()) {
                watched.insert(*known);
                m_windowDamage.erase(known);
                continue;
            }
            const std::uint32_t damage = xcb_generate_id(m_connection);
            xcb_damage_create(m_connection, damage, window.window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            watched.emplace(window.window, damage);
        }
    }
    // A window that closed took its damage with it; the server's answer to destroying it again is
    // an error nobody waits for.
    for (const auto& left : m_windowDamage)
        xcb_damage_destroy(m_connection, left.second);
    m_windowDamage.swap(watched);
}

PixelBufferRef XcbScreenGrabber::sameFrameAgain(const ScreenCaptureConfiguration& configuration)
{
    // Besides this grabber's own, every holder of the last frame is a reader.
    if (m_lastFrame.use_count() - 1 >= std::max(configuration.queueDepth, 1))
        return nullptr;
    // With a queue depth of 3 and three readers the use count is 4, and 4 - 1 = 3 already refuses
    // another; with two readers the frame goes out again.
    return m_lastFrame;
}

// Null means no frame this time: nothing changed, the window is not visible, the read failed or
// the readers hold too many. An exception stands for a missing target or resource, and the capture
// thread ends the stream on it.
PixelBufferRef XcbScreenGrabber::grab(const ScreenContentFilter& filter, const ScreenCaptureConfiguration& configuration,
    std::chrono::steady_clock::time_point capturedAt)
{
    ScreenArea region;
    std::vector<StackedWindow> stack;
    std::optional<unsigned int> cursorAsked;
    const bool display = filter.kind == ScreenContentFilter::Kind::display;
    if (!display) {
        // A window's picture is read each time; dropping the last frame lets its canvas go and
        // keeps a later display capture from being compared with an old sight.
        m_sight.reset();
        m_lastFrame.reset();
        if (!captureWindow(filter.windowID, region))
            return nullptr;
    } else {
        if (m_hasDamage) {
            // Whatever the windows did before the list is asked for is in it.
            collectDamage();
            m_stackReported = false;
        }
        // The window list's first question goes out with the display's.
        const unsigned int treeAsked = filter.excludesAnything() ? xcb_query_tree(m_connection, m_root).sequence : 0;
        try {
            region = displayRegion(filter.displayID);
        } catch (const ScreenCaptureError&) {
            // The tree's answer will not be fetched any more, and XCB would otherwise keep it.
            if (treeAsked != 0)
                xcb_discard_reply(m_connection, treeAsked);
            throw;
        }
        if (filter.excludesAnything())
            stack = stackedWindows(m_connection, treeAsked, m_hasShapes, {m_wmStateAtom, &m_clients});
        if (m_hasDamage) {
            // The answers above came after every report the server sent before them.
            collectDamage();
            // Every look at the pointer from here on sees the motion reported so far.
            const bool pointerReported = std::exchange(m_pointerReported, false);
            if (unchanged(filter, configuration, region, stack, pointerReported))
                return configuration.repeatsStillFrames ? sameFrameAgain(configuration) : nullptr;
            // Cleared before the read, so what changes during it is reported for the next frame.
            xcb_damage_subtract(m_connection, m_rootDamage, XCB_NONE, XCB_NONE);
            // Only the reported ones need it: an object that has not reported yet will still
            // announce its first damage by itself.
            for (const auto& watched : m_windowDamage)
                if (m_damaged.count(watched.second) != 0)
                    xcb_damage_subtract(m_connection, watched.second, XCB_NONE, XCB_NONE);
            m_damaged.clear();
        }
        // Asked before the picture is read, answered with it.
        if (configuration.showsCursor)
            cursorAsked = xcb_xfixes_get_cursor_image(m_connection).sequence;
        ensureCanvas(region.width, region.height);
        if (filter.excludesAnything() ? !composeDisplay(filter, region, stack) : !readInto(m_canvas, 0, m_root, region)) {
            if (cursorAsked)
                xcb_discard_reply(m_connection, *cursorAsked);
            // The damage cleared above is in no frame: the next one is read afresh.
            m_sight.reset();
            m_lastFrame.reset();
            return nullptr;
        }
        if (m_hasDamage)
            watchWindows(filter, stack);
    }
    if (configuration.showsCursor)
        drawPointer(region, cursorAsked ? *cursorAsked : xcb_xfixes_get_cursor_image(m_connection).sequence);
    // The last frame is either from the fitter's pool or a canvas, and only the side it came from
    // may hand out one more to make up for it.
    const int kept = m_lastFrame && !m_lastIsCanvas ? 1 : 0;
    PixelBufferRef frame;
    bool handed = false;
    // The optional may hold a null frame; the fitter is then not tried as a way round the limit,
    // and this frame is dropped.
    if (std::optional<PixelBufferRef> canvas = handOverCanvas(configuration, m_lastFrame && m_lastIsCanvas ? 1 : 0)) {
        frame = std::move(*canvas);
        handed = true;
    } else {
        // The server's reads leave the fourth bytes undefined; the fitter makes the frame opaque
        // as it scales it, the one pass the picture takes here.
        frame = m_fitter.fit(m_canvas.bytes, m_canvasWidth, m_canvasHeight, static_cast<std::size_t>(m_canvasWidth) * 4,
            configuration, ScreenFrameFitter::Alpha::undefined, kept);
    }
    if (frame)
        frame->setCapturedAt(capturedAt);
    if (display && m_hasDamage && frame) {
        m_sight = Sight {filter, configuration, region, std::move(stack), m_cursorSerial, m_cursorX, m_cursorY};
        m_lastFrame = frame;
        m_lastIsCanvas = handed;
    } else {
        // The damage this read cleared is in no frame: the next one is read afresh.
        m_sight.reset();
        m_lastFrame.reset();
    }
    return frame;
}

} // namespace ostrel
