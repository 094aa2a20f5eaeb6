/*
 * Holds the resolved chords with the hot-key layer and turns a press back into a command. A press
 * carries only an id; the installed handler posts it to the main executor, where the id is looked
 * up in the shared block and the latest callback is run with the command found. sync fills that
 * block and asks for the chords again only when they changed. The block is owned here and held
 * weakly by queued presses, so they lapse with the object.
 */
#include "App/GlobalShortcuts.hpp"

#include "Platform/HotKeys/HotKeys.hpp"
#include "Support/MainExecutor.hpp"

namespace ostrel {

namespace {

// What each hot key does, for a desktop that shows the person what it binds.
std::string description(const std::string& perform)
{
    if (perform == "record")
        return "Start or stop recording";
    if (perform == "hide")
        return "Hide or show the camera bubble";
    if (perform == "pause-prompter")
        return "Pause the prompter";
    return perform;
}

HotKeyAction hotKeyAction(const GlobalChord& chord)
{
    // The command id goes along as the action's id; desktopTriggers later finds the layer's
    // answers by it.
    return HotKeyAction {chord.perform, description(chord.perform),
        HotKeyChord {chord.keyCode, chord.command, chord.control, chord.shift, chord.option}};
}

} // namespace

GlobalShortcuts::GlobalShortcuts(HotKeys& hotKeys, MainExecutor& mainExecutor)
    : m_hotKeys(hotKeys)
    , m_mainExecutor(mainExecutor)
{
}

GlobalShortcuts::~GlobalShortcuts()
{
    // The handler goes first, so no new press is delivered while the chords are let go. Presses
    // already queued find the weak pointer expired once the members are destroyed.
    if (m_handlerInstalled)
        m_hotKeys.setHandler({});
    if (!m_registered.empty())
        (void)m_hotKeys.hold({});
}

void GlobalShortcuts::sync(const ShortcutBindings& bindings, Perform perform)
{
    {
        // Stored on every call, before the early return below, so a new callback takes effect even
        // when the chords are the same.
        std::lock_guard lock(m_shared->mutex);
        m_shared->perform = std::move(perform);
    }
    if (!m_handlerInstalled) {
        // The press arrives on the layer's event thread; the command runs on the main thread, and
        // not at all once this object is gone.
        std::weak_ptr<Shared> weak = m_shared;
        // The handler captures the executor and the weak pointer but not `this`, since it may run
        // on another thread and its posted task may outlive the object.
        MainExecutor* executor = &m_mainExecutor;
        m_hotKeys.setHandler([weak, executor](std::uint32_t id) {
            executor->post([weak, id] {
                const std::shared_ptr<Shared> shared = weak.lock();
                if (!shared)
                    return;
                Perform run;
                std::string command;
                {
                    // The callback and command are copied under the lock and run after it is
                    // released. A command that leads back to sync would otherwise lock the same
                    // non-recursive mutex twice.
                    std::lock_guard lock(shared->mutex);
                    const auto found = shared->performs.find(id);
                    if (found == shared->performs.end() || !shared->perform)
                        return;
                    run = shared->perform;
                    command = found->second;
                }
                run(command);
            });
        });
        m_handlerInstalled = true;
    }

    std::vector<GlobalChord> chords = GlobalChords::resolve(bindings);
    // Compared with the chords last asked for, not those granted, so a refused chord is tried
    // again only after the set changes.
    if (chords == m_current)
        return;
    m_registered.clear();
    std::map<std::uint32_t, std::string> performs;
    m_current = std::move(chords);
    std::vector<HotKeyAction> actions;
    for (const GlobalChord& chord : m_current)
        actions.push_back(hotKeyAction(chord));
    // The answers are matched by position: for three chords and the ids 7, none and 9,
    // m_registered becomes 7 and 9, and performs maps 7 to the first command and 9 to the third.
    const std::vector<std::optional<std::uint32_t>> ids = m_hotKeys.hold(actions);
    for (std::size_t index = 0; index < ids.size() && index < m_current.size(); ++index) {
        if (ids[index]) {
            m_registered.push_back(*ids[index]);
            performs[*ids[index]] = m_current[index].perform;
        }
    }
    std::lock_guard lock(m_shared->mutex);
    m_shared->performs = std::move(performs);
}

std::vector<GlobalChord> GlobalShortcuts::current() const
{
    return m_current;
}

std::vector<std::uint32_t> GlobalShortcuts::registered() const
{
    return m_registered;
}

std::optional<std::string> GlobalShortcuts::limit() const
{
    return m_hotKeys.limit();
}

std::map<std::string, std::string> GlobalShortcuts::desktopTriggers() const
{
    // The layer's answer is keyed by command id and is keyed anew by binding id here, so an entry
    // for "hide" comes back under "bubble_hide".
    const std::map<std::string, std::string> byPerform = m_hotKeys.desktopTriggers();
    std::map<std::string, std::string> byBinding;
    for (const auto& [binding, perform] : GlobalChords::actions) {
        const auto found = byPerform.find(std::string(perform));
        if (found != byPerform.end())
            byBinding.emplace(binding, found->second);
    }
    return byBinding;
}

} // namespace ostrel
