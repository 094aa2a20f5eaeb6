/*
 * Picks each separator before adding its item: " and " ahead of the last, a comma ahead of the
 * others after the first.
 */
#include "Support/WordList.hpp"

namespace ostrel {

std::string listedInWords(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (index > 0)
            text += index + 1 == items.size() ? " and " : ", ";
        text += items[index];
    }
    return text;
}

} // namespace ostrel
