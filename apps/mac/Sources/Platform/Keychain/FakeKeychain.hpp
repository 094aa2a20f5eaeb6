// An in-memory keychain for tests; it can be told to fail every call, as a locked or absent
// Secret Service would.
#pragma once

#include "Platform/Keychain/Keychain.hpp"

#include <map>
#include <mutex>

namespace ostrel {

class FakeKeychain final : public Keychain {
public:
    std::optional<std::string> read(std::string_view account) override;
    void write(std::string_view account, std::string_view secret) override;
    void remove(std::string_view account) override;

    void setFailing(bool failing);
    [[nodiscard]] std::map<std::string, std::string> items() const;

private:
    void check() const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_items;
    bool m_failing = false;
};

} // namespace ostrel
