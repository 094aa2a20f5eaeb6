/*
 * Refuses every request by throwing, without looking at its contents.
 */
#include "Platform/LanguageModel/NoLanguageModel.hpp"

namespace ostrel {

std::string NoLanguageModel::respond(const LanguageModelRequest&)
{
    throw LanguageModelError("This system offers no on-device language model.");
}

} // namespace ostrel
