// The RTMP ingest of the test services, when scripts/test started them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace ostrel::testing {

[[nodiscard]] inline std::optional<std::uint16_t> ingestPort()
{
    const char* port = std::getenv("OSTREL_TEST_RTMP_PORT");
    if (!port || !*port)
        return std::nullopt;
    return static_cast<std::uint16_t>(std::stoi(port));
}

} // namespace ostrel::testing
