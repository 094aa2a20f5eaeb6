// A clipboard in memory for tests: keeps the files copied, or fails with a chosen reason.
#pragma once

#include "Platform/Clipboard/Clipboard.hpp"

#include <vector>

namespace ostrel {

class FakeClipboard : public Clipboard {
public:
    [[nodiscard]] std::optional<std::string> copyFile(const std::filesystem::path& file) override;

    // Every following copy fails with `reason` (none: copies succeed again).
    void failWith(std::optional<std::string> reason) { m_failure = std::move(reason); }
    [[nodiscard]] const std::vector<std::filesystem::path>& copied() const { return m_copied; }

private:
    std::optional<std::string> m_failure;
    std::vector<std::filesystem::path> m_copied;
};

} // namespace ostrel
