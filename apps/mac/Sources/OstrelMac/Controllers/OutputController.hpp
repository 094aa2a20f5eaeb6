// What the focused window writes: its output size and record pace (kept on its compositor), the
// studio's record codec, and the note of each one's last save. StudioMenu owns it and routes the
// looks and the output row here; a take's claim reads the codec.
//
// Main thread only. A change is refused silently while the window records or streams (the codec:
// while any window records); a failure to save becomes the message of its area.
#pragma once

#include "Controllers/StudioConcern.hpp"
#include "Studio/OutputPick.hpp"
#include "Studio/RecordCodec.hpp"
#include "Studio/RecordPace.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ostrel {

class DisplayPreview;
class MainExecutor;

class OutputController final : public StudioConcern {
    Q_OBJECT
public:
    // What it reaches of the studio.
    struct Studio {
        MainExecutor& main;
        // The focused window's preview; none without one.
        std::function<std::shared_ptr<DisplayPreview>()> focused;
        // Whether the window that holds the capture records right now.
        std::function<bool()> holdRecords;
    };

    // `codec`: the one the studio stored.
    OutputController(Studio studio, RecordCodec codec, QObject* parent = nullptr);

    [[nodiscard]] const std::string& outputMessage() const { return m_outputMessage; }
    [[nodiscard]] const std::string& paceMessage() const { return m_paceMessage; }
    [[nodiscard]] const std::string& codecMessage() const { return m_codecMessage; }
    [[nodiscard]] RecordCodec recordCodec() const { return m_recordCodec; }

    void setOutputPick(OutputPick pick, const std::filesystem::path& home);
    void setRecordCodec(RecordCodec codec, const std::filesystem::path& home);
    void setRecordRate(RecordRate rate, const std::filesystem::path& home);
    void setRecordQuality(RecordQuality quality, const std::filesystem::path& home);

private:
    void setRecordPace(const std::function<RecordPace(RecordPace)>& change, const std::filesystem::path& home);
    void applyOutputSizeLater(const std::shared_ptr<DisplayPreview>& preview);

    Studio m_studio;
    std::string m_outputMessage;
    std::string m_paceMessage;
    std::string m_codecMessage;
    RecordCodec m_recordCodec;
};

} // namespace ostrel
