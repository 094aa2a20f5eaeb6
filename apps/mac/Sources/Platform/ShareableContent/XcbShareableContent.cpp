/*
 * Opens a connection for each reading and takes a fresh picture of the server through it.
 * `screens` walks the RandR monitors and derives an id and a stable key for each. `snapshot`
 * narrows a list of candidate windows to the shown ones, then asks those for their details and
 * builds the windows and their applications from the answers. Its questions and answers are
 * matched by index, so the vectors of one round must keep the same order.
 */
#include "Platform/ShareableContent/XcbShareableContent.hpp"

#include "Platform/X11/XcbConnection.hpp"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <unistd.h>

namespace ostrel {

namespace {

template<typename T>
using Owned = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Owned<T> own(T* reply)
{
    return Owned<T>(reply, &std::free);
}

// A failed open is a state to test here, not an exception. Check `usable` before anything else, as
// the other methods pass `connection` on unchecked. The pointer belongs to `owner` and must not
// outlive it.
struct Connection {
    std::optional<XcbConnection> owner;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;

    explicit Connection(const std::string& display)
        : owner(XcbConnection::open(display))
    {
        if (!owner)
            return;
        connection = owner->get();
        root = owner->root();
    }

    [[nodiscard]] bool usable() const { return owner && root != XCB_NONE; }

    xcb_atom_t atom(const char* name) const
    {
        // The 1 asks only for an atom that already exists. A name that no client has used yet
        // gives none instead of being created on the server.
        const auto reply = own(xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name),
            nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    std::string atomName(xcb_atom_t atom) const
    {
        const auto reply = own(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
        if (!reply)
            return {};
        // The name in the reply has no terminating zero, so its length must be passed along.
        return std::string(xcb_get_atom_name_name(reply.get()),
            static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    }

    // The atoms of `names`, asked for together: one round trip to the server for all of them.
    std::vector<xcb_atom_t> atoms(const std::vector<const char*>& names) const
    {
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const char* name : names)
            cookies.push_back(xcb_intern_atom(connection, 1,
                static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name));
        std::vector<xcb_atom_t> atoms;
        for (const xcb_intern_atom_cookie_t cookie : cookies) {
            const auto reply = own(xcb_intern_atom_reply(connection, cookie, nullptr));
            // A failed answer still takes its place as none, because callers pick the atoms by
            // their position in `names`.
            atoms.push_back(reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE));
        }
        return atoms;
    }

    // Asks for a property, to be read later with `property`; an atom of none asks nothing.
    std::optional<xcb_get_property_cookie_t> askProperty(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        if (name == XCB_ATOM_NONE)
            return std::nullopt;
        // The length counts units of four bytes, so at most 1,048,576 × 4 bytes, 4 MiB, are read;
        // a longer value is cut there.
        return xcb_get_property(connection, 0, window, name, type, 0, 1u << 20);
    }

    // The raw bytes of a property asked for; none when the window lacks it.
    std::optional<std::string> property(const std::optional<xcb_get_property_cookie_t>& asked) const
    {
        if (!asked)
            return std::nullopt;
        const auto reply = own(xcb_get_property_reply(connection, *asked, nullptr));
        // This covers only a missing property or a failed request. A property that exists with
        // another type than the one asked for comes back as an empty string.
        if (!reply || reply->type == XCB_ATOM_NONE)
            return std::nullopt;
        const int length = xcb_get_property_value_length(reply.get());
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(std::max(length, 0)));
    }

    std::vector<std::uint32_t> cardinals(const std::optional<xcb_get_property_cookie_t>& asked) const
    {
        std::vector<std::uint32_t> values;
        if (const auto bytes = property(asked)) {
            // Only whole values are kept: 10 bytes give two values and the last two bytes are
            // dropped. Copying the bytes avoids reading integers from an address that may not be
            // aligned for them. A missing property gives an empty vector.
            values.resize(bytes->size() / 4);
            std::copy_n(bytes->data(), values.size() * 4, reinterpret_cast<char*>(values.data()));
        }
        return values;
    }
};

// What is asked of each window that may be listed, all windows' questions sent before any answer
// is read, so that listing them takes one round trip to the server rather than several a window.
struct WindowQuestions {
    xcb_get_geometry_cookie_t geometry;
    // Needed beside the geometry, whose position is relative to the parent, and the parent may be
    // a window manager's frame instead of the root.
    xcb_translate_coordinates_cookie_t origin;
    // The optional questions are empty where the server does not know the atom, and then read like
    // a property the window lacks.
    std::optional<xcb_get_property_cookie_t> states;
    std::optional<xcb_get_property_cookie_t> title;
    std::optional<xcb_get_property_cookie_t> legacyTitle;
    std::optional<xcb_get_property_cookie_t> processID;
    std::optional<xcb_get_property_cookie_t> windowClass;
};

std::string hex(const std::string& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    // The unsigned type matters: a signed byte from 0x80 up would be negative and index outside
    // `digits`. 0x4C becomes "4C".
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::string outputName(const Connection& x, xcb_randr_output_t output, xcb_timestamp_t timestamp)
{
    const auto info = own(xcb_randr_get_output_info_reply(x.connection,
        xcb_randr_get_output_info(x.connection, output, timestamp), nullptr));
    // An output that cannot be read has an empty name, which `stableKeyOfOutput` accepts.
    if (!info)
        return {};
    return std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
        static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info.get())));
}

// The EDID's vendor, product and serial (bytes 8 to 15) identify the panel wherever it is
// plugged in; without a serial, two equal panels are told apart by their outputs.
std::string stableKeyOfOutput(const Connection& x, xcb_randr_output_t output, const std::string& name)
{
    const xcb_atom_t edidAtom = x.atom("EDID");
    if (edidAtom != XCB_ATOM_NONE) {
        const auto reply = own(xcb_randr_get_output_property_reply(x.connection,
            xcb_randr_get_output_property(x.connection, output, edidAtom, XCB_ATOM_ANY, 0, 256, 0, 0), nullptr));
        // An output without an EDID, or with one too short to hold the identity, falls through to
        // the key made from its name.
        if (reply && xcb_randr_get_output_property_data_length(reply.get()) >= 16) {
            const std::string edid(reinterpret_cast<const char*>(xcb_randr_get_output_property_data(reply.get())), 16);
            const std::string identity = edid.substr(8, 8);
            // The last four of the eight bytes are the serial, and all zero means there is none.
            // The bytes 01 02 03 04 00 00 00 00 on DP-1 give "edid-0102030400000000-DP-1"; with
            // the serial 05 06 07 08 the key is "edid-0102030405060708" on whichever output.
            const bool hasSerial = identity.substr(4) != std::string(4, '\0');
            return "edid-" + hex(identity) + (hasSerial ? "" : "-" + name);
        }
    }
    return name.empty() ? std::string() : "output-" + name;
}

// Linux cuts this name to 15 characters. If the process is gone, the file does not open and the
// name stays empty.
std::string processName(std::int32_t processID)
{
    std::ifstream comm("/proc/" + std::to_string(processID) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string executablePath(std::int32_t processID)
{
    // With an error code the call does not throw when the process has ended or its link may not be
    // read, as for another user's process; the path is then empty.
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/" + std::to_string(processID) + "/exe", error);
    return error ? std::string() : path.string();
}

std::string latin1ToUTF8(const std::string& text)
{
    std::string converted;
    for (unsigned char letter : text) {
        if (letter < 0x80) {
            converted += static_cast<char>(letter);
        } else {
            // Latin-1 letters have the same numbers in Unicode, so those from 0x80 up need exactly
            // two bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            converted += static_cast<char>(0xC0 | (letter >> 6));
            converted += static_cast<char>(0x80 | (letter & 0x3F));
        }
    }
    return converted;
}

} // namespace

XcbShareableContent::XcbShareableContent(std::string display) : m_display(std::move(display)) {}

std::vector<ShareableScreen> XcbShareableContent::screens()
{
    const Connection x(m_display);
    if (!x.usable())
        return {};
    std::vector<ShareableScreen> screens;
    // The 1 asks for active monitors only.
    const auto monitors = own(xcb_randr_get_monitors_reply(x.connection,
        xcb_randr_get_monitors(x.connection, x.root, 1), nullptr));
    if (!monitors || monitors->nMonitors == 0) {
        // A server without RandR monitors shows its one screen.
        const auto geometry = own(xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, x.root), nullptr));
        if (geometry)
            screens.push_back({x.root, {0, 0, static_cast<double>(geometry->width), static_cast<double>(geometry->height)},
                "Screen", "screen-" + std::to_string(x.root)});
        return screens;
    }
    const auto resources = own(xcb_randr_get_screen_resources_current_reply(x.connection,
        xcb_randr_get_screen_resources_current(x.connection, x.root), nullptr));
    // Requests for an output's details name the configuration they refer to by this time.
    const xcb_timestamp_t timestamp = resources ? resources->config_timestamp : XCB_CURRENT_TIME;
    for (auto iterator = xcb_randr_get_monitors_monitors_iterator(monitors.get()); iterator.rem > 0;
         xcb_randr_monitor_info_next(&iterator)) {
        const xcb_randr_monitor_info_t* monitor = iterator.data;
        ShareableScreen screen;
        screen.name = x.atomName(monitor->name);
        screen.frame = {static_cast<double>(monitor->x), static_cast<double>(monitor->y),
            static_cast<double>(monitor->width), static_cast<double>(monitor->height)};
        const int outputCount = xcb_randr_monitor_info_outputs_length(monitor);
        if (outputCount > 0) {
            // The first output stands for the whole monitor, so a monitor made of several outputs
            // is listed once, with that output's id and key.
            const xcb_randr_output_t output = xcb_randr_monitor_info_outputs(monitor)[0];
            screen.displayID = output;
            screen.stableKey = stableKeyOfOutput(x, output, outputName(x, output, timestamp));
        } else {
            // A monitor's name is an atom, and its number serves as the id where there is no
            // output to take one from.
            screen.displayID = monitor->name;
            screen.stableKey = screen.name.empty() ? std::string() : "monitor-" + screen.name;
        }
        screens.push_back(std::move(screen));
    }
    return screens;
}

bool XcbShareableContent::canListWindows()
{
    return true;
}

// Throws only while the list of windows is being obtained. After that, a window that cannot be
// read is left out and the others are still returned.
ShareableSnapshot XcbShareableContent::snapshot()
{
    const Connection x(m_display);
    if (!x.usable())
        throw ShareableContentError("The X server could not be reached.");

    // The order of the names is fixed by the indices read below; a new name belongs at the end.
    const std::vector<xcb_atom_t> atoms = x.atoms({"_NET_CLIENT_LIST_STACKING", "_NET_WM_NAME", "UTF8_STRING",
        "_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW"});
    const xcb_atom_t clientList = atoms[0];
    const xcb_atom_t netName = atoms[1];
    const xcb_atom_t utf8 = atoms[2];
    const xcb_atom_t netPID = atoms[3];
    const xcb_atom_t netState = atoms[4];
    const xcb_atom_t hidden = atoms[5];
    const xcb_atom_t above = atoms[6];
    const xcb_atom_t below = atoms[7];

    // With a window manager its stacking list names the client windows; without one (Xvfb) the
    // top-level windows are the root's own children. Both lists run bottom to top.
    std::vector<std::uint32_t> candidates = x.cardinals(x.askProperty(x.root, clientList, XCB_ATOM_WINDOW));
    // A missing property and an empty list look the same here, and both lead to the root's
    // children.
    const bool managed = !candidates.empty();
    if (!managed) {
        const auto tree = own(xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, x.root), nullptr));
        if (!tree)
            throw ShareableContentError("The X server did not list its windows.");
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        // Copied, because the reply that owns the children is freed at the end of this block.
        candidates.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
    // The snapshot lists the top-most window first.
    std::reverse(candidates.begin(), candidates.end());

    ShareableSnapshot snapshot;
    // Taken before any window is filtered out, so that hidden and unmapped windows still count as
    // existing.
    snapshot.existingWindowIDs = candidates;
    std::vector<xcb_get_window_attributes_cookie_t> attributeQuestions;
    for (const xcb_window_t window : candidates)
        attributeQuestions.push_back(xcb_get_window_attributes(x.connection, window));
    std::vector<xcb_window_t> shown;
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        const auto attributes = own(xcb_get_window_attributes_reply(x.connection, attributeQuestions[index], nullptr));
        if (!attributes || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        // Applied only to the root's children; windows named by a window manager's list are kept
        // even with this flag.
        if (!managed && attributes->override_redirect)
            continue; // menus and tooltips
        // Viewable means that the window and all its ancestors are mapped, so a client inside an
        // unmapped frame is left out.
        if (attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.push_back(candidates[index]);
    }
    std::vector<WindowQuestions> questions;
    for (const xcb_window_t window : shown) {
        questions.push_back({xcb_get_geometry(x.connection, window),
            xcb_translate_coordinates(x.connection, window, x.root, 0, 0), x.askProperty(window, netState, XCB_ATOM_ATOM),
            x.askProperty(window, netName, utf8), x.askProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING),
            x.askProperty(window, netPID, XCB_ATOM_CARDINAL), x.askProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)});
    }

    // Maps a process to its place in `snapshot.applications`. An index stays valid when that
    // vector grows, where a pointer or reference would not.
    std::map<std::int32_t, std::size_t> applicationIndex;
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const xcb_window_t window = shown[index];
        const WindowQuestions& asked = questions[index];
        // Every answer is read, so that none is left waiting on the connection.
        const std::vector<std::uint32_t> states = x.cardinals(asked.states);
        const auto geometry = own(xcb_get_geometry_reply(x.connection, asked.geometry, nullptr));
        const auto origin = own(xcb_translate_coordinates_reply(x.connection, asked.origin, nullptr));
        std::optional<std::string> title = x.property(asked.title);
        const std::optional<std::string> legacyTitle = x.property(asked.legacyTitle);
        const std::vector<std::uint32_t> pid = x.cardinals(asked.processID);
        const std::optional<std::string> windowClass = x.property(asked.windowClass);
        // An atom the server does not know is none and must not match, so that case is answered
        // first.
        const auto has = [&](xcb_atom_t state) {
            return state != XCB_ATOM_NONE && std::find(states.begin(), states.end(), state) != states.end();
        };
        if (has(hidden))
            continue;
        if (!geometry || !origin)
            continue; // closed meanwhile

        ShareableWindow listed;
        listed.windowID = window;
        // The position is that of the window's inner corner on the root and the size leaves out
        // the border, so the frame covers the content alone.
        listed.frame = {static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
            static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
        // When both states are set, above wins.
        listed.layer = has(above) ? 1 : has(below) ? -1 : 0;
        // The UTF-8 title is preferred even when it is empty; the older one is used only when the
        // first is missing, and without either the title stays none.
        if (title)
            listed.title = std::move(*title);
        else if (legacyTitle)
            listed.title = latin1ToUTF8(*legacyTitle);

        // Zero names no process, and a value above 0x7FFFFFFF would not fit the signed id. Such
        // windows are listed without an application.
        if (!pid.empty() && pid.front() > 0 && pid.front() <= 0x7FFFFFFF) {
            const auto processID = static_cast<std::int32_t>(pid.front());
            auto found = applicationIndex.find(processID);
            // The application is described from the top-most listed window of its process; later
            // windows of that process reuse the entry, whatever their own class says.
            if (found == applicationIndex.end()) {
                ShareableApplication application {processID, {}, executablePath(processID)};
                // The class part of WM_CLASS is the application's own name for itself.
                if (windowClass) {
                    // WM_CLASS holds two strings, each ended by a zero. In "xterm\0XTerm\0" the
                    // first zero is at 5 and the next at 11, so 11 - 5 - 1 = 5 letters from 6 on
                    // give "XTerm". Without the second zero the length becomes huge and `substr`
                    // stops at the end of the text.
                    const std::size_t split = windowClass->find('\0');
                    if (split != std::string::npos)
                        application.applicationName = latin1ToUTF8(windowClass->substr(split + 1, windowClass->find('\0', split + 1) - split - 1));
                }
                // Without a class the executable's file name is used, "/usr/bin/xterm" giving
                // "xterm", and without a readable path the name the kernel keeps.
                if (application.applicationName.empty())
                    application.applicationName = application.bundleID.empty()
                        ? processName(processID)
                        : std::filesystem::path(application.bundleID).filename().string();
                // The size is read before the application is appended, so it is the index the new
                // entry is about to get; the two lines must stay in this order.
                found = applicationIndex.emplace(processID, snapshot.applications.size()).first;
                snapshot.applications.push_back(std::move(application));
            }
            // The window gets its own copy of the application, not a reference into the list.
            listed.owningApplication = snapshot.applications[found->second];
        }
        snapshot.windows.push_back(std::move(listed));
    }
    return snapshot;
}

std::int32_t XcbShareableContent::selfProcessID()
{
    return static_cast<std::int32_t>(::getpid());
}

} // namespace ostrel
