// The desktop portal's global shortcuts for tests, on a private bus of its own (never the tests'
// session bus, nor a desktop's, whose real portal it would meet): owns
// org.freedesktop.portal.Desktop there and, unless told otherwise, offers
// org.freedesktop.portal.GlobalShortcuts as a desktop that binds every shortcut as offered would.
// It answers each request with its Response signal, keeps what each BindShortcuts offered, records
// closed sessions, and sends Activated when the test presses a shortcut. Like a desktop that lets
// the person pick the keys, it can bind triggers of its own choosing and change them later
// (ShortcutsChanged). Every wait is bounded.
#pragma once

#include "PrivateBus.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::fakes {

class PortalShortcutsStandIn {
public:
    struct Shortcut {
        std::string id;
        std::string description;
        std::string preferredTrigger;
        bool operator==(const Shortcut&) const = default;
    };
    struct Binding {
        std::string session;
        std::vector<Shortcut> shortcuts;
        std::string parentWindow;
    };

    // `offering` false: the portal is on the bus without global shortcuts, as on a desktop whose
    // portal backend lacks them.
    explicit PortalShortcutsStandIn(bool offering = true);
    ~PortalShortcutsStandIn();
    PortalShortcutsStandIn(const PortalShortcutsStandIn&) = delete;
    PortalShortcutsStandIn& operator=(const PortalShortcutsStandIn&) = delete;

    [[nodiscard]] std::string busAddress() const;
    // Later BindShortcuts requests are answered as declined (the person cancelled the dialog).
    void declineBinds();
    // The portal stops answering anything, as a hung portal frontend does, until answerAgain();
    // the calls made meanwhile wait on the bus and are answered then.
    void hang();
    void answerAgain();
    // Later binds answer with these trigger descriptions, by shortcut id, in place of the
    // preferred triggers.
    void chooseTriggers(std::map<std::string, std::string> triggers);
    // The desktop changes the keys of the last binding's session: ShortcutsChanged with these.
    void changeTriggers(const std::map<std::string, std::string>& triggers);
    // Every BindShortcuts in order.
    [[nodiscard]] std::vector<Binding> bindings() const;
    // The sessions closed by their client, in order.
    [[nodiscard]] std::vector<std::string> closed() const;
    // Sends Activated for `id` in the session of the last binding.
    void press(const std::string& id);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ostrel::fakes
