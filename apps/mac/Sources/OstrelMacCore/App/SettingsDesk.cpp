#include "App/SettingsDesk.hpp"

#include "Support/Text.hpp"

#include <unicode/utf8.h>

namespace ostrel {

std::vector<PermissionRow> SettingsDesk::permissionRows(ConsentMark screen, ConsentMark camera,
    ConsentMark microphone, ConsentMark accessibility, ConsentMark input)
{
    return {
        {"screen", "Screen Recording", screen, false},
        {"camera", "Camera", camera, camera == ConsentMark::notDetermined},
        {"microphone", "Microphone", microphone, microphone == ConsentMark::notDetermined},
        {"accessibility", "Accessibility", accessibility, false},
        {"input", "Input Monitoring", input, false},
    };
}

ConsentMark SettingsDesk::inputMark(std::uint32_t access)
{
    if (access == 0)
        return ConsentMark::granted;
    if (access == 1)
        return ConsentMark::denied;
    return ConsentMark::notDetermined;
}

// Letters a to z and digits survive; every run of anything else (accented letters included)
// becomes one hyphen, never a leading one.
static std::string kitSlug(std::string_view name)
{
    const std::string lower = lowercased(name);
    std::string slug;
    std::int32_t index = 0;
    const auto size = static_cast<std::int32_t>(lower.size());
    while (index < size) {
        UChar32 scalar = 0;
        U8_NEXT(lower.data(), index, size, scalar);
        if ((scalar >= 'a' && scalar <= 'z') || (scalar >= '0' && scalar <= '9'))
            slug.push_back(static_cast<char>(scalar));
        else if (!slug.empty() && slug.back() != '-')
            slug.push_back('-');
    }
    return slug.empty() ? "kit" : slug;
}

BrandKit SettingsDesk::copiedKit(const BrandKit& kit, const std::set<std::string>& used)
{
    const std::string base = trimmed(kit.name);
    BrandKit copy = kit;
    copy.name = base.empty() ? "New kit" : base + " copy";
    const std::string slug = kitSlug(copy.name);
    copy.id = slug;
    for (std::uint64_t number = 2; used.contains(copy.id); ++number)
        copy.id = slug + "-" + std::to_string(number);
    return copy;
}

} // namespace ostrel
