/*
 * Works out whom a row still owes its link, passing the main recipient and then the pending list
 * through one filter that keeps the first spelling of an address.
 */
#include "Share/UploadJob.hpp"

#include "Support/Text.hpp"

#include <algorithm>

namespace ostrel {

std::vector<std::string> UploadJob::owedEmails(const UploadJob& job)
{
    std::vector<std::string> owed;
    std::vector<std::string> seen;
    auto add = [&](const std::string& text) {
        auto address = trimmed(text);
        if (address.empty())
            return;
        // Lower case serves the comparison only; the address returned keeps its capitals.
        auto key = lowercased(address);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return;
        seen.push_back(std::move(key));
        owed.push_back(std::move(address));
    };
    if (job.email)
        add(*job.email);
    for (const auto& pending : job.pendingEmails)
        add(pending);
    return owed;
}

} // namespace ostrel
