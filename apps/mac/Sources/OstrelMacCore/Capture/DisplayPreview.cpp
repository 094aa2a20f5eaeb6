/*
 * Runs the life of one screen stream: start opens it, use changes what it shows, and stop or the
 * destructor ends it. Start and refresh take the same path: query the windows, decide whether the
 * chosen one may show, find the display, build the filter, then open or update the stream. A
 * change callback can call back in midway, so the steps recheck the stop flag, the stream and the
 * choice epoch before they act. When nothing may be shown, the hold methods drop the picture, hold
 * the compositor and close the sink, and a later refresh opens them again.
 */
#include "Capture/DisplayPreview.hpp"

#include "Capture/DisplayCaptureConfiguration.hpp"
#include "Capture/DisplayStreamSink.hpp"
#include "Platform/Displays/MainDisplay.hpp"
#include "Platform/Permissions/Permissions.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/MainTimer.hpp"

#include <cassert>
#include <cstdio>

namespace ostrel {

namespace {

constexpr auto settleDelay = std::chrono::milliseconds(400);
constexpr const char* linePrefix = "OstrelMac preview: ";

} // namespace

// The sink takes its draw queue from m_services, not from the parameter, which has been moved from
// by then. This relies on m_services being declared before m_sink.
DisplayPreview::DisplayPreview(std::shared_ptr<Compositor> compositor, Services services)
    : m_compositor(std::move(compositor)), m_services(std::move(services)),
      m_sink(DisplayStreamSink::create(m_services->drawQueue)),
      m_sourceDelivery(std::make_shared<DisplaySourceDelivery>())
{
    assert(m_compositor && "a preview needs its compositor");
}

// m_services stays empty here, and start and use check for that before they reach for the
// platform.
DisplayPreview::DisplayPreview(std::shared_ptr<Compositor> compositor)
    : m_compositor(std::move(compositor)), m_sink(DisplayStreamSink::create()),
      m_sourceDelivery(std::make_shared<DisplaySourceDelivery>())
{
    assert(m_compositor && "a preview needs its compositor");
}

// stopCapture can throw, and an exception leaving a destructor would end the program, so its error
// is caught here.
DisplayPreview::~DisplayPreview()
{
    m_sink->close();
    if (!m_stream)
        return;
    try {
        m_stream->stopCapture();
    } catch (const ScreenCaptureError&) {
        // Already stopped by itself.
    }
}

void DisplayPreview::changed()
{
    // Counted before the callback runs, so a listener that reads changeCount() sees the new value.
    ++m_changes;
    if (m_onChange)
        m_onChange();
}

void DisplayPreview::setStatus(std::string status)
{
    assign(m_status, std::move(status));
}

void DisplayPreview::writeLine(const std::string& line) const
{
    const std::string text = linePrefix + line;
    if (m_services && m_services->diagnostics) {
        m_services->diagnostics(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed line by line, so a reader at the other end of a pipe gets each line at once.
    std::fflush(stdout);
}

void DisplayPreview::writeStatusLine() const
{
    writeLine(m_status);
}

std::uint32_t DisplayPreview::mainDisplayID() const
{
    return m_services ? m_services->mainDisplay.id() : 0;
}

// Uses m_services unchecked, so callers must have made sure there is a platform; start and use do
// so first.
std::optional<std::string> DisplayPreview::screenAccessMissing() const
{
    // Not determined: a desktop portal that has not answered yet; the cast asks it itself and says
    // what it answers.
    switch (m_services->permissions.states().screen) {
    case AccessState::granted:
    case AccessState::notDetermined: return std::nullopt;
    case AccessState::unsupported: return noScreenCaptureWords;
    case AccessState::denied: break;
    }
    return screenOffWords;
}

// The stage and the header say why in place of a picture, and a record press is refused with it.
// The status (the printed line, the stage's description) gives the same reason: only an access
// that is off has something to change.
void DisplayPreview::noteNoScreenAccess(const std::string& why)
{
    assign(m_screenUnavailable, std::optional<std::string>(why));
    setStatus(why == screenOffWords ? std::string(permissionStatus) : why);
    writeStatusLine();
}

void DisplayPreview::reportFailure(const std::string& description)
{
    setStatus(std::string(stoppedPrefix) + description);
    writeStatusLine();
}

// While no page shows the idle preview and no output takes the pictures, the stream only follows
// the screen (its loss, its size): a picture every few seconds, none drawn. A record press or a page
// that shows the picture asks for the faster pace, which brings the next picture at once.
ScreenCaptureConfiguration DisplayPreview::configuration(const DisplayStreamSettings& settings) const
{
    ScreenCaptureConfiguration configuration;
    DisplayCaptureConfiguration::apply(settings, configuration);
    if (!m_pictureShown && !deliversCapture())
        configuration.minimumFrameInterval = unseenFrameInterval;
    return configuration;
}

std::unique_ptr<ScreenStream> DisplayPreview::makeStream(const ScreenContentFilter& filter,
    const ScreenCaptureConfiguration& configuration)
{
    // The sink goes in twice, to makeStream itself and as the screen output. Sound is attached
    // apart from this, by the callers.
    std::unique_ptr<ScreenStream> stream = m_services->capture.makeStream(filter, configuration, m_sink);
    stream->addScreenOutput(m_sink);
    return stream;
}

// Clears the stop reason of an earlier stream before the sink opens. Callers run it before they
// start a stream or change the filter of a running one.
void DisplayPreview::openGate()
{
    assign(m_streamStopped, std::optional<std::string>());
    m_sink->open();
}

// Does nothing while a stream object exists, even one that is held or failed to start; those come
// back through refresh. The in-flight flag turns away a second start made from a change callback.
void DisplayPreview::start()
{
    if (m_stream || m_startInFlight)
        return;
    if (!m_services) {
        reportFailure("No screen capture is set up for this window.");
        return;
    }
    m_startInFlight = true;
    m_stopRequested = false;
    try {
        startLocked();
    } catch (const std::exception& error) {
        // A failure after a stop request is part of the stopping, so it is cleaned up without a
        // failure status.
        if (m_stopRequested)
            abandon(m_stream.get());
        else
            reportFailure(error.what());
    }
    m_startInFlight = false;
}

void DisplayPreview::startLocked()
{
    if (const std::optional<std::string> why = screenAccessMissing()) {
        noteNoScreenAccess(*why);
        return;
    }
    assign(m_screenUnavailable, std::optional<std::string>());
    const Content onScreen = shareableContent(/*includingOffscreen=*/false);
    if (m_stopRequested)
        return;
    const CaptureChoice choice = m_choice;
    noteAudioChoice(choice);
    // The decision rests on the windows on screen, while the filter further down is built from the
    // query that includes offscreen ones.
    const WindowCapture decision = WindowCaptureDecision::decide(choice.picture, owners(onScreen), choice.hiddenAppNames);
    if (decision != WindowCapture::show) {
        holdWindow(decision);
        return;
    }
    const Content content = shareableContent(/*includingOffscreen=*/true);
    if (m_stopRequested)
        return;
    const std::optional<ShareableScreen> shown = display(choice.picture, content, mainDisplayID());
    // A window pick can go on without a display; only display and automatic picks are held for
    // lack of one.
    if (choice.picture.kind != CaptureChoice::Picture::Kind::window && !shown) {
        markDisplayUnavailable(choice);
        return;
    }
    assign(m_displayHeld, false);
    m_compositor->setCaptureHeld(false);
    const DisplayStreamSettings streamSettings = settings(choice.picture, shown, content);
    const ScreenCaptureConfiguration streamConfiguration = configuration(streamSettings);
    const std::optional<ScreenContentFilter> contentFilter = filter(choice, content, m_overlayWindowIDs, mainDisplayID());
    if (!contentFilter) {
        holdWindow(WindowCapture::gone);
        return;
    }
    std::unique_ptr<ScreenStream> stream = makeStream(*contentFilter, streamConfiguration);
    m_audioAttached = false;
    addAudioOutput(*stream);
    if (m_stopRequested)
        return;
    // The gate is opened and the source bound before startCapture, so the first picture finds both
    // ready. m_stream is set before it too: if startCapture throws, the stream stays with
    // m_capturing false, and the next refresh goes to restart.
    openGate();
    assign(m_streamWaiting, std::optional<std::string>());
    bindDisplaySource(std::nullopt);
    m_stream = std::move(stream);
    ScreenStream* const started = m_stream.get();
    m_stream->startCapture();
    m_capturing = true;
    if (m_stopRequested) {
        abandon(started);
        return;
    }
    rememberExcluded(content, choice);
    setStatus("Opening the display.");
    writeLine("stream " + std::to_string(streamSettings.width) + "x" + std::to_string(streamSettings.height));
    std::weak_ptr<DisplayPreview> weak = weak_from_this();
    // The stream may be gone when the 400 ms are over, so settle compares this pointer with
    // m_stream before it uses it.
    m_services->timer.after(settleDelay, [weak, started] {
        if (const auto preview = weak.lock())
            preview->settle(started);
    });
}

// Changes made while the stream was opening reach it through one refresh, not a second start.
void DisplayPreview::settle(ScreenStream* stream)
{
    // A stream that was stopped or replaced meanwhile was stopped by whoever did that; its
    // successor's gate and state are not this settle's to touch.
    if (!m_stream || m_stream.get() != stream)
        return;
    if (m_stopRequested) {
        abandon(stream);
        return;
    }
    try {
        refresh(stream);
    } catch (const std::exception& error) {
        if (m_stopRequested)
            abandon(stream);
        else
            reportFailure(error.what());
    }
}

void DisplayPreview::use(const CaptureChoice& choice)
{
    const CaptureChoice::Picture previous = m_choice.picture;
    const bool running = m_stream != nullptr;
    m_choice = choice;
    // Rises for a repeated pick of the same entry too, so work begun for the earlier pick can tell
    // that it is out of date.
    ++m_choiceEpoch;
    changed();
    noteAudioChoice(choice);
    std::int64_t ticket = 0;
    // Only a running stream can have pictures of the earlier source under way, so only then is a
    // ticket drawn. If its epoch is no longer current later on, something else has moved the
    // source on, such as a nested use from a change callback.
    if (running)
        ticket = m_sourceDelivery->advance();
    // Puts the earlier picture's source back when the new pick could not be applied yet, unless
    // the ticket has moved on.
    const auto restore = [&] {
        if (running && m_sourceDelivery->ticket().epoch == ticket)
            bindDisplaySource(previous);
    };
    if (!m_services) {
        reportFailure("No screen capture is set up for this window.");
        return;
    }
    if (const std::optional<std::string> why = screenAccessMissing()) {
        restore();
        noteNoScreenAccess(*why);
        return;
    }
    assign(m_screenUnavailable, std::optional<std::string>());
    // A start under way reads the choice again in its settle refresh.
    if (m_startInFlight) {
        restore();
        return;
    }
    if (!m_stream) {
        start();
        return;
    }
    try {
        // Set only around this refresh and cleared on both ways out, so that later refreshes for
        // settings or delivery do not reopen a stream that stopped by itself.
        m_reopenAsked = true;
        refresh(m_stream.get());
        m_reopenAsked = false;
        // A restart binds the source itself, but an update of the running stream does not, so it
        // is bound here.
        if (!running || m_sourceDelivery->ticket().epoch == ticket)
            bindDisplaySource(std::nullopt);
    } catch (const std::exception& error) {
        m_reopenAsked = false;
        if (m_stopRequested) {
            abandon(m_stream.get());
            return;
        }
        restore();
        reportFailure(error.what());
    }
}

void DisplayPreview::refresh(ScreenStream* stream)
{
    refreshLocked(stream);
}

void DisplayPreview::refreshLocked(ScreenStream* stream)
{
    // True while the stream this refresh was asked for is still the owned one and no stop has
    // come. It is asked again after each query and before the stream is changed.
    const auto current = [&] { return !m_stopRequested && m_stream && m_stream.get() == stream; };
    if (!current())
        return;
    const Content onScreen = shareableContent(/*includingOffscreen=*/false);
    if (!current())
        return;
    // Everything below works from this copy, because m_choice can change in a callback; the epoch
    // in it shows whether it has.
    const ChoiceRefreshStamp stamp {m_choice, m_choiceEpoch};
    noteAudioChoice(stamp.choice);
    const WindowCapture decision
        = WindowCaptureDecision::decide(stamp.choice.picture, owners(onScreen), stamp.choice.hiddenAppNames);
    if (decision != WindowCapture::show) {
        holdCapture(stream, decision);
        return;
    }
    const Content content = shareableContent(/*includingOffscreen=*/true);
    if (!current() || !choiceRefreshStillApplies(stamp))
        return;
    // Cleared only after the second query, so a query that throws leaves an existing hold in
    // place.
    assign(m_hold, std::optional<WindowCapture>());
    m_compositor->setCaptureHeld(false);
    const std::optional<ShareableScreen> shown = display(stamp.choice.picture, content, mainDisplayID());
    if (stamp.choice.picture.kind != CaptureChoice::Picture::Kind::window && !shown) {
        clearUnavailableDisplay(stream, stamp.choice);
        return;
    }
    assign(m_displayHeld, false);
    m_compositor->setCaptureHeld(false);
    const std::optional<ScreenContentFilter> contentFilter
        = filter(stamp.choice, content, m_overlayWindowIDs, mainDisplayID());
    if (!contentFilter) {
        holdCapture(stream, WindowCapture::gone);
        return;
    }
    const ScreenCaptureConfiguration streamConfiguration = configuration(settings(stamp.choice.picture, shown, content));
    // A stream that stopped by itself stays stopped through the refreshes of settings and
    // delivery; a pick (of the same entry too) opens a new one in its place.
    if (m_capturing && current() && m_streamStopped && !m_reopenAsked)
        return;
    // The running stream is changed in place, filter first. The configuration and the record of
    // what is excluded follow only if neither a stop nor a newer choice came in between.
    if (m_capturing && current() && !m_streamStopped) {
        addAudioOutput(*m_stream);
        openGate();
        m_stream->updateContentFilter(*contentFilter);
        if (m_stopRequested)
            return;
        if (current() && choiceRefreshStillApplies(stamp)) {
            m_stream->updateConfiguration(streamConfiguration);
            rememberExcluded(content, stamp.choice);
        }
        return;
    }
    if (!choiceRefreshStillApplies(stamp))
        return;
    // Reached when the stream is not capturing, after a hold or a failed start, or when a pick
    // asks to reopen one that stopped by itself.
    restart(*contentFilter, streamConfiguration);
    if (choiceRefreshStillApplies(stamp) && m_capturing && m_stream)
        rememberExcluded(content, stamp.choice);
}

// m_stream keeps the old stream until the new one has its outputs, so an error before that leaves
// the old one in place. The move then destroys it, and pointers to it must not be used afterwards.
void DisplayPreview::restart(const ScreenContentFilter& filter, const ScreenCaptureConfiguration& configuration)
{
    std::unique_ptr<ScreenStream> stream = makeStream(filter, configuration);
    m_audioAttached = false;
    addAudioOutput(*stream);
    if (m_stopRequested)
        return;
    openGate();
    assign(m_streamWaiting, std::optional<std::string>());
    bindDisplaySource(std::nullopt);
    m_stream = std::move(stream);
    m_stream->startCapture();
    if (m_stopRequested)
        abandon(m_stream.get());
    else
        m_capturing = true;
}

// Takes the place of a display hold, so the held display is forgotten. The last picture is dropped
// as well, or it would stay up after its app was hidden. It does not touch the stream, as start
// calls it before there is one.
void DisplayPreview::holdWindow(WindowCapture decision)
{
    assign(m_hold, std::optional<WindowCapture>(decision));
    m_hiddenAppProcessIDs.clear();
    m_heldDisplayID.reset();
    assign(m_displayHeld, false);
    // Callers never pass show, so whatever is not hidden counts as gone.
    setStatus(decision == WindowCapture::hidden ? "That app is hidden from capture." : "That window is gone.");
    assign(m_image, std::shared_ptr<const Compositor::PreviewImage>());
    m_compositor->setCaptureHeld(true);
    m_sink->close();
    writeStatusLine();
}

void DisplayPreview::holdCapture(ScreenStream* stream, WindowCapture decision)
{
    holdWindow(decision);
    if (!m_capturing || !m_stream || m_stream.get() != stream)
        return;
    // Cleared before the stream is stopped, so even if stopCapture throws, the next refresh goes
    // to restart and not to an update of a stopped stream.
    m_capturing = false;
    // The stopped stream stays, so the refresh that finds the window again starts a new one.
    m_stream->stopCapture();
}

void DisplayPreview::markDisplayUnavailable(const CaptureChoice& choice)
{
    if (choice.picture.kind == CaptureChoice::Picture::Kind::display) {
        // Only a display pick has an id to remember; an automatic pick clears it and gets the more
        // general words.
        m_heldDisplayID = choice.picture.id;
        setStatus("That display is unavailable.");
    } else {
        m_heldDisplayID.reset();
        setStatus("No display is available.");
    }
    assign(m_displayHeld, true);
    m_hiddenAppProcessIDs.clear();
    assign(m_image, std::shared_ptr<const Compositor::PreviewImage>());
    m_compositor->setCaptureHeld(true);
    m_sink->close();
    writeStatusLine();
}

// The counterpart of holdCapture for a lost display, except that an error from stopping is
// swallowed. m_stream is kept with m_capturing false, so a refresh that finds a display again
// opens a new stream.
void DisplayPreview::clearUnavailableDisplay(ScreenStream* stream, const CaptureChoice& choice)
{
    markDisplayUnavailable(choice);
    if (!m_capturing || !m_stream || m_stream.get() != stream)
        return;
    m_capturing = false;
    m_audioAttached = false;
    try {
        m_stream->stopCapture();
    } catch (const ScreenCaptureError&) {
        // It stopped by itself when its display went away.
    }
}

// Cleans up after a start or refresh that a stop has overtaken. A null stream is allowed: the
// state is reset and the sink is left as it is.
void DisplayPreview::abandon(ScreenStream* stream)
{
    m_capturing = false;
    m_audioAttached = false;
    m_hiddenAppProcessIDs.clear();
    m_heldDisplayID.reset();
    assign(m_displayHeld, false);
    m_compositor->setCaptureHeld(false);
    if (!stream)
        return;
    // Keeps the stream alive until the function returns, while m_stream is already empty during
    // stopCapture.
    std::unique_ptr<ScreenStream> owned;
    if (m_stream.get() == stream)
        owned = std::move(m_stream);
    m_sink->close();
    try {
        stream->stopCapture();
    } catch (const ScreenCaptureError&) {
        // A stream that never ran or already stopped needs nothing more.
    }
}

void DisplayPreview::stop()
{
    // Set first, because the assignments below can call listeners, and it stays set until the next
    // start, so a refresh still under way gives up at its next check. The choice is kept, and a
    // later start opens it again.
    m_stopRequested = true;
    m_capturing = false;
    m_audioAttached = false;
    m_exceptingOwnWindows = false;
    m_hiddenAppProcessIDs.clear();
    m_exceptedWindowIDs.clear();
    m_heldDisplayID.reset();
    assign(m_displayHeld, false);
    m_compositor->setCaptureHeld(false);
    assign(m_streamWaiting, std::optional<std::string>());
    m_sink->close();
    if (!m_stream)
        return;
    // Moved out before stopping, so the preview owns no stream from here on, whether or not
    // stopCapture throws.
    const std::unique_ptr<ScreenStream> stream = std::move(m_stream);
    try {
        stream->stopCapture();
    } catch (const ScreenCaptureError&) {
        // Already stopped by itself.
    }
}

} // namespace ostrel
