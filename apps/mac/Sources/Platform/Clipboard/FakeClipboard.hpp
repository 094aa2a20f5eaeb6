// A clipboard in memory for tests: keeps what was copied (files, texts, pictures), or fails with a
// chosen reason.
#pragma once

#include "Platform/Clipboard/Clipboard.hpp"

#include <vector>

namespace ostrel {

class FakeClipboard : public Clipboard {
public:
    [[nodiscard]] std::optional<std::string> copyFile(const std::filesystem::path& file) override;
    [[nodiscard]] std::optional<std::string> copyText(const std::string& text) override;
    [[nodiscard]] std::optional<std::string> copyJPEG(const std::string& bytes) override;

    // Every following copy fails with `reason` (none: copies succeed again).
    void failWith(std::optional<std::string> reason) { m_failure = std::move(reason); }
    [[nodiscard]] const std::vector<std::filesystem::path>& copied() const { return m_copied; }
    [[nodiscard]] const std::vector<std::string>& texts() const { return m_texts; }
    [[nodiscard]] const std::vector<std::string>& pictures() const { return m_pictures; }

private:
    std::optional<std::string> m_failure;
    std::vector<std::filesystem::path> m_copied;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_pictures;
};

} // namespace ostrel
