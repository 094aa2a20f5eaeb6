/*
 * Checks the text-in, text-out half of going live: finding an FFmpeg program, reading what it says
 * about itself, shaping stream addresses, and turning all that into a command line or a refusal.
 * The tests run in the order the data takes. Program lookup and command text come first, then the
 * parsers of that text, the address and key functions, the argument builders, and last the two
 * planners that combine them. No connection is opened, and FFmpeg's answers are short strings
 * written in the tests, so the results do not depend on the machine. Refusals are compared as
 * whole sentences in many places, so a change of wording there has to be made here too.
 */
#include "Live/Publisher.hpp"

#include "ErrorMatchers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace ostrel {
namespace {

using ::testing::ElementsAre;
using ostrel::testing::ThrowsError;

// Shared by the RTMP and WHIP cases below, which refuse an unusable key in the same words.
const std::string keyRefusal = "OSTREL_STREAM_KEY has a character that cannot be added to the address. The key was not saved.";

// Stands in for the file system. The set is moved into the returned function, so the function owns
// its paths and can outlive the argument. Matching is exact, so the lookup must join folder and
// name with a single slash: "/app" has to become "/app/ffmpeg".
Publisher::ExistsTest existing(std::set<std::string> paths)
{
    return [paths = std::move(paths)](const std::string& path) { return paths.contains(path); };
}

TEST(PublisherProgram, SearchesTheEnvironmentBesideTheAppThenPathAndNoFixedFolders)
{
    struct Case {
        const char* label;
        // The raw value of the setting, which may carry blanks or name a file that does not exist.
        std::optional<std::string> env;
        // A folder rather than a program: "/app" is searched as "/app/ffmpeg".
        std::optional<std::string> exe;
        std::string path;
        std::set<std::string> present;
        // Empty when no candidate exists.
        std::string expected;
    };
    // Several rows also list programs that must lose, so a wrong search order gives a wrong path
    // and not just an empty one. In "::/a::/b:" the colons leave four empty pieces beside /a and
    // /b; the empty ones are passed over, /a has no program, and /b/ffmpeg is found.
    const std::vector<Case> cases = {
        {"trimmed env", " /x/ffmpeg\n", "/app", "/bin", {"/x/ffmpeg", "/app/ffmpeg"}, "/x/ffmpeg"},
        {"env names nothing", "/missing", std::nullopt, "/usr/bin", {"/usr/bin/ffmpeg"}, "/usr/bin/ffmpeg"},
        {"beside the app wins", std::nullopt, "/app", "/bin", {"/app/ffmpeg", "/usr/bin/ffmpeg", "/bin/ffmpeg"}, "/app/ffmpeg"},
        {"path in its order", std::nullopt, std::nullopt, "/bin:/usr/local/bin",
            {"/opt/homebrew/bin/ffmpeg", "/usr/local/bin/ffmpeg", "/bin/ffmpeg"}, "/bin/ffmpeg"},
        {"no folder outside path", std::nullopt, std::nullopt, "/a",
            {"/opt/homebrew/bin/ffmpeg", "/usr/local/bin/ffmpeg", "/usr/bin/ffmpeg"}, ""},
        {"empty path pieces skipped", std::nullopt, std::nullopt, "::/a::/b:", {"/b/ffmpeg"}, "/b/ffmpeg"},
        {"nothing anywhere", std::nullopt, std::nullopt, "/a:/b", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Publisher::ffmpegProgram(c.env, c.exe, c.path, existing(c.present)), c.expected);
    }
}

TEST(PublisherProgram, CommandTextIsEmptyForNoProgramAndASentenceForOneThatCannotStart)
{
    // No program gives no text at all, which keeps "nothing to run" apart from "tried and failed"
    // below.
    EXPECT_EQ(Publisher::commandText("", {"-version"}), "");
    // A failed start comes back as text and not as an exception, so it can be handed straight to
    // the parsers. Only the two ends of the sentence are compared, because the reason between them
    // comes from the running system.
    const auto text = Publisher::commandText("/no/such/ffmpeg", {"-version"});
    EXPECT_TRUE(text.starts_with("This FFmpeg could not be started (/no/such/ffmpeg): ")) << text;
    EXPECT_TRUE(text.ends_with(". " + std::string(Publisher::tlsNeed))) << text;
    // The failure sentence must not read as a capability.
    EXPECT_FALSE(Publisher::hasLibopus(text));
}

TEST(PublisherCapabilities, ReadProtocolsVersionEncodersAndMuxers)
{
    // One configuration line is indented and the other is not; the OpenSSL flag has to be found in
    // both forms.
    const std::string openssl7 = "ffmpeg version 7.1.1 Copyright\nbuilt with gcc\n  configuration: --prefix=/usr --enable-openssl\n";
    const std::string openssl8 = "ffmpeg version n8.0 Copyright\nconfiguration: --enable-openssl\n";
    // The flag here merely begins with --enable-openssl. A prefix match would take this version 7
    // build for an OpenSSL one and refuse it below.
    const std::string longer = "ffmpeg version 7.0\nconfiguration: --enable-openssl-extra\n";
    const std::string unreadable = "something else\nconfiguration: --enable-openssl\n";
    // The major version is the first run of digits after an optional letter and dash. A snapshot
    // name such as N-113000-gabc therefore gives 113000, which ranks above any release number, and
    // n6.1 gives 6.
    EXPECT_EQ(Publisher::ffmpegMajor("ffmpeg version N-113000-gabc\n"), 113000);
    EXPECT_EQ(Publisher::ffmpegMajor("ffmpeg version n6.1\n"), 6);
    EXPECT_EQ(Publisher::ffmpegMajor(unreadable), std::nullopt);

    // A missing rtmps protocol is refused even though the version would pass.
    EXPECT_EQ(Publisher::rtmpsRefusal("/f", "Output:\n  rtmp\n", openssl8), "This FFmpeg has no TLS (/f). " + std::string(Publisher::tlsNeed));
    // The protocol must be a whole entry: neither "rtmps:" nor "xrtmps" counts. The next case
    // shows that tabs and blanks around the entry do not matter.
    EXPECT_NE(Publisher::rtmpsRefusal("/f", "  rtmps:\n  xrtmps\n", openssl8), "");
    EXPECT_EQ(Publisher::rtmpsRefusal("/f", "Input:\n\t rtmps \n", openssl8), "");
    EXPECT_EQ(Publisher::rtmpsRefusal("/f", "rtmps", longer), "");
    // With OpenSSL, version 7 is refused while version 8 passes above. A version that cannot be
    // read is treated like an old one, so doubt leads to refusal.
    EXPECT_TRUE(Publisher::rtmpsRefusal("/f", "rtmps", openssl7).starts_with("This FFmpeg does not check RTMPS hostnames (/f)."));
    EXPECT_TRUE(Publisher::rtmpsRefusal("/f", "rtmps", unreadable).starts_with("This FFmpeg does not check RTMPS hostnames"));

    // An encoder line is read by columns: flags first, with A for audio, then the name. The same
    // name under V, or the two columns swapped, is no match.
    EXPECT_TRUE(Publisher::hasLibopus(" A..... libopus   libopus Opus\n"));
    EXPECT_FALSE(Publisher::hasLibopus(" V..... libopus   x\n"));
    EXPECT_FALSE(Publisher::hasLibopus("libopus A\n"));
    // The E flag marks a muxer, which FFmpeg needs for output. A "D  whip" line would only mean it
    // can read the format.
    EXPECT_TRUE(Publisher::hasWhipMuxer("  E  whip   WHIP muxer\n"));
    EXPECT_FALSE(Publisher::hasWhipMuxer("  E  flv   FLV\n D  whip x\n"));
}

TEST(PublisherAddress, PrepareLiveURLChecksTheProtocolWord)
{
    // Without a protocol word the address is trimmed and nothing else is asked of it.
    EXPECT_EQ(Publisher::prepareLiveURL(" rtmp://a/b ", std::nullopt), "rtmp://a/b");
    EXPECT_EQ(Publisher::prepareLiveURL("example.com/whip", " WHIP "), "https://example.com/whip");
    // An empty RTMP address passes through here and is left for the planner to refuse, whereas an
    // empty WHIP address is refused at once a few lines down.
    EXPECT_EQ(Publisher::prepareLiveURL("", "rtmp"), "");
    EXPECT_THAT([] { (void)Publisher::prepareLiveURL("https://a", "rtmp"); }, ThrowsError<PublishError>("RTMP needs an rtmp:// or rtmps:// address."));
    EXPECT_THAT([] { (void)Publisher::prepareLiveURL("rtmps://a", "whip"); }, ThrowsError<PublishError>("WHIP needs an https:// endpoint."));
    EXPECT_THAT([] { (void)Publisher::prepareLiveURL("", "whip"); }, ThrowsError<PublishError>("WHIP needs an https:// endpoint."));
    EXPECT_THAT([] { (void)Publisher::prepareLiveURL("a", "srt"); }, ThrowsError<PublishError>("protocol must be rtmp or whip."));
    EXPECT_EQ(Publisher::classifyStreamKey("abc "), "available");
    // A # would start the fragment of an address, so a key holding one cannot be placed in it.
    EXPECT_EQ(Publisher::classifyStreamKey("a#b"), "unusable");
    // A key of blanks is trimmed to nothing and counts the same as no key.
    EXPECT_EQ(Publisher::classifyStreamKey("  "), "missing");
    EXPECT_EQ(Publisher::classifyStreamKey(std::nullopt), "missing");
}

TEST(PublisherAddress, AppendStreamKeyPlacesTheKeyOrLeavesTheAddress)
{
    struct Case {
        const char* label;
        std::string url;
        std::string key;
        std::string expected;
    };
    // An RTMP path of one segment is an application that still needs its key; two segments mean
    // the key is already there. In the first row "//live" loses its empty segment, the key follows
    // "live", and "?x=1" stays at the end. With no path there is no place for a key, so the
    // address returns unchanged before the key is even checked, as the row with "a@b" shows.
    const std::vector<Case> cases = {
        {"after the application, before the query", "rtmp://host//live?x=1", "key1", "rtmp://host/live/key1?x=1"},
        {"already two segments", "rtmp://host/live/old", "key1", "rtmp://host/live/old"},
        {"no path", "rtmp://host", "key1", "rtmp://host"},
        {"unusable key but no path", "rtmps://host", "a@b", "rtmps://host"},
        {"scheme in capitals", "RTMP://host/live", "key1", "RTMP://host/live"},
        {"whip token encoded", "https://w.example/ep", "a b/c", "https://w.example/ep?authorization=a%20b%2Fc"},
        {"whip with a query", "https://w.example/ep?x=1", "tok", "https://w.example/ep?x=1&authorization=tok"},
        {"whip token in address wins", "https://w.example/ep?Bearer=abc", "other", "https://w.example/ep?Bearer=abc"},
        {"blank key", "rtmp://host/live ", "  ", "rtmp://host/live"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The label picks this row out, so renaming it would send the row to the plain comparison
        // below, where the refusal would fail the test. A blank inside the key is refused for WHIP
        // too, while a slash is encoded as %2F and a tilde is kept.
        if (c.label == std::string("whip token encoded")) {
            EXPECT_THAT([&] { (void)Publisher::appendStreamKey(c.url, c.key); }, ThrowsError<PublishError>(keyRefusal));
            EXPECT_EQ(Publisher::appendStreamKey(c.url, "a/b~"), "https://w.example/ep?authorization=a%2Fb~");
            continue;
        }
        EXPECT_EQ(Publisher::appendStreamKey(c.url, c.key), c.expected);
    }
    // These are refused because "/live" gives the key a place to go; the table's "a@b" had none.
    for (const char* key : {"a@b", "a b"}) {
        SCOPED_TRACE(key);
        EXPECT_THAT([&] { (void)Publisher::appendStreamKey("rtmp://host/live", std::string(key)); }, ThrowsError<PublishError>(keyRefusal));
    }
}

TEST(PublisherAddress, WhipEndpointSplitsTheTokenAndPercentDecodes)
{
    // The token parameter is lifted out, its neighbours keep their order, and the token is
    // decoded: x%2By%20z becomes "x+y z".
    EXPECT_EQ(Publisher::whipEndpoint("https://h/p?a=1&authorization=x%2By%20z&b=2"), (WhipEndpoint{"https://h/p?a=1&b=2", "x+y z"}));
    // An empty token is the same as none, and the question mark goes once no parameter is left.
    EXPECT_EQ(Publisher::whipEndpoint("https://h/p?bearer="), (WhipEndpoint{"https://h/p", std::nullopt}));
    EXPECT_EQ(Publisher::whipEndpoint("https://h/p#frag"), (WhipEndpoint{"https://h/p", std::nullopt}));
    // Broken escapes stay as they were typed. In "%zz%41+" the first is kept, %41 becomes A, and
    // the plus stays a plus and does not turn into a blank.
    EXPECT_EQ(Publisher::percentDecode("100%"), "100%");
    EXPECT_EQ(Publisher::percentDecode("a%4"), "a%4");
    EXPECT_EQ(Publisher::percentDecode("%zz%41+"), "%zzA+");
    // A lone FF byte is not valid UTF-8, so the result is empty.
    EXPECT_EQ(Publisher::percentDecode("%FF"), "");
}

TEST(PublisherAddress, HostPortReadsDefaultsBracketsAndRefusesBadParts)
{
    // The default port follows the scheme. An IPv6 host loses its brackets in the result.
    EXPECT_EQ(Publisher::hostPort("rtmps://h/app"), (HostPort{"h", 443}));
    EXPECT_EQ(Publisher::hostPort("rtmp://h/app"), (HostPort{"h", 1935}));
    EXPECT_EQ(Publisher::hostPort("rtmp://[2001:db8::1]:1936/app"), (HostPort{"2001:db8::1", 1936}));
    // One above the highest 16-bit port.
    EXPECT_THAT([] { (void)Publisher::hostPort("rtmp://h:65536/a"); }, ThrowsError<PublishError>("bad rtmp port 65536"));
    // A colon with nothing after it is an error and does not fall back to the default port.
    EXPECT_THAT([] { (void)Publisher::hostPort("rtmp://h:/a"); }, ThrowsError<PublishError>("bad rtmp port "));
    EXPECT_THAT([] { (void)Publisher::hostPort("rtmp://"); }, ThrowsError<PublishError>("rtmp url is missing a host"));
    EXPECT_THAT([] { (void)Publisher::hostPort("rtmp://[::1/a"); }, ThrowsError<PublishError>("rtmp IPv6 host is missing a closing bracket"));
    EXPECT_THAT([] { (void)Publisher::hostPort("rtmp://[::1]x/a"); }, ThrowsError<PublishError>("bad rtmp host [::1]x"));
    // Without brackets the colons of the address cannot be told from the one before a port, so the
    // message shows the form to use.
    EXPECT_THAT([] { (void)Publisher::hostPort("rtmp://::1/a"); }, ThrowsError<PublishError>("put an IPv6 host in brackets, like rtmp://[2001:db8::1]/live"));
}

TEST(PublisherAddress, RedactCutsAddressesMasksTokensAndTheKey)
{
    // An address is cut down to scheme, host, port and application. The login, the key and the
    // query all go, and the words around the address stay.
    EXPECT_EQ(Publisher::redact("failed rtmp://user:pw@host:1935/live/SECRETKEY?x=1 then more"), "failed rtmp://host:1935/live then more");
    // Token parameters are found in any case, and masking ends at the next ampersand.
    EXPECT_EQ(Publisher::redact("x?Authorization=abc&next=1"), "x?Authorization=***&next=1");
    EXPECT_EQ(Publisher::redact("ends bearer=tok"), "ends bearer=***");
    // The key is trimmed before the search and every copy is masked. A blank key, as in the next
    // case, masks nothing; an empty search text would match everywhere.
    EXPECT_EQ(Publisher::redact("key k3y-123 and k3y-123", std::string(" k3y-123 ")), "key *** and ***");
    EXPECT_EQ(Publisher::redact("nothing", std::string("  ")), "nothing");
}

TEST(PublisherCommand, EncoderArgumentsFollowSizeRateAndOutput)
{
    const auto args = Publisher::encoderArguments(1920, 1080, 30, "rtmp://h/live/k", std::string("/fifo"), false);
    const auto after = [&](const std::vector<std::string>& list, const std::string& flag) {
        const auto found = std::find(list.begin(), list.end(), flag);
        return found == list.end() || found + 1 == list.end() ? std::string("<none>") : *(found + 1);
    };
    // 5184k is 1920 x 1080 x 30 / 12000, a twelfth of a bit for each pixel.
    EXPECT_EQ(after(args, "-b:v"), "5184k");
    // Sixty pictures are two seconds at 30 a second, the same spacing the -force_key_frames
    // expression asks for by time.
    EXPECT_EQ(after(args, "-g"), "60");
    // Skipped pictures stay out of the stream rather than repeated; key frames stay on the clock.
    EXPECT_EQ(after(args, "-fps_mode"), "vfr");
    EXPECT_EQ(after(args, "-force_key_frames"), "expr:gte(t,n_forced*2)");
    // Both inputs keep the counts the session times them by: nothing paces or shifts one.
    for (const char* retimes : {"-re", "-itsoffset", "-af"})
        EXPECT_EQ(std::count(args.begin(), args.end(), retimes), 0) << retimes;
    EXPECT_EQ(after(args, "-c:a"), "aac");
    EXPECT_EQ(args.back(), "rtmp://h/live/k");
    EXPECT_EQ(std::count(args.begin(), args.end(), "-tls_verify"), 0);

    // The same sum would give 41472k for this size and rate; the result stops at 20000k.
    EXPECT_EQ(after(Publisher::encoderArguments(3840, 2160, 60, "rtmp://h/a", std::nullopt, true), "-b:v"), "20000k");
    // A rate of zero still gives a usable command: the key frame distance is 2, as for one picture
    // a second. With no audio path, audio is switched off and no audio codec is named.
    const auto zero = Publisher::encoderArguments(3, 3, 0, "rtmp://h/a", std::nullopt, false);
    // The pictures come in a timed stream that carries their size.
    EXPECT_EQ(after(zero, "-f"), "matroska");
    EXPECT_EQ(std::count(zero.begin(), zero.end(), "-s"), 0);
    EXPECT_EQ(after(zero, "-g"), "2");
    EXPECT_EQ(std::count(zero.begin(), zero.end(), "-an"), 1);
    EXPECT_EQ(std::count(zero.begin(), zero.end(), "-c:a"), 0);

    // WHIP takes baseline video and Opus audio although the call asks for neither; the https
    // address decides. The token leaves the address and travels as an option of its own.
    const auto whip = Publisher::encoderArguments(1280, 720, 30, "https://w/ep?authorization=tok", std::string("/fifo"), false);
    EXPECT_EQ(after(whip, "-profile:v"), "baseline");
    EXPECT_EQ(after(whip, "-c:a"), "libopus");
    EXPECT_THAT(std::vector(whip.end() - 7, whip.end()), ElementsAre("-f", "whip", "-authorization", "tok", "-tls_verify", "1", "https://w/ep"));

    // Output options must stand before the address they apply to, so the check of the certificate
    // comes just ahead of it.
    const auto rtmps = Publisher::encoderArguments(1280, 720, 30, "rtmps://h/a/k", std::nullopt, false);
    EXPECT_THAT(std::vector(rtmps.end() - 3, rtmps.end()), ElementsAre("-tls_verify", "1", "rtmps://h/a/k"));
    // With no address to go by, the final argument asks for baseline. The output is FLV on
    // standard output, and a pipe cannot be rewound to fill in duration and file size, so those
    // are left out.
    const auto relay = Publisher::encoderArguments(1280, 720, 30, std::nullopt, false, Publisher::Relay{}, true);
    EXPECT_EQ(after(relay, "-profile:v"), "baseline");
    EXPECT_THAT(std::vector(relay.end() - 5, relay.end()), ElementsAre("-f", "flv", "-flvflags", "no_duration_filesize", "pipe:1"));
}

TEST(PublisherCommand, ForwarderArgumentsCopyAndVerifyTLS)
{
    // The two addresses differ on purpose: the one with the key must end up in the command.
    const DestinationTarget rtmps("a", "A", StreamPlatform::custom, "rtmps://h/app", "rtmps://h/app/key", DestinationTarget::Kind::rtmp);
    const auto args = Publisher::forwarderArguments(rtmps);
    // Progress goes to standard error together with the errors, so a single pipe carries both.
    EXPECT_THAT(std::vector(args.begin(), args.begin() + 6), ElementsAre("-hide_banner", "-loglevel", "error", "-nostats", "-progress", "pipe:2"));
    // Copying passes the encoded stream on without encoding it again for each destination.
    EXPECT_THAT(std::vector(args.end() - 7, args.end()), ElementsAre("-c", "copy", "-f", "flv", "-tls_verify", "1", "rtmps://h/app/key"));
    const DestinationTarget whip("w", "W", StreamPlatform::custom, "https://w/ep", "https://w/ep?bearer=t", DestinationTarget::Kind::whip);
    const auto whipArgs = Publisher::forwarderArguments(whip);
    EXPECT_THAT(std::vector(whipArgs.end() - 5, whipArgs.end()), ElementsAre("-authorization", "t", "-tls_verify", "1", "https://w/ep"));
}

TEST(PublisherPlan, SinglePlanRefusesInOrder)
{
    const std::string tls = "rtmps\n";
    const std::string version = "ffmpeg version 8.0\n";
    // The address goes in without its key, which is passed beside it, so the cases can check where
    // the plan puts each.
    const auto make = [&](std::string url, std::string ffmpeg, int width, bool live = false) {
        return Publisher::plan(url, std::string("key12345"), width, 720, 30, std::nullopt, false, live, ffmpeg, tls, version);
    };
    EXPECT_EQ(make("", "/f", 1280).refusal, "a stream URL is required");
    EXPECT_EQ(make("rtmp://h/a", "/f", 1280, true).refusal, "a stream is already running. Stop it before starting another.");
    EXPECT_EQ(make("ftp://h/a", "/f", 1280).refusal, "stream url must be rtmp://, rtmps://, or an http WHIP endpoint");
    // A refused plan still carries the address and frame rate.
    const auto badPort = make("rtmp://h:99999/a", "/f", 1280);
    EXPECT_EQ(badPort.refusal, "bad rtmp port 99999");
    EXPECT_EQ(badPort.address, "rtmp://h:99999/a");
    EXPECT_EQ(badPort.fps, Publisher::liveFPS);
    // The width is odd as well, so this shows that a missing program is reported before a bad
    // size.
    EXPECT_EQ(make("rtmp://h/a", "", 1281).refusal, "ffmpeg was not found.");
    EXPECT_EQ(make("rtmp://h/a", "/f", 1281).refusal, "the publish picture size is not even");
    const auto usable = make("rtmp://h/a", "/f", 1280);
    EXPECT_EQ(usable.refusal, "");
    // The key appears in the arguments but not in the address kept for display.
    EXPECT_EQ(usable.arguments.back(), "rtmp://h/a/key12345");
    EXPECT_EQ(usable.address, "rtmp://h/a");
}

TEST(PublisherPlan, SimulcastPlanChecksEachDestination)
{
    using Kind = DestinationTarget::Kind;
    const auto target = [](std::string id, std::string url, Kind kind) {
        return DestinationTarget(id, id, StreamPlatform::custom, url, url, kind);
    };
    const std::string encoders = " A..... libopus x\n";
    const std::string muxers = "  E whip WHIP\n";
    // Six destinations, three of them usable: u carries a login, x is an RTMP address marked as
    // WHIP, and p is plain http to another host. Plain http on the loopback address, as in l, is
    // accepted, since the token does not leave the machine.
    const auto plan = Publisher::planSimulcast({target("r", "rtmp://h/live/k", Kind::rtmp), target("w", "https://w/ep?bearer=t", Kind::whip),
                                                   target("u", "rtmp://me:pw@h/live/k", Kind::rtmp), target("x", "rtmp://h/live", Kind::whip),
                                                   target("p", "http://example.com/ep", Kind::whip), target("l", "http://127.0.0.1:8080/ep", Kind::whip)},
        1280, 720, 30, false, "/f", "rtmps", "ffmpeg version 8.0", encoders, std::string("/fifo"), muxers);
    ASSERT_EQ(plan.targets.size(), 3U);
    EXPECT_EQ(plan.targets[0].id, "r");
    EXPECT_EQ(plan.targets[2].id, "l");
    // One encoding serves all destinations, so a single WHIP target turns the RTMP ones to
    // baseline as well.
    EXPECT_TRUE(plan.baseline);
    EXPECT_EQ(plan.refusals.at("u"), "Enter a usable server address without login credentials in the URL.");
    EXPECT_EQ(plan.refusals.at("x"), "Enter a usable server address without login credentials in the URL.");
    EXPECT_EQ(plan.refusals.at("p"), "WHIP over http:// would send the bearer token in the clear. Use an https:// endpoint.");
    EXPECT_EQ(*(std::find(plan.arguments.begin(), plan.arguments.end(), "-profile:v") + 1), "baseline");
    // Refusals of single destinations do not refuse the plan while a usable one is left.
    EXPECT_EQ(plan.refusal, "");

    // With libopus present and only the whip muxer missing, the refusal names the muxer. No target
    // is left, so the plan is refused as a whole, yet its encoder arguments are still built.
    const auto debian = Publisher::planSimulcast({target("w", "https://w/ep", Kind::whip)}, 1280, 720, 30, false, "/f", "rtmps",
        "ffmpeg version 5.1", encoders, std::nullopt, "  E flv FLV\n");
    EXPECT_EQ(debian.refusals.at("w"), "WHIP needs FFmpeg with the whip muxer. This FFmpeg cannot publish to WHIP endpoints.");
    EXPECT_EQ(debian.refusal, "Turn on a destination with a usable address to go live.");
    EXPECT_FALSE(debian.arguments.empty());
    // The reverse: the muxer is listed and the encoder is not.
    const auto noOpus = Publisher::planSimulcast({target("w", "https://w/ep", Kind::whip)}, 1280, 720, 30, false, "/f", "", "", "", std::nullopt, muxers);
    EXPECT_EQ(noOpus.refusals.at("w"), "WHIP needs FFmpeg with the libopus audio encoder. Install an FFmpeg build with libopus.");
    const auto noProgram = Publisher::planSimulcast({target("r", "rtmp://h/live/k", Kind::rtmp)}, 1280, 720, 30, false, "", "", "", "", std::nullopt, "");
    EXPECT_EQ(noProgram.refusals.at("r"), "ffmpeg was not found.");
}

TEST(DestinationTargetText, ShowsAndRedactsNoSecret)
{
    // The display address is given with its key here, and the constructor has to cut it off.
    const DestinationTarget target("id", "Main", StreamPlatform::twitch, "rtmp://host/app/streamkey99", "rtmp://host/app/streamkey99",
        DestinationTarget::Kind::rtmp);
    EXPECT_EQ(target.url, "rtmp://host/app");
    EXPECT_EQ(target.description(), "Main \u00B7 rtmp://host/app");
    // The target's own redaction hides the whole path, and the bare key wherever it stands alone.
    EXPECT_EQ(target.redact("failed to open rtmp://host/app/streamkey99 (streamkey99)"), "failed to open rtmp://host/*** (***)");
    // The reason is cut like other addresses in messages, so the application stays readable and
    // the key does not.
    EXPECT_EQ(DestinationHealth::down("no rtmp://host/app/streamkey99").label(), "Down \u00B7 no rtmp://host/app");
}

} // namespace
} // namespace ostrel
