#include "App/GlobalShortcuts.hpp"

#include "Platform/HotKeys/HotKeys.hpp"
#include "Support/MainExecutor.hpp"

namespace ostrel {

namespace {

HotKeyChord hotKeyChord(const GlobalChord& chord)
{
    return HotKeyChord{chord.keyCode, chord.command, chord.control, chord.shift, chord.option};
}

} // namespace

GlobalShortcuts::GlobalShortcuts(HotKeys& hotKeys, MainExecutor& mainExecutor)
    : m_hotKeys(hotKeys)
    , m_mainExecutor(mainExecutor)
{
}

GlobalShortcuts::~GlobalShortcuts()
{
    if (m_handlerInstalled)
        m_hotKeys.setHandler({});
    for (std::uint32_t id : m_registered)
        m_hotKeys.unregisterHotKey(id);
}

void GlobalShortcuts::sync(const ShortcutBindings& bindings, Perform perform)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->perform = std::move(perform);
    }
    if (!m_handlerInstalled) {
        // The press arrives on the layer's event thread; the command runs on the main thread, and
        // not at all once this object is gone.
        std::weak_ptr<Shared> weak = m_shared;
        MainExecutor* executor = &m_mainExecutor;
        m_hotKeys.setHandler([weak, executor](std::uint32_t id) {
            executor->post([weak, id] {
                const std::shared_ptr<Shared> shared = weak.lock();
                if (!shared)
                    return;
                Perform run;
                std::string command;
                {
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
    if (chords == m_current)
        return;
    for (std::uint32_t id : m_registered)
        m_hotKeys.unregisterHotKey(id);
    m_registered.clear();
    std::map<std::uint32_t, std::string> performs;
    m_current = std::move(chords);
    for (const GlobalChord& chord : m_current) {
        if (const auto id = m_hotKeys.registerHotKey(hotKeyChord(chord))) {
            m_registered.push_back(*id);
            performs[*id] = chord.perform;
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

} // namespace ostrel
