// Seconds from starting the built studio to its first window mapped on the X server in $DISPLAY,
// in a fresh home each time, beside the same for a bare Qt Widgets window (this program started
// again with --bare-window): what the studio adds before it shows anything. The studio ends after
// each start and its ending is not timed. OSTREL_STUDIO_PROGRAM names another build to time.
// Both skip themselves without a display.
#include "Support/ChildProcess.hpp"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Tells when a top-level window of a given process is mapped, from the root window's events.
class MapWatch {
public:
    MapWatch() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        if (xcb_intern_atom_reply_t* atom
            = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr)) {
            m_pidAtom = atom->atom;
            std::free(atom);
        }
        xcb_flush(m_connection);
        m_ready = true;
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    [[nodiscard]] bool ready() const { return m_ready; }

    // Waits for a map of a window owned by `pid`; false when the connection ends first.
    bool waitForMap(pid_t pid)
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY
                && owner(reinterpret_cast<xcb_map_notify_event_t*>(event)->window) == pid;
            std::free(event);
            if (mapped)
                return true;
        }
        return false;
    }

private:
    [[nodiscard]] pid_t owner(xcb_window_t window) const
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            std::memcpy(&pid, xcb_get_property_value(reply), 4);
        std::free(reply);
        return pid;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    bool m_ready = false;
};

// A fresh home for one start, as a person's first start of the studio finds it.
class FreshHome {
public:
    FreshHome()
    {
        std::string pattern = (fs::temp_directory_path() / "ostrel-start-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        fs::create_directories(m_path / "runtime");
        fs::permissions(m_path / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    ~FreshHome()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;

    [[nodiscard]] std::map<std::string, std::string> environment() const
    {
        const std::string home = m_path.string();
        return {{"OSTREL_HOME", home}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"}, {"XDG_CACHE_HOME", home + "/.cache"},
            {"XDG_RUNTIME_DIR", home + "/runtime"}};
    }

private:
    fs::path m_path;
};

void timeFirstWindow(benchmark::State& state, const fs::path& program, std::vector<std::string> arguments)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        MapWatch watch;
        if (!watch.ready()) {
            state.SkipWithError("cannot reach the X display");
            break;
        }
        const FreshHome home;
        const Clock::time_point started = Clock::now();
        const auto child = ostrel::ChildProcess::launch({program, arguments, home.environment()});
        const bool mapped = watch.waitForMap(child->pid());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        child->terminate();
        if (!child->waitFor(std::chrono::seconds(20)))
            child->kill();
        if (!mapped) {
            state.SkipWithError("no window was mapped");
            break;
        }
    }
}

fs::path studioProgram()
{
    if (const char* named = std::getenv("OSTREL_STUDIO_PROGRAM"); named && *named)
        return named;
    return OSTREL_STUDIO_PROGRAM;
}

void studioFirstWindow(benchmark::State& state)
{
    timeFirstWindow(state, studioProgram(), {});
}
BENCHMARK(studioFirstWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void bareQtWindow(benchmark::State& state)
{
    timeFirstWindow(state, fs::read_symlink("/proc/self/exe"), {"--bare-window"});
}
BENCHMARK(bareQtWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--bare-window") == 0) {
        QApplication application(argc, argv);
        QWidget window;
        window.resize(640, 480);
        window.show();
        return application.exec();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
