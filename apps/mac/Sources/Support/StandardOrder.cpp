/*
 * Turns names into binary ICU sort keys, so that ordering two names is a plain comparison of
 * bytes. Both entry points build a collator and pass it to keyOf(): keys() builds one for the
 * whole list, less() one for every comparison. When ICU gives no collator, the name is its own key
 * and the order falls back to that of its bytes.
 */
#include "Support/StandardOrder.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace ostrel {

static std::unique_ptr<icu::Collator> makeCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !collator)
        return nullptr;
    // Secondary strength still tells accents apart but not case, so "Take" and "take" get equal
    // keys.
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return collator;
}

static std::string keyOf(const icu::Collator* collator, std::string_view name)
{
    if (!collator)
        return std::string(name);
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    std::string key(64, '\0');
    auto length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    // getSortKey() returns the length the key needs even when the buffer is too small, so a second
    // call fills it.
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), length);
    }
    key.resize(length > 0 ? static_cast<std::size_t>(length) - 1 : 0); // drop the terminating zero
    return key;
}

std::vector<std::string> StandardOrder::keys(const std::vector<std::string>& names)
{
    const auto collator = makeCollator();
    std::vector<std::string> result;
    result.reserve(names.size());
    for (const auto& name : names)
        result.push_back(keyOf(collator.get(), name));
    return result;
}

bool StandardOrder::less(std::string_view lhs, std::string_view rhs)
{
    const auto collator = makeCollator();
    return keyOf(collator.get(), lhs) < keyOf(collator.get(), rhs);
}

} // namespace ostrel
