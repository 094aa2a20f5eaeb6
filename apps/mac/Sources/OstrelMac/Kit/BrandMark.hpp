// The studio's mark, one drawing for the window icon, the rail's top and the desktop entry's icon
// (the same file is installed under the icon theme as "ostrel"). Main thread, after the
// QApplication exists; nothing throws.
#pragma once

#include <QIcon>
#include <QString>

namespace ostrel::BrandMark {

// The name the desktop entry and the icon theme know the mark by.
inline constexpr const char* themeName = "ostrel";

// The mark as a scalable icon; never null once the studio's resources are linked in.
[[nodiscard]] QIcon icon();
// The resource path of the mark's drawing.
[[nodiscard]] QString file();

} // namespace ostrel::BrandMark
