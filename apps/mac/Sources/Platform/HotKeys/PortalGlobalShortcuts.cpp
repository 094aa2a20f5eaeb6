#include "Platform/HotKeys/PortalGlobalShortcuts.hpp"

#include "Platform/Portal/PortalConnection.hpp"
#include "Platform/Portal/PortalParentWindow.hpp"

#include <gio/gio.h>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace ostrel {

namespace {

constexpr const char* shortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
// A desktop may ask the person to confirm or change the keys first.
constexpr auto answerLimit = std::chrono::minutes(5);

const char* absentText = "This desktop's portal offers no global shortcuts, so the record, bubble and prompter "
                         "chords work only while an Ostrel window has the focus.";
const char* declinedText = "The desktop did not bind Ostrel's global shortcuts, so the record, bubble and prompter "
                           "chords work only while an Ostrel window has the focus.";
const char* askingText = "Ostrel is asking the desktop for global shortcuts; until it answers, the record, bubble and "
                         "prompter chords work only while an Ostrel window has the focus.";
const char* unansweredText = "The desktop does not answer, so the record, bubble and prompter chords work only while "
                             "an Ostrel window has the focus. Ostrel binds them as soon as it answers.";

// The key's name as the desktop's keyboard map writes it (the keysym's name without its prefix):
// letters and digits are themselves, marks and keys beyond them by name.
std::string keyName(std::uint32_t keysym)
{
    static constexpr std::array<std::pair<std::uint32_t, const char*>, 26> named {{{'=', "equal"}, {'-', "minus"},
        {']', "bracketright"}, {'[', "bracketleft"}, {'\'', "apostrophe"}, {';', "semicolon"}, {',', "comma"},
        {'/', "slash"}, {'.', "period"}, {'\\', "backslash"}, {'`', "grave"}, {' ', "space"}, {0xff08, "BackSpace"},
        {0xff09, "Tab"}, {0xff0d, "Return"}, {0xff1b, "Escape"}, {0xff50, "Home"}, {0xff51, "Left"}, {0xff52, "Up"},
        {0xff53, "Right"}, {0xff54, "Down"}, {0xff55, "Page_Up"}, {0xff56, "Page_Down"}, {0xff57, "End"},
        {0xff63, "Insert"}, {0xffff, "Delete"}}};
    if ((keysym >= 'a' && keysym <= 'z') || (keysym >= '0' && keysym <= '9'))
        return std::string(1, static_cast<char>(keysym));
    for (const auto& [key, name] : named) {
        if (keysym == key)
            return name;
    }
    constexpr std::uint32_t f1 = 0xffbe;
    if (keysym >= f1 && keysym < f1 + 12)
        return "F" + std::to_string(keysym - f1 + 1);
    return {};
}

// The trigger the desktop bound for each shortcut of a BindShortcuts answer or a ShortcutsChanged
// signal (a(sa{sv})), by the shortcut's name; one without a description is left out.
std::map<std::string, std::string> boundTriggers(GVariant* shortcuts)
{
    std::map<std::string, std::string> triggers;
    if (!shortcuts)
        return triggers;
    GVariantIter iter;
    g_variant_iter_init(&iter, shortcuts);
    const gchar* name = nullptr;
    GVariant* info = nullptr;
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &name, &info)) {
        const gchar* described = nullptr;
        if (g_variant_lookup(info, "trigger_description", "&s", &described) && *described)
            triggers[name] = described;
        g_variant_unref(info);
    }
    return triggers;
}

// The chord in the desktops' shared trigger words: "CTRL+SHIFT+r".
std::string trigger(const HotKeyChord& chord)
{
    std::string text;
    if (chord.ctrl)
        text += "CTRL+";
    if (chord.alt)
        text += "ALT+";
    if (chord.shift)
        text += "SHIFT+";
    if (chord.super)
        text += "LOGO+";
    return text + keyName(chord.keysym);
}

} // namespace

struct PortalGlobalShortcuts::Worker {
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    // Cancelled when the owner goes: ends a wait for a desktop that does not answer at once.
    GCancellable* cancellable = g_cancellable_new();
    std::thread thread;
    std::atomic<bool> stopping = false;

    // The thread's own.
    std::unique_ptr<PortalConnection> bus;
    std::string session;
    guint activatedSubscription = 0;
    bool binding = false;
    std::uint64_t boundGeneration = 0;

    mutable std::mutex mutex;
    bool answered = false;
    bool offered = false;
    Handler handler;
    // The actions to bind, with the id of each by its name.
    std::vector<HotKeyAction> wanted;
    std::map<std::string, std::uint32_t> ids;
    std::uint64_t wantedGeneration = 0;
    std::uint32_t nextID = 1;
    std::optional<std::string> limit = std::string(askingText);
    // What the desktop bound, by action name.
    std::map<std::string, std::string> triggers;
    guint changedSubscription = 0;

    ~Worker()
    {
        g_object_unref(cancellable);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    // Asks whether the portal offers global shortcuts, again while it lets the question go
    // unanswered (a portal that hangs may come back): the calls queue on the bus, so the first
    // one after it comes back is answered at once.
    void open(const std::optional<std::string>& busAddress, std::chrono::milliseconds callTimeout)
    {
        bus = PortalConnection::open(busAddress, cancellable, callTimeout);
        bool unanswered = bus && bus->unanswered();
        bool found = false;
        while (bus && !stopping) {
            if (unanswered) {
                std::lock_guard lock(mutex);
                limit = unansweredText;
            }
            bool timedOut = false;
            found = bus->property(shortcutsInterface, "version", &timedOut).has_value();
            if (!timedOut)
                break;
            unanswered = true;
        }
        {
            std::lock_guard lock(mutex);
            answered = true;
            offered = found;
            limit = found ? std::nullopt : std::optional<std::string>(absentText);
            if (!found)
                ids.clear();
        }
        if (!found)
            return;
        activatedSubscription = g_dbus_connection_signal_subscribe(bus->get(), PortalConnection::busName,
            shortcutsInterface, "Activated", PortalConnection::objectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) { static_cast<Worker*>(data)->activated(parameters); },
            this, nullptr);
        // The person may change the keys in the desktop's own settings later.
        changedSubscription = g_dbus_connection_signal_subscribe(bus->get(), PortalConnection::busName,
            shortcutsInterface, "ShortcutsChanged", PortalConnection::objectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) { static_cast<Worker*>(data)->changed(parameters); },
            this, nullptr);
    }

    void changed(GVariant* parameters)
    {
        const gchar* from = nullptr;
        g_variant_get_child(parameters, 0, "&o", &from);
        if (session.empty() || session != from)
            return;
        const PortalVariant shortcuts(g_variant_get_child_value(parameters, 1));
        std::map<std::string, std::string> bound = boundTriggers(shortcuts.get());
        std::lock_guard lock(mutex);
        triggers = std::move(bound);
    }

    void activated(GVariant* parameters)
    {
        const gchar* from = nullptr;
        const gchar* name = nullptr;
        g_variant_get_child(parameters, 0, "&o", &from);
        g_variant_get_child(parameters, 1, "&s", &name);
        // A signal of a session this object closed may still be on its way.
        if (session.empty() || session != from)
            return;
        Handler run;
        std::uint32_t id = 0;
        {
            std::lock_guard lock(mutex);
            const auto found = ids.find(name);
            if (found == ids.end())
                return;
            id = found->second;
            run = handler;
        }
        if (run)
            run(id);
    }

    // Binds the newest wanted set, and again while a newer one arrived meanwhile. A wait for the
    // desktop's answer serves this context, so a later hold can reach here inside an earlier one:
    // that one then only leaves its set for the running loop to take.
    void rebind()
    {
        if (binding)
            return;
        binding = true;
        for (;;) {
            std::vector<HotKeyAction> actions;
            std::uint64_t generation = 0;
            {
                std::lock_guard lock(mutex);
                if (wantedGeneration == boundGeneration || stopping || !offered)
                    break;
                actions = wanted;
                generation = wantedGeneration;
            }
            closeSession();
            {
                std::lock_guard lock(mutex);
                triggers.clear();
            }
            const bool bound = actions.empty() || bind(actions);
            std::lock_guard lock(mutex);
            boundGeneration = generation;
            if (!stopping)
                limit = bound ? std::nullopt : std::optional<std::string>(declinedText);
        }
        binding = false;
    }

    bool bind(const std::vector<HotKeyAction>& actions)
    {
        const auto giveUp = [this] { return stopping.load(); };
        const PortalSession created = bus->createSession(context, shortcutsInterface, giveUp, answerLimit);
        if (created.outcome != PortalResponse::Outcome::answered)
            return false;
        session = created.handle;

        GVariantBuilder shortcuts;
        g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
        for (const HotKeyAction& action : actions) {
            GVariantBuilder info;
            g_variant_builder_init(&info, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&info, "{sv}", "description", g_variant_new_string(action.description.c_str()));
            const std::string preferred = trigger(action.chord);
            g_variant_builder_add(&info, "{sv}", "preferred_trigger", g_variant_new_string(preferred.c_str()));
            g_variant_builder_add(&shortcuts, "(sa{sv})", action.name.c_str(), &info);
        }
        const std::string token = bus->nextToken();
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        // A desktop that asks the person shows its dialog over the studio's window.
        const std::string parent = PortalParentWindow::await();
        const PortalResponse bound = bus->request(context, shortcutsInterface, "BindShortcuts", token,
            g_variant_new("(oa(sa{sv})sa{sv})", session.c_str(), &shortcuts, parent.c_str(), &options), giveUp,
            answerLimit);
        if (bound.outcome != PortalResponse::Outcome::answered)
            return false;
        const PortalVariant chosen(
            g_variant_lookup_value(bound.results.get(), "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
        std::map<std::string, std::string> described = boundTriggers(chosen.get());
        std::lock_guard lock(mutex);
        triggers = std::move(described);
        return true;
    }

    void closeSession()
    {
        if (session.empty())
            return;
        // The desktop may still show its dialog of the keys to bind.
        bus->closeSession(session, PortalCloses::Answer::afterAnyDialog);
        session.clear();
    }

    // On the thread, when the owner goes.
    void close()
    {
        if (!bus)
            return;
        closeSession();
        if (activatedSubscription != 0)
            g_dbus_connection_signal_unsubscribe(bus->get(), activatedSubscription);
        if (changedSubscription != 0)
            g_dbus_connection_signal_unsubscribe(bus->get(), changedSubscription);
        bus.reset();
        while (g_main_context_iteration(context, FALSE)) {
        }
    }
};

PortalGlobalShortcuts::PortalGlobalShortcuts(std::optional<std::string> busAddress,
    std::optional<std::chrono::milliseconds> callTimeout)
    : m_worker(std::make_shared<Worker>())
{
    Worker& worker = *m_worker;
    // Not waited for: a desktop that does not answer must not hold the studio's start. Holds asked
    // meanwhile are bound once the portal says it offers the shortcuts.
    const auto timeout = callTimeout.value_or(PortalConnection::defaultCallTimeout);
    worker.thread = std::thread([&worker, busAddress = std::move(busAddress), timeout] {
        g_main_context_push_thread_default(worker.context);
        worker.open(busAddress, timeout);
        if (worker.bus && worker.offered)
            g_main_loop_run(worker.loop);
        worker.close();
        g_main_context_pop_thread_default(worker.context);
    });
}

PortalGlobalShortcuts::~PortalGlobalShortcuts()
{
    m_worker->stopping = true;
    g_cancellable_cancel(m_worker->cancellable);
    PortalConnection::quitLoop(m_worker->context, m_worker->loop);
    m_worker->thread.join();
}

std::vector<std::optional<std::uint32_t>> PortalGlobalShortcuts::hold(const std::vector<HotKeyAction>& actions)
{
    std::vector<std::optional<std::uint32_t>> result;
    {
        std::lock_guard lock(m_worker->mutex);
        if (m_worker->answered && !m_worker->offered)
            return std::vector<std::optional<std::uint32_t>>(actions.size());
        m_worker->wanted = actions;
        m_worker->ids.clear();
        for (const HotKeyAction& action : actions) {
            const std::uint32_t id = m_worker->nextID++;
            m_worker->ids[action.name] = id;
            result.emplace_back(id);
        }
        ++m_worker->wantedGeneration;
    }
    g_main_context_invoke(m_worker->context,
        [](gpointer data) -> gboolean {
            static_cast<Worker*>(data)->rebind();
            return G_SOURCE_REMOVE;
        },
        m_worker.get());
    return result;
}

void PortalGlobalShortcuts::setHandler(Handler handler)
{
    std::lock_guard lock(m_worker->mutex);
    m_worker->handler = std::move(handler);
}

std::optional<std::string> PortalGlobalShortcuts::limit() const
{
    std::lock_guard lock(m_worker->mutex);
    return m_worker->limit;
}

std::map<std::string, std::string> PortalGlobalShortcuts::desktopTriggers() const
{
    std::lock_guard lock(m_worker->mutex);
    return m_worker->triggers;
}

bool PortalGlobalShortcuts::answered() const
{
    std::lock_guard lock(m_worker->mutex);
    return m_worker->answered;
}

bool PortalGlobalShortcuts::offered() const
{
    std::lock_guard lock(m_worker->mutex);
    return m_worker->offered;
}

} // namespace ostrel
