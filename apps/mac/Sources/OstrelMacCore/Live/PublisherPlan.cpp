/*
 * Builds the ffmpeg command lines for live streaming and decides beforehand whether a stream can
 * start. plan takes one address: it joins the key, checks the result and returns either arguments
 * or a refusal sentence. planSimulcast runs those checks on each destination, then builds one
 * encoder command that writes FLV to its standard output. forwarderArguments builds the command
 * for a child that reads such a stream and sends it on to one destination. Nothing is started here
 * and no state is kept between calls.
 */
#include "Live/Publisher.hpp"
#include "Platform/Media/VideoColour.hpp"
#include "Support/URLParts.hpp"
#include "Support/Text.hpp"

#include <algorithm>

namespace ostrel {
namespace {

// The match is case-sensitive. A true result makes encoderArguments choose the WHIP form: baseline
// video, Opus sound and the whip muxer.
bool isWeb(std::string_view address)
{
    return address.starts_with("http://") || address.starts_with("https://");
}

bool isLoopback(std::string_view host)
{
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

// TLS is verified on every encrypted output, not only for rtmps.
void addTLSVerify(std::vector<std::string>& arguments, std::string_view address)
{
    // ffmpeg applies an option to the next file named on its command line, so this has to run just
    // before the output address is appended.
    if (address.starts_with("rtmps://") || address.starts_with("https://")) {
        arguments.push_back("-tls_verify");
        arguments.push_back("1");
    }
}

} // namespace

// Allows one bit for every 12 pixels, and with high one more for every 24. 1920x1080 at 30 is
// 62,208,000 pixels a second, which gives 5,184,000, or 7,776,000 with high. 1280x720 at 30 would
// give 2,304,000 and is raised to the floor of 4,000,000.
std::uint32_t Publisher::liveBitrateBps(int width, int height, int fps, bool high)
{
    // The product is taken in 64 bits because a large picture overflows int: 7680x4320 at 120 is
    // 3,981,312,000 pixels a second.
    const long long w = std::max(width, 2), h = std::max(height, 2), f = std::max(fps, 1);
    long long rate = w * h * f / 12;
    if (high)
        rate += w * h * f / 24;
    return static_cast<std::uint32_t>(std::clamp<long long>(rate, 4'000'000, 20'000'000));
}

// The order is inputs (pictures first, then sound), video options, sound options, muxer and
// address. ffmpeg reads options by position, so moving one across an "-i" or past the output
// address changes what it applies to.
std::vector<std::string> Publisher::encoderArguments(int width, int height, int fps, const std::string& url,
    const std::optional<std::string>& audioFIFO, bool highQuality)
{
    const int frameRate = std::max(fps, 1);
    // The same figure serves as target, ceiling and buffer size, which keeps the rate nearly
    // constant over a buffer of one second. 5,184,000 becomes "5184k".
    const std::string rate = std::to_string(liveBitrateBps(width, height, fps, highQuality) / 1000) + "k";
    const std::string f = std::to_string(frameRate);
    const std::string g = std::to_string(frameRate * 2);
    const bool whip = isWeb(url);
    // The pictures come timed from the instant the microphone pipe's first sample stands for (the
    // session's picture stream), the sound counted in samples from it; reading either at the pace
    // of its first read (-re) or shifting one would move the sound against the picture by whatever
    // waited in the pipes.
    // A raw picture is megabytes: the child queues only a few, so a child that falls behind holds
    // up the studio's writes (whose schedule then skips pictures) instead of growing. A skipped
    // picture is left out of the stream, not encoded again as a copy of the one before, so a child
    // short of processor time has that much less to do; key frames stay two seconds apart
    // whatever the rate.
    std::vector<std::string> arguments = {"-y", "-hide_banner", "-loglevel", "error", "-nostats", "-fflags", "nobuffer",
        "-f", "matroska", "-thread_queue_size", std::to_string(queuedPictures), "-i", "-"};
    // Raw sound has no header, so its format, rate and channel count must stand ahead of its "-i"
    // and match what is written to the FIFO: signed 16-bit little-endian, 48,000 samples a second,
    // two channels.
    if (audioFIFO) {
        for (const auto& item : {std::string("-f"), std::string("s16le"), std::string("-ar"), std::string("48000"),
                 std::string("-ac"), std::string("2"), std::string("-thread_queue_size"), std::string("1024"),
                 std::string("-i"), *audioFIFO})
            arguments.push_back(item);
    }
    for (const auto& item : {"-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency", "-profile:v"})
        arguments.push_back(item);
    arguments.push_back(whip ? "baseline" : "high");
    // A count of pictures (60 at 30 a second) spans two seconds only while none is skipped, so
    // -force_key_frames also asks for key frames by time, at 0, 2, 4 seconds and so on. B-frames
    // are off, so no picture waits for a later one.
    for (const auto& item : std::vector<std::string>{"-pix_fmt", "yuv420p", "-b:v", rate, "-maxrate", rate, "-bufsize",
             rate, "-x264-params", "nal-hrd=cbr:force-cfr=1", "-g", g, "-keyint_min", g, "-sc_threshold", "0", "-bf", "0",
             "-fps_mode", "vfr", "-force_key_frames", "expr:gte(t,n_forced*2)", "-r", f, "-muxdelay", "0", "-muxpreload",
             "0", "-max_interleave_delta", "0"})
        arguments.push_back(item);
    // The picture comes as BGRA: converted and tagged with the matrix of the studio's other files.
    const ColourMatrix matrix = VideoColour::matrixFor(width, height);
    arguments.push_back("-vf");
    arguments.push_back(VideoColour::conversionFilter(matrix));
    for (auto& item : VideoColour::taggingArguments(matrix))
        arguments.push_back(std::move(item));
    if (audioFIFO) {
        for (const auto& item : std::vector<std::string>{"-c:a",
                 whip ? "libopus" : "aac", "-b:a", "128k", "-ar", "48000"})
            arguments.push_back(item);
    } else {
        arguments.push_back("-an");
    }
    // whipEndpoint takes the token out of the address, so it reaches ffmpeg as -authorization and
    // is not part of the URL that is requested.
    if (whip) {
        const WhipEndpoint endpoint = whipEndpoint(url);
        arguments.push_back("-f");
        arguments.push_back("whip");
        if (endpoint.authorization) {
            arguments.push_back("-authorization");
            arguments.push_back(*endpoint.authorization);
        }
        addTLSVerify(arguments, endpoint.url);
        arguments.push_back(endpoint.url);
    } else {
        // A live output cannot be rewound at its end, so the muxer is told not to go back and fill
        // in duration and file size.
        for (const auto& item : {"-f", "flv", "-flvflags", "no_duration_filesize"})
            arguments.push_back(item);
        addTLSVerify(arguments, url);
        arguments.push_back(url);
    }
    return arguments;
}

// Direct publishes straight to one address, while Relay writes to standard output for the
// forwarders. "pipe:1" is not a web address, so the relay form comes out as FLV with AAC sound
// and, at first, the high profile.
std::vector<std::string> Publisher::encoderArguments(int width, int height, int fps,
    const std::optional<std::string>& audioFIFO, bool highQuality, const Output& output, bool baseline)
{
    if (const auto* direct = std::get_if<Direct>(&output))
        return encoderArguments(width, height, fps, direct->url, audioFIFO, highQuality);
    auto arguments = encoderArguments(width, height, fps, "pipe:1", audioFIFO, highQuality);
    // A WHIP forwarder copies the picture without encoding it again, so the one shared encoder has
    // to produce baseline itself, and RTMP destinations then receive baseline too.
    if (baseline) {
        const auto profile = std::find(arguments.begin(), arguments.end(), "-profile:v");
        if (profile != arguments.end() && profile + 1 != arguments.end())
            *(profile + 1) = "baseline";
    }
    return arguments;
}

// The picture is copied for both kinds; only the sound for WHIP is encoded again, from the relay's
// AAC to Opus. Progress goes to standard error once a second, on the same pipe as error messages,
// so a reader has to tell the two apart. The small probe limits keep ffmpeg from reading much
// input before it starts to send.
std::vector<std::string> Publisher::forwarderArguments(const DestinationTarget& target)
{
    std::vector<std::string> arguments = {"-hide_banner", "-loglevel", "error", "-nostats", "-progress", "pipe:2",
        "-stats_period", "1", "-probesize", "4096", "-analyzeduration", "100000", "-f", "flv", "-i", "pipe:0"};
    switch (target.kind) {
    case DestinationTarget::Kind::whip: {
        const WhipEndpoint endpoint = whipEndpoint(target.publishURL);
        for (const auto& item : {"-c:v", "copy", "-c:a", "libopus", "-b:a", "128k", "-ar", "48000", "-f", "whip"})
            arguments.push_back(item);
        if (endpoint.authorization) {
            arguments.push_back("-authorization");
            arguments.push_back(*endpoint.authorization);
        }
        addTLSVerify(arguments, endpoint.url);
        arguments.push_back(endpoint.url);
        break;
    }
    case DestinationTarget::Kind::rtmp:
        for (const auto& item : {"-c", "copy", "-f", "flv"})
            arguments.push_back(item);
        addTLSVerify(arguments, target.publishURL);
        arguments.push_back(target.publishURL);
        break;
    }
    return arguments;
}

// The tests run in a fixed order and the first failure is the one reported. A refusal leaves
// arguments empty. The address field holds redacted text for display, while the joined address
// with its key is inside arguments, so those must not be shown as they are.
Publisher::Plan Publisher::plan(std::string_view address, const std::optional<std::string>& key, int width, int height,
    int fps, const std::optional<std::string>& audioFIFO, bool highQuality, bool alreadyLive, const std::string& ffmpeg,
    std::string_view protocolsText, std::string_view versionText)
{
    const auto refused = [&](std::string refusal, std::string shown) {
        return Plan{ffmpeg, {}, std::move(refusal), std::move(shown), liveFPS};
    };
    const std::string url = trimmed(address);
    if (url.empty())
        return refused("a stream URL is required", "");
    if (alreadyLive)
        return refused("a stream is already running. Stop it before starting another.", "");
    std::string joined;
    try {
        joined = appendStreamKey(url, key);
    } catch (const PublishError& error) {
        return refused(error.what(), "");
    }
    const std::string shown = redact(joined, key);
    // hostPort is called only for its exceptions: a missing host or a bad port is refused here
    // instead of surfacing after ffmpeg has started.
    if (joined.starts_with("rtmp://") || joined.starts_with("rtmps://")) {
        try {
            (void)hostPort(joined);
        } catch (const PublishError& error) {
            return refused(error.what(), shown);
        }
    } else if (!isWeb(joined)) {
        return refused("stream url must be rtmp://, rtmps://, or an http WHIP endpoint", "");
    }
    if (joined.starts_with("rtmps://")) {
        if (auto refusal = rtmpsRefusal(ffmpeg, protocolsText, versionText); !refusal.empty())
            return refused(std::move(refusal), shown);
    }
    if (ffmpeg.empty())
        return refused("ffmpeg was not found.", shown);
    // yuv420p keeps one colour sample for each block of two by two pixels, so both sides must be
    // even: 1281x720 is refused. A rate below 1 gives the same sentence.
    if (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0 || fps < 1)
        return refused("the publish picture size is not even", shown);
    return Plan{ffmpeg, encoderArguments(width, height, fps, joined, audioFIFO, highQuality), "", shown, std::max(fps, 1)};
}

// Sorts the destinations into accepted targets and refusals by id, so one bad address does not
// stop the others; result.refusal is set only when no target is left. The first test must stay
// first: it establishes that parts and the host exist, which the later ones read without asking.
SimulcastPlan Publisher::planSimulcast(const std::vector<DestinationTarget>& targets, int width, int height, int fps,
    bool highQuality, const std::string& ffmpeg, const std::string& protocolsText, const std::string& versionText,
    const std::string& encodersText, const std::optional<std::string>& audioFIFO, const std::string& muxersText)
{
    SimulcastPlan result;
    result.program = ffmpeg;
    result.fps = fps;
    result.protocolsText = protocolsText;
    result.versionText = versionText;
    result.encodersText = encodersText;
    result.muxersText = muxersText;
    for (const auto& target : targets) {
        const bool whip = target.kind == DestinationTarget::Kind::whip;
        const auto parts = URLParts::parse(target.publishURL);
        const bool schemeFits = parts
            && (whip ? (parts->scheme == "http" || parts->scheme == "https")
                     : (parts->scheme == "rtmp" || parts->scheme == "rtmps"));
        const bool usable = schemeFits && parts->host && !parts->host->empty() && !parts->user && !parts->password
            && (!parts->port || (*parts->port >= 1 && *parts->port <= 65535));
        std::string refusal;
        if (!usable)
            refusal = "Enter a usable server address without login credentials in the URL.";
        else if (whip && parts->scheme == "http" && !isLoopback(*parts->host))
            refusal = "WHIP over http:// would send the bearer token in the clear. Use an https:// endpoint.";
        else if (whip && !hasLibopus(encodersText))
            refusal = "WHIP needs FFmpeg with the libopus audio encoder. Install an FFmpeg build with libopus.";
        else if (whip && !hasWhipMuxer(muxersText))
            refusal = "WHIP needs FFmpeg with the whip muxer. This FFmpeg cannot publish to WHIP endpoints.";
        else {
            // No key is passed, so publishURL must already contain it. Only the refusal of this
            // plan is used; its arguments, built without sound, are dropped. The sentence is
            // redacted because hostPort can quote part of the address in its errors.
            const Plan single = plan(target.publishURL, std::nullopt, width, height, fps, std::nullopt, highQuality,
                false, ffmpeg, protocolsText, versionText);
            if (!single.refusal.empty())
                refusal = target.redact(single.refusal);
        }
        if (refusal.empty()) {
            result.targets.push_back(target);
        } else {
            result.refusals[target.id] = refusal;
        }
    }
    // Only accepted destinations count, so a refused WHIP address leaves the RTMP ones with the
    // high profile.
    result.baseline = std::any_of(result.targets.begin(), result.targets.end(),
        [](const DestinationTarget& target) { return target.kind == DestinationTarget::Kind::whip; });
    result.arguments = encoderArguments(width, height, fps, audioFIFO, highQuality, Relay{}, result.baseline);
    if (result.targets.empty())
        result.refusal = "Turn on a destination with a usable address to go live.";
    return result;
}

} // namespace ostrel
