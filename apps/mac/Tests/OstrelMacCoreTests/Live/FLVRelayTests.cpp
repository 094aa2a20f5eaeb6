/*
 * Checks how FLV bytes become events and how the relay hands those events to subscribers. The
 * parser tests feed hand-built streams whole or in pieces and compare the events, flags and error
 * kinds. The relay tests feed the same kind of stream under a generation number from
 * encoderStarted and read each subscriber's deliveries back as a string of letters. State carries
 * over from one feed to the next, so the order of the feeds within a test matters.
 */
#include "Live/FLVRelay.hpp"

#include "FLVFixtures.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Returns the kind carried by the error. When nothing is thrown it records a test failure and
// returns invalidTag only to have a value, so a case expecting invalidTag still fails.
FLVParseError::Kind parseError(FLVParser& parser, const std::string& bytes)
{
    try {
        (void)parser.feed(bytes);
    } catch (const FLVParseError& error) {
        return error.kind;
    }
    ADD_FAILURE() << "no error";
    return FLVParseError::Kind::invalidTag;
}

// What one subscriber saw, one letter per delivery: J join, R reset, K key frame, V other video, A audio, S script.
struct Recorder {
    std::string seen;
    std::string joinPrefix;
    FLVRelay::Receiver receiver()
    {
        // The receiver captures this, so the Recorder must stay in place and outlive the relay's
        // use of it.
        return [this](const FLVDelivery& delivery) {
            if (const auto* join = std::get_if<FLVJoin>(&delivery)) {
                seen += 'J';
                joinPrefix = join->prefix;
            } else if (std::holds_alternative<FLVReset>(delivery)) {
                seen += 'R';
            } else {
                const auto& tag = std::get<FLVTag>(delivery);
                // The key frame flag is tested before the kind, so a video sequence header, which
                // is video but no key frame, shows as V.
                seen += tag.isVideoKeyframe ? 'K' : tag.kind == FLVTag::Kind::video ? 'V' : tag.kind == FLVTag::Kind::audio ? 'A' : 'S';
            }
        };
    }
};

TEST(FLVParser, HeaderFedByteByByteGivesOneEventOnTheLastByte)
{
    FLVParser parser;
    const std::string bytes = flv::header();
    // The default header is 9 bytes plus a 4-byte zero size, 13 in all, so the event is due at i =
    // 12 and not when the 9 bytes are complete.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto events = parser.feed(bytes.substr(i, 1));
        EXPECT_EQ(events.size(), i + 1 == bytes.size() ? 1U : 0U) << i;
    }
}

TEST(FLVParser, TagsCarryFlagsTimestampAndTheirExactBytes)
{
    FLVParser parser;
    const std::string stream = flv::header() + flv::videoSequence() + flv::keyframe(0x01020304) + flv::audioSequence();
    const auto events = parser.feed(stream);
    // The header is event 0, so the tags start at index 1.
    ASSERT_EQ(events.size(), 4U);
    const auto& sequence = std::get<FLVTag>(events[1]);
    const auto& key = std::get<FLVTag>(events[2]);
    EXPECT_TRUE(sequence.isSequenceHeader);
    EXPECT_FALSE(sequence.isVideoKeyframe);
    EXPECT_TRUE(key.isVideoKeyframe);
    // All four timestamp bytes differ, so a wrong order or a lost top byte would show here.
    EXPECT_EQ(key.timestamp, 0x01020304U);
    // The data is the whole element, including the tag header and the trailing size, so it can be
    // forwarded unchanged.
    EXPECT_EQ(*key.data, flv::keyframe(0x01020304));
    EXPECT_TRUE(std::get<FLVTag>(events[3]).isSequenceHeader);
}

TEST(FLVParser, MalformedBytesAreRefusedAndStayAtTheFront)
{
    struct Case {
        const char* label;
        std::string bytes;
        FLVParseError::Kind kind;
    };
    // The two oversized cases stop short of the data they announce, so the refusal has to come
    // from the length field alone. For the wrong trailing size, a 2-byte payload needs 13 and the
    // case says 12.
    const std::vector<Case> cases = {
        {"not FLV", "FLX\x01\x05", FLVParseError::Kind::invalidHeader},
        {"data offset 8", flv::be(0, 0) + "FLV\x01\x05" + flv::be(8, 4) + flv::be(0, 4), FLVParseError::Kind::invalidHeader},
        {"data offset over 1 MiB", std::string("FLV\x01\x05", 5) + flv::be(0x100001, 4), FLVParseError::Kind::oversizedPayload},
        {"unknown flags", std::string("FLV\x01\x02", 5) + flv::be(9, 4) + flv::be(0, 4), FLVParseError::Kind::invalidHeader},
        {"tag type 7", flv::header() + flv::tag(7, 0, "xx"), FLVParseError::Kind::invalidTag},
        {"wrong trailing size", flv::header() + flv::tag(9, 0, "xx", 12), FLVParseError::Kind::invalidTag},
        {"payload over 8 MiB", flv::header() + char(9) + flv::be(0x800001, 3) + flv::be(0, 7), FLVParseError::Kind::oversizedPayload},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FLVParser parser;
        EXPECT_EQ(parseError(parser, c.bytes), c.kind);
        // A valid tag fed afterwards meets the same error, because the refused bytes are still
        // first in line.
        EXPECT_EQ(parseError(parser, flv::keyframe(1)), c.kind);
    }
    FLVParser parser;
    // Exactly 8 MiB (0x800000) is still accepted; the case above is one byte more. The two events
    // are the header and the tag.
    const auto largest = parser.feed(flv::header() + flv::tag(9, 0, std::string(0x800000, 'x')));
    EXPECT_EQ(largest.size(), 2U);
}

TEST(FLVRelay, LateSubscriberJoinsOnlyAtAKeyFrameBehindTheCachedHeaders)
{
    FLVRelay relay;
    const auto generation = relay.encoderStarted();
    Recorder early, late;
    relay.subscribe("early", early.receiver());
    relay.feed(flv::header() + flv::metadata() + flv::keyframe(0), generation);
    // A key frame alone does not let a subscriber in: no video sequence header has been seen yet.
    EXPECT_EQ(early.seen, "");
    relay.feed(flv::videoSequence() + flv::audioSequence() + flv::audio(1) + flv::keyframe(10) + flv::interframe(20), generation);
    // The audio at 1 came before the join and is not delivered; the key frame at 10 triggers the
    // join and follows it.
    EXPECT_EQ(early.seen, "JKV");
    EXPECT_EQ(early.joinPrefix, flv::header() + flv::metadata() + flv::videoSequence() + flv::audioSequence());

    // Subscribing returns the current prefix at once, while the J delivery still waits for a key
    // frame.
    EXPECT_EQ(relay.subscribe("late", late.receiver()), early.joinPrefix);
    relay.feed(flv::audio(30) + flv::interframe(40) + flv::keyframe(50) + flv::audio(60), generation);
    // The audio at 30 and the interframe at 40 are skipped for the late subscriber, while the
    // early one gets both.
    EXPECT_EQ(late.seen, "JKA");
    EXPECT_EQ(early.seen, "JKVAVKA");

    relay.rejoin("late", [] { return true; });
    // After the rejoin the subscriber waits again: the interframe at 70 is dropped and the key
    // frame at 80 brings a new join.
    relay.feed(flv::interframe(70) + flv::keyframe(80), generation);
    EXPECT_EQ(late.seen, "JKAJK");
    relay.unsubscribe("late");
    relay.feed(flv::keyframe(90), generation);
    EXPECT_EQ(late.seen, "JKAJK");
}

TEST(FLVRelay, NewHeaderOrGenerationResetsSubscribersAndOldOutputIsIgnored)
{
    FLVRelay relay;
    const auto first = relay.encoderStarted();
    Recorder viewer;
    relay.subscribe("a", viewer.receiver());
    relay.feed(flv::header() + flv::videoSequence() + flv::keyframe(0), first);
    relay.feed(flv::header() + flv::keyframe(10), first);
    // The second header drops the cached sequence header too, so the key frame at 10 cannot start
    // a new join.
    EXPECT_EQ(viewer.seen, "JKR");
    relay.feed(flv::videoSequence() + flv::keyframe(20), first);
    EXPECT_EQ(viewer.seen, "JKRJK");

    const auto second = relay.encoderStarted();
    // The reset comes from encoderStarted itself, before the new encoder has sent a byte.
    EXPECT_EQ(viewer.seen, "JKRJKR");
    relay.feed(flv::keyframe(30), first);
    // Bytes of an old generation are dropped before parsing; otherwise this line would throw.
    relay.feed(std::string("garbage"), first);
    EXPECT_EQ(viewer.seen, "JKRJKR");
    relay.feed(flv::header() + flv::videoSequence() + flv::keyframe(0), second);
    EXPECT_EQ(viewer.seen, "JKRJKRJK");
}

TEST(FLVRelay, ParseErrorLeavesCachesAndSubscribersAsTheyWere)
{
    FLVRelay relay;
    const auto generation = relay.encoderStarted();
    Recorder viewer;
    relay.subscribe("a", viewer.receiver());
    relay.feed(flv::header() + flv::videoSequence(), generation);
    // The key frame before the bad tag is valid, yet it is not delivered: a feed that throws hands
    // out nothing.
    EXPECT_THROW(relay.feed(flv::keyframe(0) + flv::tag(7, 0, "bad"), generation), FLVParseError);
    EXPECT_EQ(viewer.seen, "");
    EXPECT_THROW(relay.feed(flv::keyframe(1), generation), FLVParseError);
    // A new generation clears the stuck bytes. The viewer gets R although it had never joined.
    const auto next = relay.encoderStarted();
    relay.feed(flv::header() + flv::videoSequence() + flv::keyframe(0), next);
    EXPECT_EQ(viewer.seen, "RJK");
}

} // namespace
} // namespace ostrel
