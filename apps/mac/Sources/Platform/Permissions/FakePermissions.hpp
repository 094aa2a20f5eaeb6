// Permission states chosen by the test.
#pragma once

#include "Platform/Permissions/Permissions.hpp"

#include <mutex>

namespace ostrel {

class FakePermissions final : public Permissions {
public:
    AccessStates states() override;
    void setStates(const AccessStates& states);

private:
    std::mutex m_mutex;
    AccessStates m_states;
};

} // namespace ostrel
