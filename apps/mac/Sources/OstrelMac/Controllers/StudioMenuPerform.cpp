// The command surface of the studio controller: perform() with its command ids, the screens of
// the menus, the review's end, the camera, stop and live commands and the menu snapshot.
#include "Controllers/StudioMenu.hpp"

#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Capture/SourceOrder.hpp"
#include "Controllers/WindowStudio.hpp"
#include "Composite/Compositor.hpp"
#include "Studio/StudioLayout.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"

#include <QPointer>

#include <charconv>
#include <string_view>
#include <utility>
#include <variant>

namespace ostrel {

// Matches prefixes first and whole ids after them; an id that matches nothing falls off the end
// without effect. The liveStop reason matters to "go-live" alone.
void StudioMenu::perform(const std::string& id, LiveProgram::ExplicitStop liveStop)
{
    const std::string_view command = id;
    // The prefix is 7 characters long, so "screen-live" opens "live".
    if (command.starts_with("screen-"))
        return openScreen(std::string(command.substr(7)));
    if (command.starts_with("layout-"))
        return m_bubble.setLayout(std::string(command.substr(7)), home());
    if (command.starts_with("preset-"))
        return m_presets.loadPreset(std::string(command.substr(7)));
    // Must stand before the "display-" prefix test, or "home" would reach pickDisplay, fail to
    // parse as a number and do nothing.
    if (command == "display-home")
        return openScreen("studio");
    if (command.starts_with("display-"))
        return pickDisplay(command.substr(8));
    if (command == "camera-home")
        return toggleCamera();
    if (command == "record")
        return toggleRecord();
    if (command == "stop")
        return stopShortcut();
    if (command == "go-live")
        return toggleLive(liveStop);
    if (command == "add-preset")
        return m_presets.addPreset();
    if (command == "update-preset")
        return m_presets.updatePreset();
    // Renames nothing by itself: it unfolds the presets section, flags the wish on the focused
    // window's board and opens the looks page. The actual rename is renamePreset, which needs the
    // new name.
    if (command == "rename-preset") {
        m_folds.set(StudioFold::presets, /*open=*/true);
        if (const auto studio = m_windows.current())
            studio->sources->setWantsPresetRename(true);
        return openScreen("looks");
    }
    if (command == "delete-preset")
        return m_presets.deletePreset();
    if (command == "fit") {
        const auto studio = m_windows.current();
        if (!studio)
            return;
        // Toggles on the compositor's present fit: FrameFit::fit becomes fill, and whatever else
        // it holds becomes fit.
        const bool fits = studio->preview->compositor().framePicture().fit == FrameFit::fit;
        return m_looks.setFrameFit(fits ? FrameFit::fill : FrameFit::fit);
    }
    if (command == "hide") {
        const auto studio = m_windows.current();
        if (!studio)
            return;
        Compositor& compositor = studio->preview->compositor();
        compositor.setBubbleHidden(!compositor.isBubbleHidden());
        return noteChange(*studio->preview);
    }
    if (command == "open-prompter")
        return m_prompter.open();
    if (command == "pause-prompter")
        return m_prompter.pause();
}

// Without a focused window there is nowhere to show a screen, so it just bumps. "review" is taken
// out before the section lookup because it first needs a search for the newest recording.
void StudioMenu::openScreen(const std::string& name)
{
    if (!m_windows.focused()) {
        bump();
        return;
    }
    const std::string focused = *m_windows.focused();
    if (name == "review") {
        // The search walks the whole recording folder, off the main thread; the latest ask is shown.
        const QPointer<StudioMenu> self(this);
        // The executor is captured by reference and not reached through self, since the controller
        // may be gone by the time the search ends. The QPointer is tested back on the main thread.
        MainExecutor& main = m_services.main;
        // If asks 4 and 5 overlap, the result of 4 finds m_reviewAsks at 5 and is dropped,
        // whichever search ends first.
        const std::uint64_t ask = ++m_reviewAsks;
        // The folder is read here, when the command is given, and travels into the task as a copy.
        m_services.background.launch([self, &main, ask, root = CaptureController::recordingFolder()] {
            std::optional<std::filesystem::path> newest = CaptureDesk::newestTake(root, FileManager::standard());
            main.post([self, ask, newest] {
                if (self && self->m_reviewAsks == ask)
                    self->openReview(newest);
            });
        });
        return;
    }
    // A name that ShellSections does not know changes no page.
    const auto section = ShellSections::fromMenu(name);
    if (!section) {
        bump();
        return;
    }
    open(*section, focused);
}

// Focus is checked again because the search took time: the review opens in the window focused now,
// which need not be the one that asked.
void StudioMenu::openReview(const std::optional<std::filesystem::path>& newest)
{
    if (!m_windows.focused()) {
        bump();
        return;
    }
    const std::string focused = *m_windows.focused();
    const ReviewOpen review = CaptureDesk::openReview(m_captures.capture(), newest);
    switch (review.action) {
    case ReviewOpen::Action::refuse:
        return m_captures.refuse(review.text);
    case ReviewOpen::Action::show:
        // The recovery note comes first, then the page, then the Review phase with the movie, and
        // the bump last so that listeners find all three in place.
        m_recovery.note("edit", review.movie.string());
        show(ShellSection::quick, focused, /*reviewing=*/true);
        m_captures.setCapture(CapturePhases::Review {review.movie});
        bump();
        return;
    case ReviewOpen::Action::missing:
        return m_captures.refuse(std::string(CaptureDesk::noTake));
    // The capture phase stays as it is; only the page is brought up.
    case ReviewOpen::Action::keep:
        show(ShellSection::quick, focused, /*reviewing=*/true);
        return;
    }
}

// There is no busy check, so the camera can be switched during a recording.
void StudioMenu::toggleCamera()
{
    const auto studio = m_windows.current();
    if (!studio)
        return;
    Compositor& compositor = studio->preview->compositor();
    compositor.setCameraEnabled(!compositor.isCameraEnabled());
    noteChange(*studio->preview);
}

// What stopping means depends on the capture phase: a start or countdown is cancelled without a
// review, a recording is stopped, and in any other phase the shortcut does nothing.
void StudioMenu::stopShortcut()
{
    std::visit(
        [this](const auto& phase) {
            using Phase = std::decay_t<decltype(phase)>;
            if constexpr (std::is_same_v<Phase, CapturePhases::Starting> || std::is_same_v<Phase, CapturePhases::Counting>) {
                m_captures.apply(CaptureOrder::cancel(), /*openReview=*/false);
            } else if constexpr (std::is_same_v<Phase, CapturePhases::Recording>) {
                // A quick recording leads on to its review unless the studio section is focused;
                // other kinds do not open one from here.
                const bool openReview
                    = phase.kind == CaptureKind::quick && m_windows.focusedSection() != ShellSection::studio;
                m_captures.stop(phase.kind, openReview);
            }
        },
        m_captures.capture());
}

// Stops a live program but does not start one: when nothing is live it opens the live screen
// instead.
void StudioMenu::toggleLive(LiveProgram::ExplicitStop stop)
{
    const auto studio = m_windows.current();
    if (!studio) {
        bump();
        return;
    }
    // Dereferenced without a check, which relies on current() returning a window only while one is
    // focused.
    const std::string focused = *m_windows.focused();
    if (studio->preview->compositor().isPublishing() || m_captures.savesLiveProgram(focused)) {
        QPointer<StudioMenu> self(this);
        // The stop runs later on the main executor with the preview, window id and reason taken
        // now, so a change of focus in between does not send it to another window.
        m_services.main.post([self, preview = studio->preview, focused, stop] {
            if (self)
                self->m_captures.stopLive(preview, focused, stop, {});
        });
    } else {
        openScreen("live");
    }
    bump();
}

std::string StudioMenu::cameraLabel() const
{
    const auto studio = m_windows.current();
    if (!studio || studio->devices->cameraStatus().empty())
        return "Off";
    return studio->devices->cameraStatus();
}

// The whole id has to be an unsigned decimal number that fits 32 bits. "12" picks display 12;
// "12a" leaves end before the last character, 4294967296 overflows, and an empty id has no digits,
// so all three are ignored.
void StudioMenu::pickDisplay(std::string_view id)
{
    std::uint32_t display = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), display);
    const auto studio = m_windows.current();
    if (error != std::errc() || end != id.data() + id.size() || !studio)
        return;
    // The board takes the new picture first, because useScreenChoice is handed that board to work
    // from.
    studio->sources->setPicture(CaptureChoice::Picture::display(display));
    useScreenChoice(*studio->sources, *studio->preview, home());
    m_bubble.noteBubbleContext(home(), true);
    noteChange(*studio->preview);
}

// Collects the state that StudioMenuCommands::rebuild turns into menu groups. It must also work
// with no focused window, so fields that depend on one keep a default or get a plain label.
AppMenuState StudioMenu::snapshot() const
{
    AppMenuState state;
    const auto studio = m_windows.current();
    if (m_windows.focused()) {
        const WindowPages::Page page = m_windows.pages().page(*m_windows.focused());
        state.section = std::string(ShellSections::menuID(page.section));
        state.reviewing = page.reviewing;
    }
    // A preview held by m_captures decides first, so while one is held the recording state does
    // not change with the focused window.
    if (const auto held = m_captures.heldPreview())
        state.recording = held->compositor().isRecording();
    else
        state.recording = studio && studio->preview->compositor().isRecording();
    // The same two conditions as in toggleLive, which keeps the menu's live state in step with
    // what "go-live" will do.
    state.publishing = (m_windows.focused() && m_captures.savesLiveProgram(*m_windows.focused()))
        || (studio && studio->preview->compositor().isPublishing());
    state.screenLabel = studio ? screenLabel(*studio->sources) : "Screen";
    if (studio) {
        const SourceBoard& sources = *studio->sources;
        // Stays empty when no listed display matches the picture, and then no entry below is
        // marked as selected.
        const std::optional<ListedDisplay> selected
            = SourceOrder::selectedDisplay(sources.picture(), sources.displays(), m_windows.mainDisplay());
        for (const ListedDisplay& display : sources.orderedDisplays())
            state.displays.push_back({display.displayID, sources.displayLabel(display),
                selected && selected->displayID == display.displayID});
    }
    state.cameraLabel = cameraLabel();
    // Stands when there is no window; otherwise the compositor's own layout name replaces it
    // below.
    state.layoutID = "pip";
    if (studio) {
        const Compositor& compositor = studio->preview->compositor();
        state.cameraHidden = compositor.isBubbleHidden();
        state.frameFit = compositor.framePicture().fit;
        state.layoutID = std::string(compositor.layout().catalogName());
        state.activePresetID = studio->sources->activePresetID();
    }
    // Looks at the focused window's own recording and not at state.recording, which may come from
    // a held preview.
    state.layoutsEnabled = !(studio && studio->preview->compositor().isRecording()) && !state.publishing;
    state.presets = m_presets.presets();
    state.bindings = m_catalog.bindings();
    return state;
}

} // namespace ostrel
