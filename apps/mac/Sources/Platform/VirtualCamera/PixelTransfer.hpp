// Copies a picture into a buffer of another pixel format of the same size: 'BGRA' to '420v' and
// back. '420v' is video range (luma 16 to 235) with BT.709 colours, the standard for HD pictures.
//
// One PixelTransfer belongs to one thread at a time (it caches its converters).
#pragma once

#include <memory>

struct SwsContext;

namespace ostrel {

class PixelBuffer;

class PixelTransfer {
public:
    // Null when no converter can be made on this system.
    [[nodiscard]] static std::unique_ptr<PixelTransfer> create();
    ~PixelTransfer();
    PixelTransfer(const PixelTransfer&) = delete;
    PixelTransfer& operator=(const PixelTransfer&) = delete;

    // 0 on success; otherwise a non-zero status and `to` is left in an unspecified state: -1 when the
    // sizes differ or a format is unsupported, -2 when the converter fails.
    [[nodiscard]] int transferImage(const PixelBuffer& from, PixelBuffer& to);

private:
    PixelTransfer() = default;
    SwsContext* m_context = nullptr;
};

} // namespace ostrel
