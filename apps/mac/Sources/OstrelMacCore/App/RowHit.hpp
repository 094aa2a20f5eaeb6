// The hit box of a list row whose whole width answers a click, not only its label. Pure
// functions; safe from any thread; nothing throws.
#pragma once

namespace ostrel::RowHit {

struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Box&) const = default;
};

// Origin (0, 0); a negative or non-finite width or height becomes 0.
[[nodiscard]] Box box(double rowWidth, double rowHeight);
// Left and top edges inside, right and bottom outside; false for an empty box or a non-finite
// point.
[[nodiscard]] bool contains(const Box& box, double x, double y);
// Whether the row's hit box holds both a point on the label and one in the space after it.
[[nodiscard]] bool covers(double rowWidth, double rowHeight, double labelWidth);

} // namespace ostrel::RowHit
