// A workspace in memory for tests: keeps the files revealed and the pages opened, or fails with a
// chosen reason.
#pragma once

#include "Platform/Workspace/Workspace.hpp"

#include <vector>

namespace ostrel {

class FakeWorkspace : public Workspace {
public:
    [[nodiscard]] std::optional<std::string> reveal(const std::filesystem::path& file) override;
    [[nodiscard]] std::optional<std::string> openURL(const std::string& url) override;

    // Every following call fails with `reason` (none: calls succeed again).
    void failWith(std::optional<std::string> reason) { m_failure = std::move(reason); }
    [[nodiscard]] const std::vector<std::filesystem::path>& revealed() const { return m_revealed; }
    [[nodiscard]] const std::vector<std::string>& opened() const { return m_opened; }

private:
    std::optional<std::string> m_failure;
    std::vector<std::filesystem::path> m_revealed;
    std::vector<std::string> m_opened;
};

} // namespace ostrel
