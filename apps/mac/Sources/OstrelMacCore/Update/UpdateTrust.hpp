// Whom the update's connections trust: the system's certificate authorities, or, where a test
// serves its feeds and archives on loopback, the authorities of one PEM file. Certificates and host
// names are always checked.
#pragma once

#include <filesystem>
#include <optional>

namespace ostrel {

struct UpdateTrust {
    std::optional<std::filesystem::path> authorities; // none: the system's store

    bool operator==(const UpdateTrust&) const = default;
};

} // namespace ostrel
