/*
 * Splits an accelerator text at its plus signs and sorts the words into modifiers and the rest.
 * `modifiers` takes the list that `pieces` returns and runs each word through `modifier`. The case
 * and first-character helpers go through ICU, so they work on Unicode characters where plain byte
 * handling would cut them. Nothing here keeps state.
 */
#include "App/AcceleratorText.hpp"

#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace ostrel {

std::vector<std::string> AcceleratorText::pieces(std::string_view text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    // The bound includes the size so that a trailing plus ends cleanly: "Shift++" yields "Shift"
    // at 0, an empty piece at 6 and another at 7, and only "Shift" is kept. A plus sign can
    // therefore never be a piece itself.
    while (start <= text.size()) {
        const std::size_t plus = text.find('+', start);
        const std::size_t end = plus == std::string_view::npos ? text.size() : plus;
        if (end > start)
            result.emplace_back(text.substr(start, end - start));
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    return result;
}

AcceleratorText::Modifier AcceleratorText::modifier(std::string_view word)
{
    if (word == "CommandOrControl" || word == "Command" || word == "Cmd" || word == "Super")
        return Modifier::command;
    if (word == "Control" || word == "Ctrl")
        return Modifier::control;
    if (word == "Shift")
        return Modifier::shift;
    if (word == "Alt" || word == "Option")
        return Modifier::option;
    return Modifier::other;
}

// The result can differ in length from the input, as "ß" becomes "SS".
std::string AcceleratorText::upperCased(std::string_view text)
{
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toUpper()
        .toUTF8String(out);
    return out;
}

std::string AcceleratorText::lowerCased(std::string_view text)
{
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower()
        .toUTF8String(out);
    return out;
}

std::string AcceleratorText::firstScalar(std::string_view text)
{
    if (text.empty())
        return {};
    int32_t offset = 0;
    UChar32 scalar = 0;
    // The macro moves `offset` past one whole sequence, so "éa" gives offset 2 and returns both
    // bytes of "é". Only the offset is used.
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset, static_cast<int32_t>(text.size()), scalar);
    (void)scalar;
    return std::string(text.substr(0, static_cast<std::size_t>(offset)));
}

AcceleratorText::Modifiers AcceleratorText::modifiers(const std::vector<std::string>& words)
{
    Modifiers flags;
    for (const std::string& word : words) {
        switch (modifier(word)) {
        case Modifier::command: flags.command = true; break;
        case Modifier::control: flags.control = true; break;
        case Modifier::shift: flags.shift = true; break;
        case Modifier::option: flags.option = true; break;
        case Modifier::other: break;
        }
    }
    return flags;
}

} // namespace ostrel
