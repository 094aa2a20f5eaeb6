// One track of an open session in the player's inspector: what it holds, the name of its file and
// whether that file is on disk. Drawn in one line; a long file name gives way in its middle, so
// its start and its extension stay readable. Main thread.
#pragma once

#include "Library/LibraryPageTexts.hpp"

#include <QWidget>

namespace ostrel {

class LibraryTrackRow final : public QWidget {
    Q_OBJECT
public:
    explicit LibraryTrackRow(LibraryPageTexts::TrackLine line, QWidget* parent = nullptr);

    [[nodiscard]] const LibraryPageTexts::TrackLine& line() const { return m_line; }
    // "On disk" or "Not on disk".
    [[nodiscard]] QString stateText() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LibraryPageTexts::TrackLine m_line;
};

} // namespace ostrel
