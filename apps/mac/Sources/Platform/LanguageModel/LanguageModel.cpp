/*
 * Binds the process-wide model to NoLanguageModel, built at the first standard() call.
 */
#include "Platform/LanguageModel/LanguageModel.hpp"

#include "Platform/LanguageModel/NoLanguageModel.hpp"

namespace ostrel {

LanguageModel::~LanguageModel() = default;

LanguageModel& LanguageModel::standard()
{
    static NoLanguageModel model;
    return model;
}

} // namespace ostrel
