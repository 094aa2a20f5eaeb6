// Asset writers for tests: each records what is appended instead of encoding it, and can be told
// to refuse its inputs or its start, to stall (never ready for more media), to fail at the Nth
// appended sample or run out of room there, to end its finish in another status, or never to
// complete its finish (so the stall limit answers). Like the real writer it keeps a "<name>.part"
// while writing, and a completed finish leaves a small file at the output path instead, so callers
// that look for their files find them. The script may be changed while the writer runs.
#pragma once

#include "Platform/Media/AssetWriter.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct FakeAssetWriterScript {
    bool refusesFile = false; // the factory gives no writer ("the folder is read-only")
    bool refusesInputs = false;
    std::optional<std::string> startFailure; // startWriting() fails with this description
    bool ready = true; // false: isReadyForMoreMediaData() says no (a stalled writer)
    std::optional<int> failsAtSample; // the Nth append (from 1) fails the writer with `failure`
    // From the Nth append (from 1) on, outOfRoom() of a writer that holds room says `failure`.
    std::optional<int> outOfRoomAtSample;
    std::string failure = "No space left on device";
    bool neverCompletes = false;
    AssetWriterStatus finishesAs = AssetWriterStatus::completed;
    std::string finishError; // the description a finish that does not complete leaves
};

// Everything one fake writer was asked to do.
struct FakeAssetWriterRecord {
    struct Picture {
        MediaTime presentation;
        int width = 0;
        int height = 0;
        PixelBufferRef pixels;
    };
    struct Sound {
        MediaTime presentation;
        std::vector<float> samples;
    };

    std::filesystem::path output;
    AssetFileType type = AssetFileType::mp4;
    std::vector<VideoInputSettings> videoInputs;
    std::vector<EncodedVideoFormat> passthroughInputs;
    std::vector<AudioInputSettings> audioInputs;
    bool holdsRoom = false;
    bool started = false;
    std::optional<MediaTime> sessionStart;
    std::vector<Picture> pictures;
    std::vector<EncodedSample> samples;
    std::vector<Sound> sounds;
    int finishedInputs = 0;
    bool finishCalled = false;
    std::chrono::milliseconds stallLimit{0};
    bool cancelled = false;
    AssetWriterStatus status = AssetWriterStatus::unknown;
    std::string error;

    // All sound samples appended, in order.
    [[nodiscard]] std::vector<float> allSamples() const;
};

// Hands out fake writers through factory() and keeps a record of each.
class FakeAssetWriter {
public:
    explicit FakeAssetWriter(FakeAssetWriterScript script = {});

    [[nodiscard]] AssetWriterFactory factory();
    // Applies to writers made from now on and to the running ones.
    void setScript(const FakeAssetWriterScript& script);
    [[nodiscard]] FakeAssetWriterScript script() const;

    // Copies of the records, in the order the writers were made.
    [[nodiscard]] std::vector<FakeAssetWriterRecord> records() const;
    [[nodiscard]] std::optional<FakeAssetWriterRecord> record(const std::filesystem::path& output) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ostrel
