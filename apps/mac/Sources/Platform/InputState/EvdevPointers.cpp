/*
 * Finds mice without opening them: list() takes the event nodes under the devices folder, asks
 * sysfs through firstLine() and reportsButtons() whether each has a left or right button, then
 * adds the read permission and the owning group.
 */
#include "Platform/InputState/EvdevPointers.hpp"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <system_error>

namespace ostrel {

namespace {

// The name points into the buffer, so it is copied into the result before the buffer goes. A group
// without an entry, or with one too large for the buffer, gives its number.
std::string groupName(gid_t gid)
{
    group entry {};
    group* found = nullptr;
    std::vector<char> buffer(4096);
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name)
        return found->gr_name;
    return std::to_string(gid);
}

std::string firstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

bool EvdevPointers::reportsButtons(const std::string& bitmap, unsigned wordBits)
{
    std::vector<std::string> words;
    std::istringstream in(bitmap);
    for (std::string word; in >> word;)
        words.push_back(word);
    std::reverse(words.begin(), words.end()); // the least significant word first
    // BTN_LEFT is 272: with 64-bit words that is bit 16 of word 4, so "1f0000 0 0 0 0" has it. Too
    // few words, or a word that is not hexadecimal to its end, counts as no button.
    const auto has = [&](unsigned bit) {
        const std::size_t index = bit / wordBits;
        if (index >= words.size() || wordBits > 64)
            return false;
        std::uint64_t value = 0;
        const std::string& word = words[index];
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
        if (error != std::errc {} || end != word.data() + word.size())
            return false;
        return ((value >> (bit % wordBits)) & 1u) != 0;
    };
    return has(BTN_LEFT) || has(BTN_RIGHT);
}

std::vector<PointerNode> EvdevPointers::list(const std::filesystem::path& devices, const std::filesystem::path& sys)
{
    std::vector<std::filesystem::path> nodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(devices / "input", error)) {
        if (entry.path().filename().string().starts_with("event"))
            nodes.push_back(entry.path());
    }
    // Sorted as text, so event10 comes before event2.
    std::sort(nodes.begin(), nodes.end());
    std::vector<PointerNode> pointers;
    for (const std::filesystem::path& node : nodes) {
        const std::filesystem::path capabilities = sys / "class" / "input" / node.filename() / "device" / "capabilities" / "key";
        // A missing file reads as an empty line, which has no words and so no buttons.
        if (!reportsButtons(firstLine(capabilities)))
            continue;
        struct stat status {};
        if (::stat(node.c_str(), &status) != 0)
            continue;
        pointers.push_back({node, ::access(node.c_str(), R_OK) == 0, groupName(status.st_gid)});
    }
    return pointers;
}

} // namespace ostrel
