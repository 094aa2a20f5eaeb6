// Pieces that more than one region of the library page draws: the folder chips of the named take
// (the rename bar and the player pane), one upload job's status with its Cancel and Revoke (the
// player pane's Share section and the take list), and the small line icons of the player pane's
// bar, drawn here so that no icon depends on a font's glyphs. Main thread.
#pragma once

#include <QIcon>

class QLayout;
class QWidget;

namespace ostrel {

class LibraryPageModel;
struct ShareKitServices;
struct UploadJob;

// Refills `chips` (a flow layout) with "File in …" / "In …" chips for the named take, or the note
// that there are no folders yet.
void fillFolderMoves(LibraryPageModel& model, QLayout& chips, QWidget* parent);

// The status line (selectable), the job's link row and its Cancel and Revoke buttons when they apply.
[[nodiscard]] QWidget* uploadStatus(LibraryPageModel& model, const UploadJob& job, const ShareKitServices& services,
    QWidget* parent);

enum class LibraryGlyph { chevronLeft, folder, copy, trash, link };
// `size` points square, drawn in black for the icon buttons to tint.
[[nodiscard]] QIcon libraryIcon(LibraryGlyph glyph, double size);

} // namespace ostrel
