// The top bar of the record pages: the title "Record", the status chip and the segment that
// switches between the Quick, Standard and Multi-track pages. A tap asks `open` for the page, also
// the one shown; the controller behind it decides what leaving a page does. Main thread.
#pragma once

#include "App/ShellModel.hpp"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace ostrel {

class CaptureController;
class DisplayPreview;
class PaperSegment;
class StatusChip;
class StudioChanges;

class RecordModeBar final : public QWidget {
    Q_OBJECT
public:
    RecordModeBar(ShellSection section, std::shared_ptr<DisplayPreview> preview, const CaptureController& captures,
        const StudioChanges& studio, std::function<void(ShellSection)> open, QWidget* parent = nullptr);
    [[nodiscard]] PaperSegment* modes() const { return m_modes; }
    [[nodiscard]] StatusChip* chip() const { return m_chip; }

private:
    PaperSegment* m_modes;
    StatusChip* m_chip;
};

} // namespace ostrel
