/*
 * Sends a diagnostic line to the services' writer or, without one, to standard output, flushed so
 * that it shows at once.
 */
#include "Capture/CaptureFeedServices.hpp"

#include <cstdio>

namespace ostrel {

void writeDiagnostic(const CaptureFeedServices& services, const std::string& line)
{
    if (services.diagnostics) {
        services.diagnostics(line);
        return;
    }
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace ostrel
