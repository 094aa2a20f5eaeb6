#include "Composite/Compositor.hpp"

#include "Audio/MicrophoneMonitor.hpp"
#include "Composite/BackgroundLibrary.hpp"
#include "Composite/PersonCutout.hpp"
#include "Encode/CompositorRecorder.hpp"
#include "Home/LegacyPaths.hpp"
#include "Composite/LiveFrameSink.hpp"
#include "Platform/Media/PixelBuffer.hpp"
#include "Platform/VirtualCamera/PixelImage.hpp"
#include "Studio/CameraMirrorMath.hpp"
#include "Studio/OutputSizeMath.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

namespace ostrel {

namespace {

constexpr int largestSide = 8192;
constexpr std::size_t presentedRing = 64;

// A display whose last picture reached the compositor longer ago than this has stopped (a screen
// stream that sends only changes, a window held back): a camera draw then takes the camera's time.
// A picture that is merely late keeps its own time however late it comes.
constexpr double displayStopped = 0.25;

// A capture time further from now than this is taken as unknown (a device clock that is off).
constexpr double believableAge = 5.0;

double monotonicNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::optional<double> capturedSeconds(std::optional<std::chrono::steady_clock::time_point> capturedAt, double now)
{
    if (!capturedAt)
        return std::nullopt;
    const double seconds = std::chrono::duration<double>(capturedAt->time_since_epoch()).count();
    if (!(seconds <= now + 0.001) || now - seconds > believableAge)
        return std::nullopt;
    return std::min(seconds, now);
}

std::optional<double> capturedSeconds(const PixelBuffer& buffer, double now)
{
    return capturedSeconds(buffer.capturedAt(), now);
}

bool sameOwner(const std::weak_ptr<const void>& known, const PixelBufferRef& buffer)
{
    return !known.owner_before(buffer) && !buffer.owner_before(known);
}

// A frame this close to the expected capture size is taken as ready; a resize of the stream
// otherwise flashes one frame of the old size into the recording.
constexpr std::int64_t captureSizeSlack = 2;

// Frame memory that comes back when the last reader of a frame lets it go, for a next frame of
// the same size: at the feeds' rates a frame is neither allocated nor zeroed again. Memory of a
// size no feed asked for lately is let go, so a recording's large frames do not outlive it.
struct FrameShelf {
    struct Spare {
        std::vector<std::uint8_t> bytes;
        std::uint64_t shelvedAt = 0; // in frames asked for
    };
    std::mutex mutex;
    std::vector<Spare> spare;
    std::uint64_t asked = 0;
};

constexpr std::size_t shelvedFrames = 4;
constexpr std::uint64_t shelfLife = 64;

// Never destroyed: a capture thread still delivering a frame while the process exits would take
// its memory from a shelf already freed.
const std::shared_ptr<FrameShelf>& frameShelf()
{
    static const auto* const shelf = new std::shared_ptr<FrameShelf>(std::make_shared<FrameShelf>());
    return *shelf;
}

// A frame of `bytes` bytes whose memory goes back on the shelf; its pixels are whatever the last
// frame there left.
std::shared_ptr<ProgramFrame> shelvedFrame(std::size_t bytes)
{
    const std::shared_ptr<FrameShelf>& shelf = frameShelf();
    std::vector<std::uint8_t> memory;
    std::vector<FrameShelf::Spare> stale; // freed outside the lock
    {
        const std::lock_guard lock(shelf->mutex);
        const std::uint64_t now = ++shelf->asked;
        for (auto spare = shelf->spare.begin(); spare != shelf->spare.end();) {
            if (memory.empty() && spare->bytes.size() == bytes) {
                memory = std::move(spare->bytes);
                spare = shelf->spare.erase(spare);
            } else if (now - spare->shelvedAt > shelfLife) {
                stale.push_back(std::move(*spare));
                spare = shelf->spare.erase(spare);
            } else {
                ++spare;
            }
        }
    }
    if (memory.size() != bytes)
        memory.resize(bytes);
    std::weak_ptr<FrameShelf> home = shelf;
    return std::shared_ptr<ProgramFrame>(new ProgramFrame {std::move(memory), 0, 0}, [home](ProgramFrame* gone) {
        std::unique_ptr<ProgramFrame> owned(gone);
        const auto back = home.lock();
        if (!back)
            return;
        FrameShelf::Spare dropped;
        const std::lock_guard lock(back->mutex);
        if (back->spare.size() >= shelvedFrames) {
            dropped = std::move(back->spare.front());
            back->spare.erase(back->spare.begin());
        }
        back->spare.push_back({std::move(owned->bytes), back->asked});
    });
}

ProgramFrameRef packedFrame(const PixelBuffer& buffer)
{
    const int width = buffer.width();
    const int height = buffer.height();
    if (buffer.format() != pixelFormatBGRA || buffer.planeCount() != 1 || width < 1 || height < 1
        || width > largestSide || height > largestSide)
        return nullptr;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    const std::size_t stride = buffer.bytesPerRow(0);
    if (stride < row)
        return nullptr;
    std::shared_ptr<ProgramFrame> frame = shelvedFrame(row * static_cast<std::size_t>(height));
    frame->width = width;
    frame->height = height;
    // The one pass a frame takes into the compositor; a screen read whose fourth bytes are
    // undefined is made opaque in it.
    const std::uint8_t* from = buffer.plane(0);
    std::uint8_t* to = frame->bytes.data();
    if (buffer.alphaUndefined())
        PixelImage::copyOpaqueBGRA(from, stride, to, row, width, height);
    else if (stride == row)
        std::memcpy(to, from, row * static_cast<std::size_t>(height));
    else
        for (int y = 0; y < height; ++y)
            std::memcpy(to + row * static_cast<std::size_t>(y), from + stride * static_cast<std::size_t>(y), row);
    return frame;
}

bool isStandardLongEdge(std::int64_t longEdge)
{
    return longEdge == 1280 || longEdge == 1920 || longEdge == 2560 || longEdge == 3840;
}

// The data home as the source catalogue names it: OSTREL_HOME when set and not empty, else the
// user's home folder.
std::filesystem::path defaultHome()
{
    std::map<std::string, std::string> environment;
    if (const char* value = std::getenv("OSTREL_HOME"))
        environment.emplace("OSTREL_HOME", value);
    const char* user = std::getenv("HOME");
    return LegacyPaths::homeFolder(environment, user ? user : "");
}

bool captureIsReady(const ProgramFrameRef& display, std::int64_t expectedWidth, std::int64_t expectedHeight)
{
    if (!display || expectedWidth < 2 || expectedHeight < 2)
        return true;
    return std::abs(display->width - expectedWidth) <= captureSizeSlack
        && std::abs(display->height - expectedHeight) <= captureSizeSlack;
}

} // namespace

struct Compositor::Alive {
    std::mutex lock;
    Compositor* self = nullptr;
};

Compositor::Compositor() : Compositor(defaultHome(), std::make_unique<MicFilter>()) {}

Compositor::Compositor(std::unique_ptr<MicFilter> micFilter) : Compositor(defaultHome(), std::move(micFilter)) {}

Compositor::Compositor(const std::filesystem::path& home, std::unique_ptr<MicFilter> micFilter,
    CompositorRecorder::Options recorder)
    : m_micFilter(micFilter ? std::move(micFilter) : std::make_unique<MicFilter>()),
      m_recorderOptions(std::move(recorder)),
      m_microphoneMonitor(std::make_shared<MicrophoneMonitor>()),
      m_backgrounds(std::make_unique<BackgroundLibrary>(home)),
      m_alive(std::make_shared<Alive>())
{
    m_alive->self = this;
}

Compositor::~Compositor()
{
    // A mask delivered from now on finds no compositor.
    const std::lock_guard lock(m_alive->lock);
    m_alive->self = nullptr;
}

std::string_view Compositor::rawValue(Output output)
{
    switch (output) {
    case Output::preview: return "preview";
    case Output::record: return "record";
    case Output::goLive: return "goLive";
    case Output::virtualCamera: return "virtualCamera";
    }
    return "preview";
}

// The frame inputs.

std::optional<Compositor::PresentedDisplay> Compositor::presentPreview(const PixelBuffer& pixelBuffer,
    const std::optional<std::string>& sourceID, const std::string& label)
{
    ProgramFrameRef frame = packedFrame(pixelBuffer);
    if (!frame)
        return std::nullopt;
    const double now = secondsNow();
    const std::lock_guard lock(m_mutex);
    m_displayFrame = SourceFrame {std::move(frame), sourceID, label, capturedSeconds(pixelBuffer, now), now};
    m_displaySource.reset();
    return drawLocked(Feed::screen);
}

std::optional<Compositor::PresentedDisplay> Compositor::presentScreen(const PixelBufferRef& pixelBuffer,
    std::chrono::steady_clock::time_point capturedAt, const std::optional<std::string>& sourceID,
    const std::string& label)
{
    if (!pixelBuffer)
        return std::nullopt;
    {
        const double now = secondsNow();
        const std::lock_guard lock(m_mutex);
        // The stopped stream's last pictures may still be on their way; a later one is a new stream's.
        if (m_screenStoppedAt && capturedSeconds(capturedAt, now).value_or(now) > *m_screenStoppedAt)
            m_screenStoppedAt.reset();
        if (!m_previewShown && !outputsTakeFramesLocked()) {
            m_keptScreen = KeptScreen {pixelBuffer, capturedAt, sourceID, label};
            return std::nullopt;
        }
        m_keptScreen.reset();
        if (m_displayFrame && sameOwner(m_displaySource, pixelBuffer) && m_displayFrame->id == sourceID
            && m_displayFrame->label == label) {
            m_displayFrame->capturedAt = capturedSeconds(capturedAt, now);
            m_displayFrame->arrivedAt = now;
            return drawLocked(Feed::screen, Draw::outputs);
        }
    }
    ProgramFrameRef frame = packedFrame(*pixelBuffer);
    if (!frame)
        return std::nullopt;
    const double now = secondsNow();
    const std::lock_guard lock(m_mutex);
    m_displayFrame = SourceFrame {std::move(frame), sourceID, label, capturedSeconds(capturedAt, now), now};
    m_displaySource = pixelBuffer;
    return drawLocked(Feed::screen);
}

std::optional<Compositor::PresentedDisplay> Compositor::redrawPreview()
{
    const std::lock_guard lock(m_mutex);
    if (!m_displayFrame && !m_keptScreen && !m_cameraFrame)
        return std::nullopt;
    return drawLocked(Feed::none, Draw::preview);
}

void Compositor::setPreviewShown(bool shown)
{
    const std::lock_guard lock(m_mutex);
    m_previewShown = shown;
}

bool Compositor::previewShown() const
{
    const std::lock_guard lock(m_mutex);
    return m_previewShown;
}

bool Compositor::outputsTakeFramesLocked() const
{
    return m_recorder || m_publisher || m_virtualCamera || m_iso;
}

void Compositor::takeKeptScreenLocked()
{
    const std::optional<KeptScreen> kept = std::exchange(m_keptScreen, std::nullopt);
    if (!kept)
        return;
    ProgramFrameRef frame = packedFrame(*kept->buffer);
    if (!frame)
        return;
    const double now = secondsNow();
    m_displayFrame = SourceFrame {std::move(frame), kept->id, kept->label, capturedSeconds(kept->capturedAt, now), now};
    m_displaySource = kept->buffer;
}

std::optional<Compositor::PresentedDisplay> Compositor::presentCamera(const PixelBuffer& pixelBuffer,
    const std::optional<std::string>& deviceID, const std::string& label)
{
    ProgramFrameRef frame = packedFrame(pixelBuffer);
    if (!frame)
        return std::nullopt;
    bool needed = false;
    std::int64_t epoch = 0;
    CutoutQuality quality = CutoutQuality::accurate;
    {
        const std::lock_guard lock(m_mutex);
        needed = m_segmentPeople && segmentationNeededLocked();
        epoch = m_segmentationEpoch;
        quality = m_personQuality;
    }
    // Without a model nothing is submitted: no absent mask may hide the presenter.
    if (needed && PersonCutout::isAvailable()) {
        std::weak_ptr<Alive> alive = m_alive;
        PersonCutout::submit(frame->bytes, frame->width, frame->height, quality, [alive, epoch](CutoutMask mask) {
            const std::shared_ptr<Alive> holder = alive.lock();
            if (!holder)
                return;
            const std::lock_guard aliveLock(holder->lock);
            if (!holder->self)
                return;
            Compositor& compositor = *holder->self;
            const std::lock_guard lock(compositor.m_mutex);
            if (compositor.m_segmentationEpoch != epoch)
                return;
            compositor.m_cutoutMask = std::move(mask);
            ++compositor.m_maskGeneration;
        });
    }
    const double now = secondsNow();
    const std::lock_guard lock(m_mutex);
    m_cameraFrame = SourceFrame {std::move(frame), deviceID, label, capturedSeconds(pixelBuffer, now), now};
    ++m_cameraGeneration;
    return drawLocked(Feed::camera);
}

std::optional<Compositor::PresentedDisplay> Compositor::presentSecondCamera(const PixelBuffer& pixelBuffer,
    std::uint64_t epoch, const std::optional<std::string>& deviceID, const std::string& label)
{
    ProgramFrameRef frame = packedFrame(pixelBuffer);
    if (!frame)
        return std::nullopt;
    const double now = secondsNow();
    const std::lock_guard lock(m_mutex);
    if (epoch != m_secondCameraEpoch)
        return std::nullopt;
    m_secondCameraFrame = SourceFrame {std::move(frame), deviceID, label, capturedSeconds(pixelBuffer, now), now};
    return drawLocked(Feed::secondCamera);
}

Compositor::SecondCameraRetirement Compositor::retireSecondCamera()
{
    const std::lock_guard lock(m_mutex);
    m_secondCameraFrame.reset();
    ++m_secondCameraEpoch;
    SecondCameraRetirement retirement {m_secondCameraEpoch, std::nullopt};
    if (m_displayFrame || m_cameraFrame)
        retirement.picture = drawLocked(Feed::none);
    return retirement;
}

// The per-frame sequence, with the lock held.
std::optional<Compositor::PresentedDisplay> Compositor::drawLocked(Feed feed, Draw draw)
{
    // Nothing is drawn for a preview nobody shows, and a repeat nobody takes is not composed at all.
    if (!m_previewShown) {
        if (draw == Draw::preview)
            return std::nullopt;
        draw = Draw::outputs;
    }
    if (draw == Draw::outputs && !outputsTakeFramesLocked())
        return std::nullopt;
    takeKeptScreenLocked();

    // 1-3: the camera picture, mirrored, and the token that names it for the outline cache.
    const bool cameraDrawn = m_cameraEnabled && !m_bubbleHidden;
    ProgramFrameRef camera = cameraDrawn ? cameraReadyLocked() : nullptr;
    bool mirrored = false;
    if (camera && m_cameraMirrored && m_layout != StudioLayout::full) {
        if (auto flipped = CameraMirrorMath::flip(camera->bytes, camera->width, camera->height)) {
            auto frame = std::make_shared<ProgramFrame>();
            frame->bytes = std::move(*flipped);
            frame->width = camera->width;
            frame->height = camera->height;
            camera = std::move(frame);
        }
        mirrored = true;
    }
    const std::string borderToken = fmt::format("{}.{}.{}.{}", m_cameraGeneration, m_maskGeneration,
        m_cutout.feather, mirrored ? 1 : 0);

    // 4: the canvas, by what is present.
    ProgramFrameRef canvas;
    const ProgramFrameRef display = m_displayFrame ? m_displayFrame->frame : nullptr;
    if (display) {
        const ProgramFrameRef screen = ProgramCanvas::framed(display, m_picture);
        const BubbleGeometry geometry = bubbleGeometryLocked(screen->width, screen->height, camera.get());
        const ProgramFrameRef second = m_secondCameraFrame ? m_secondCameraFrame->frame : nullptr;
        canvas = ProgramCanvas::compose(screen, camera.get(), second.get(), m_layout, m_picture, m_cutout, borderToken,
            m_borderStamp, m_bubbleX, m_bubbleY, geometry.size, m_bubbleShape, m_shapePaint, geometry.keepFraction,
            geometry.span);
        m_bubbleSlot = geometry.slot;
    } else if (camera) {
        m_bubbleSlot.reset();
        const ProgramFrameRef cut = ProgramCanvas::framed(camera, m_picture);
        if (m_cutout.changesThePicture()) {
            auto black = std::make_shared<ProgramFrame>(ProgramCanvas::blank(cut->width, cut->height));
            canvas = ProgramCanvas::compose(black, cut.get(), nullptr, StudioLayout::fullCamera, FramePicture {},
                m_cutout, borderToken, m_borderStamp, 1, 1, 0.28, m_bubbleShape, BubbleShapeLook::Paint {},
                /*keepFraction=*/false, std::nullopt);
        } else {
            canvas = cut;
        }
    } else if (m_cameraFrame) {
        m_bubbleSlot.reset();
        const ProgramFrameRef cut = ProgramCanvas::framed(m_cameraFrame->frame, m_picture);
        canvas = std::make_shared<ProgramFrame>(ProgramCanvas::blank(cut->width, cut->height));
    } else {
        m_bubbleSlot.reset();
        if (feed == Feed::secondCamera && m_iso && m_iso->hasSelection())
            writeSourceLocked(feed, true, cameraDrawn);
        return std::nullopt;
    }

    // 5: the chat card, over every output but the per-source files.
    if (m_programComment) {
        const ProgramCommentRenderer::Frame card
            = m_programCommentRenderer.render(*m_programComment, canvas->width, canvas->height);
        auto carded = std::make_shared<ProgramFrame>(*canvas);
        ProgramCommentRenderer::blend(card, carded->bytes, carded->width, carded->height);
        canvas = std::move(carded);
    }

    // 6: bookkeeping.
    m_canvasWidth = canvas->width;
    m_canvasHeight = canvas->height;
    const OutputFrame output = OutputSizeMath::fit(canvas->width, canvas->height, m_outputLongEdge);
    m_encodedWidth = output.width;
    m_encodedHeight = output.height;

    // 7-8: readiness, then delivery.
    const bool ready = captureIsReady(display, m_captureWidth, m_captureHeight);
    ProgramFrame encoded;
    if (draw != Draw::preview) {
        if (!ready)
            ++m_skippedStaleCaptures;
        else
            deliverLocked(*canvas, pictureTakenLocked(feed, secondsNow()), encoded);

        // 9: the per-source files.
        writeSourceLocked(feed, ready, cameraDrawn);
    }

    // 10: the preview.
    if (draw == Draw::outputs)
        return std::nullopt;
    std::optional<PresentedDisplay> presented = previewLocked(canvas, encoded);
    if (presented)
        presented->cameraOnly = camera && m_layout == StudioLayout::fullCamera;
    return presented;
}

double Compositor::secondsNow() const
{
    // The recording's picture clock, which tests may set.
    return m_recorderOptions.clock ? m_recorderOptions.clock() : monotonicNow();
}

std::optional<double> Compositor::pictureTakenLocked(Feed feed, double now) const
{
    // The display is the picture the program's sound is heard against: while it keeps coming, every
    // program frame takes its time, so a queue of late screen pictures never moves the picture
    // against the sound, and a camera draw over an unchanged screen brings no newer picture.
    if (m_displayFrame && now - m_displayFrame->arrivedAt <= displayStopped)
        return m_displayFrame->capturedAt;
    const std::optional<SourceFrame>& camera = feed == Feed::secondCamera ? m_secondCameraFrame : m_cameraFrame;
    if (feed != Feed::screen && camera)
        return camera->capturedAt;
    return m_displayFrame ? m_displayFrame->capturedAt : std::nullopt;
}

void Compositor::deliverLocked(const ProgramFrame& canvas, std::optional<double> shownAt, ProgramFrame& scaled)
{
    if (m_captureHeld)
        return;
    if (!m_recorder && !m_publisher && !m_virtualCamera)
        return;
    const ProgramFrame* delivered = &canvas;
    const bool sizesDiffer = canvas.width != m_encodedWidth || canvas.height != m_encodedHeight;
    if (sizesDiffer && canvas.width > 1 && canvas.height > 1 && m_encodedWidth > 1 && m_encodedHeight > 1
        && canvas.bytes.size() >= static_cast<std::size_t>(canvas.width * canvas.height * 4)) {
        if (auto bytes = OutputSizeMath::scale(canvas.bytes, canvas.width, canvas.height, {m_encodedWidth, m_encodedHeight})) {
            scaled.bytes = std::move(*bytes);
            const bool exact = scaled.bytes.size() == static_cast<std::size_t>(m_encodedWidth * m_encodedHeight * 4);
            scaled.width = exact ? m_encodedWidth : canvas.width;
            scaled.height = exact ? m_encodedHeight : canvas.height;
            delivered = &scaled;
        }
    }
    const std::string_view bytes(reinterpret_cast<const char*>(delivered->bytes.data()), delivered->bytes.size());
    const int width = static_cast<int>(delivered->width);
    const int height = static_cast<int>(delivered->height);
    // The recorder only queues the frame for its encoder: nothing is encoded under this lock.
    if (m_recorder && m_recorder->append(delivered->bytes, width, height, std::nullopt, shownAt)) {
        presentLocked(Output::record);
        noteBubbleSampleLocked(m_recorder->acceptedPresentation());
        m_recordedBubble = m_recordedBubble || m_bubbleSlot.has_value();
    }
    if (m_publisher && m_publisher->appendCaptured(bytes, width, height, shownAt)) {
        m_publisher->watchProgramFrame(bytes, m_displayFrame.has_value() && m_layout != StudioLayout::fullCamera);
        presentLocked(Output::goLive);
    }
    if (m_virtualCamera && m_virtualCamera->append(bytes, width, height))
        presentLocked(Output::virtualCamera);
}

// The raw frame of the input that caused the draw, to its own file. In a project session with a
// selection the cameras are written even while the capture is held (only the screen waits);
// without one nothing is written while held, the screen only when it is ready and the cameras only
// while the camera is drawn.
void Compositor::writeSourceLocked(Feed feed, bool ready, bool cameraDrawn)
{
    if (!m_iso || feed == Feed::none)
        return;
    const bool selection = m_iso->hasSelection();
    const std::optional<SourceFrame>& source = feed == Feed::screen ? m_displayFrame
        : feed == Feed::camera                                      ? m_cameraFrame
                                                                    : m_secondCameraFrame;
    if (!source || !source->frame)
        return;
    if (selection ? feed == Feed::screen && m_captureHeld : m_captureHeld || (feed == Feed::screen ? !ready : !cameraDrawn))
        return;
    const IsoSink::Input input = feed == Feed::screen ? IsoSink::Input::screen
        : feed == Feed::camera                        ? IsoSink::Input::camera
                                                      : IsoSink::Input::secondCamera;
    const ProgramFrame& frame = *source->frame;
    m_iso->appendStudioFrame(input, source->id, source->label, frame.bytes, static_cast<int>(frame.width),
        static_cast<int>(frame.height), source->capturedAt);
}

std::shared_ptr<Compositor::PreviewImage> Compositor::sparePreviewLocked()
{
    // A picture of the shelf that no view holds any more is drawn over; the views only ever let go
    // of one, so once it is the shelf's alone it stays so. Its last reader's release is seen before
    // its pixels are written.
    for (const std::shared_ptr<PreviewImage>& image : m_previewShelf) {
        if (image.use_count() == 1) {
            std::atomic_thread_fence(std::memory_order_acquire);
            return image;
        }
    }
    auto image = std::make_shared<PreviewImage>();
    if (m_previewShelf.size() < previewShelfSize)
        m_previewShelf.push_back(image);
    return image;
}

std::optional<Compositor::PresentedDisplay> Compositor::previewLocked(const ProgramFrameRef& canvas,
    const ProgramFrame& encoded)
{
    const OutputFrame shown = OutputSizeMath::fit(canvas->width, canvas->height, OutputSizeMath::previewLongEdge);
    const std::shared_ptr<PreviewImage> image = sparePreviewLocked();
    // A picture the outputs already scaled down is the smaller one to take the preview from, so
    // the canvas is not scaled a second time.
    const bool fromEncoded = encoded.width >= shown.width && encoded.height >= shown.height
        && encoded.bytes.size() == static_cast<std::size_t>(encoded.width * encoded.height * 4);
    const ProgramFrame& source = fromEncoded ? encoded : *canvas;
    // A scaled picture is drawn into the spare one; one at full size is copied, the program frame
    // staying the compositor's.
    const bool scaled = (shown.width != source.width || shown.height != source.height)
        && OutputSizeMath::scaleInto(source.bytes, source.width, source.height, shown, image->bgra);
    if (!scaled)
        image->bgra = fromEncoded && shown.width == source.width && shown.height == source.height ? source.bytes
                                                                                                 : canvas->bytes;
    const std::vector<std::uint8_t>& bytes = image->bgra;
    const bool isShown = bytes.size() == static_cast<std::size_t>(shown.width * shown.height * 4);
    image->width = static_cast<int>(isShown ? shown.width : canvas->width);
    image->height = static_cast<int>(isShown ? shown.height : canvas->height);
    if (image->width <= 0 || image->height <= 0
        || bytes.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4)
        return std::nullopt;
    ++m_previewCount;
    m_composedFrame = canvas;
    return PresentedDisplay {image->width, image->height, m_previewCount, image};
}

std::optional<std::string> Compositor::displaySourceID() const
{
    const std::lock_guard lock(m_mutex);
    return m_displayFrame ? m_displayFrame->id : std::nullopt;
}

std::string Compositor::displayLabel() const
{
    const std::lock_guard lock(m_mutex);
    return m_displayFrame ? m_displayFrame->label : std::string();
}

bool Compositor::hasDisplayFrame() const
{
    const std::lock_guard lock(m_mutex);
    return m_displayFrame.has_value();
}

std::uint64_t Compositor::secondCameraEpoch() const
{
    const std::lock_guard lock(m_mutex);
    return m_secondCameraEpoch;
}

bool Compositor::hasSecondCameraFrame() const
{
    const std::lock_guard lock(m_mutex);
    return m_secondCameraFrame.has_value();
}

std::optional<std::string> Compositor::cameraDeviceID() const
{
    const std::lock_guard lock(m_mutex);
    return m_cameraFrame ? m_cameraFrame->id : std::nullopt;
}

std::optional<std::string> Compositor::secondCameraDeviceID() const
{
    const std::lock_guard lock(m_mutex);
    return m_secondCameraFrame ? m_secondCameraFrame->id : std::nullopt;
}

// Output and capture settings.

void Compositor::setCaptureHeld(bool held)
{
    const std::lock_guard lock(m_mutex);
    m_captureHeld = held;
    if (held) {
        m_displayFrame.reset();
        m_keptScreen.reset();
    }
}

bool Compositor::captureHeld() const
{
    const std::lock_guard lock(m_mutex);
    return m_captureHeld;
}

void Compositor::setCaptureSize(std::int64_t width, std::int64_t height)
{
    const std::lock_guard lock(m_mutex);
    m_captureWidth = std::max<std::int64_t>(width, 0);
    m_captureHeight = std::max<std::int64_t>(height, 0);
}

OutputFrame Compositor::captureSize() const
{
    const std::lock_guard lock(m_mutex);
    return {m_captureWidth, m_captureHeight};
}

std::optional<ClickDisplay> Compositor::captureFrame() const
{
    const std::lock_guard lock(m_mutex);
    return m_captureFrame;
}

void Compositor::setCaptureFrame(const std::optional<ClickDisplay>& frame)
{
    const std::lock_guard lock(m_mutex);
    m_captureFrame = frame;
}

void Compositor::setOutputLongEdge(std::int64_t longEdge)
{
    const std::lock_guard lock(m_mutex);
    m_outputLongEdge = isStandardLongEdge(longEdge) ? longEdge : 1920;
}

std::int64_t Compositor::outputLongEdge() const
{
    const std::lock_guard lock(m_mutex);
    return m_outputLongEdge;
}

OutputPick Compositor::outputPick() const
{
    return OutputPicks::fromLongEdge(outputLongEdge());
}

void Compositor::setRecordPace(const RecordPace& pace)
{
    const std::lock_guard lock(m_mutex);
    m_pace = pace;
}

RecordPace Compositor::recordPace() const
{
    const std::lock_guard lock(m_mutex);
    return m_pace;
}

OutputFrame Compositor::canvasSize() const
{
    const std::lock_guard lock(m_mutex);
    return {m_canvasWidth, m_canvasHeight};
}

std::int64_t Compositor::skippedStaleCaptures() const
{
    const std::lock_guard lock(m_mutex);
    return m_skippedStaleCaptures;
}

std::string Compositor::backgroundProblem() const
{
    const std::lock_guard lock(m_mutex);
    return m_backgroundFailure;
}

void Compositor::present(Output output)
{
    const std::lock_guard lock(m_mutex);
    presentLocked(output);
}

void Compositor::presentLocked(Output output)
{
    ++m_presentedCounts[static_cast<std::size_t>(output)];
    if (m_presented.size() < presentedRing) {
        m_presented.push_back(output);
        return;
    }
    m_presented[m_presentedNext] = output;
    m_presentedNext = (m_presentedNext + 1) % presentedRing;
}

std::vector<Compositor::Output> Compositor::presentedOutputs() const
{
    const std::lock_guard lock(m_mutex);
    std::vector<Output> ordered(m_presented.begin() + static_cast<std::ptrdiff_t>(m_presentedNext), m_presented.end());
    ordered.insert(ordered.end(), m_presented.begin(), m_presented.begin() + static_cast<std::ptrdiff_t>(m_presentedNext));
    return ordered;
}

std::int64_t Compositor::presentedCount(Output output) const
{
    const std::lock_guard lock(m_mutex);
    return m_presentedCounts[static_cast<std::size_t>(output)];
}

} // namespace ostrel
