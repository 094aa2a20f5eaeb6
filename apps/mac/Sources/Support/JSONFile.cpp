#include "Support/JSONFile.hpp"

#include "Support/FileManager.hpp"
#include "Support/ListedFiles.hpp"
#include "Support/EditorError.hpp"
#include "Support/StoredFile.hpp"

#include <cmath>
#include <limits>

namespace ostrel {

JSONFile JSONFile::load(const std::filesystem::path& path, const FileManager& fileManager, std::uintmax_t limit)
{
    // A pass that already holds this file's document hands it over instead of a second parse.
    if (const auto* listed = dynamic_cast<const ListedFiles*>(&fileManager)) {
        if (auto kept = listed->takeDocument(path); kept && (kept->is_object() || kept->is_array()))
            return {Kind::value, std::move(*kept)};
    }
    StoredFile stored = StoredFile::read(path, fileManager, limit);
    switch (stored.kind) {
    case StoredFile::Kind::missing:
        return {Kind::missing, nullptr};
    case StoredFile::Kind::unreadable:
        return {Kind::damaged, nullptr, Damage::unreadable};
    case StoredFile::Kind::tooLarge:
        return {Kind::damaged, nullptr, Damage::tooLarge};
    case StoredFile::Kind::notPlainFile:
        return {Kind::damaged, nullptr, Damage::notPlainFile};
    case StoredFile::Kind::text:
        break;
    }
    return parse(stored.bytes);
}

namespace {

// Counts a text's values without building them, and stops at the first past the limit. (The
// library's parse callback cannot serve: after each object it searches the whole enclosing list,
// which makes a catalog of n rows cost n² steps.)
class ValueCount final : public nlohmann::json_sax<nlohmann::json> {
public:
    [[nodiscard]] bool over() const { return m_values > JSONFile::mostValues; }

    bool null() override { return counted(); }
    bool boolean(bool) override { return counted(); }
    bool number_integer(number_integer_t) override { return counted(); }
    bool number_unsigned(number_unsigned_t) override { return counted(); }
    bool number_float(number_float_t, const string_t&) override { return counted(); }
    bool string(string_t&) override { return counted(); }
    bool binary(binary_t&) override { return counted(); }
    bool start_object(std::size_t) override { return counted(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return counted(); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool counted() { return ++m_values <= JSONFile::mostValues; }
    std::size_t m_values = 0;
};

} // namespace

JSONFile JSONFile::parse(std::string_view bytes)
{
    if (bytes.empty())
        return {Kind::damaged, nullptr, Damage::empty};
    ValueCount count;
    if (!nlohmann::json::sax_parse(bytes, &count) && count.over())
        return {Kind::damaged, nullptr, Damage::tooLarge};
    auto value = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !(value.is_object() || value.is_array()))
        return {Kind::damaged, nullptr, Damage::malformed};
    return {Kind::value, std::move(value)};
}

JSONFile JSONFile::loadObject(const std::filesystem::path& path, const FileManager& fileManager, std::uintmax_t limit)
{
    JSONFile file = load(path, fileManager, limit);
    if (file.isValue() && !file.value.is_object())
        return {Kind::damaged, nullptr, Damage::malformed};
    return file;
}

std::string JSONFile::damagedSentence(const std::filesystem::path& path) const
{
    switch (damage) {
    case Damage::tooLarge:
        return StoredFile::tooLarge(path);
    case Damage::notPlainFile:
        return StoredFile::notPlainFile(path);
    case Damage::none:
    case Damage::unreadable:
    case Damage::empty:
    case Damage::malformed:
        break;
    }
    return StoredFile::damaged(path);
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::vector<nlohmann::json> defaultArray(const nlohmann::json* value)
{
    if (!value)
        return {};
    if (!value->is_array())
        throw EditorError::damaged();
    return std::vector<nlohmann::json>(value->begin(), value->end());
}

std::string defaultString(const nlohmann::json* value)
{
    if (!value || value->is_null())
        return {};
    if (!value->is_string())
        throw EditorError::damaged();
    return value->get<std::string>();
}

std::string defaultLayout(const nlohmann::json* value)
{
    if (!value)
        return "pip";
    if (!value->is_string())
        throw EditorError::damaged();
    return value->get<std::string>();
}

std::optional<std::string> optionalString(const nlohmann::json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw EditorError::damaged();
    return value->get<std::string>();
}

std::optional<bool> optionalBool(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw EditorError::damaged();
    return value->get<bool>();
}

bool jsonBool(const nlohmann::json* value)
{
    if (!value || !value->is_boolean())
        throw EditorError::damaged();
    return value->get<bool>();
}

double jsonDouble(const nlohmann::json* value)
{
    if (!value || !value->is_number())
        throw EditorError::damaged();
    const double number = value->get<double>();
    if (!std::isfinite(number))
        throw EditorError::damaged();
    return number;
}

std::optional<std::uint64_t> integerNumber(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>();
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value->get<std::int64_t>());
    return std::nullopt;
}

std::optional<std::int64_t> signedInteger(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    return std::nullopt;
}

std::int32_t jsonInt32(const nlohmann::json* value)
{
    const auto number = signedInteger(value);
    if (!number || *number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::int32_t>::max())
        throw EditorError::damaged();
    return static_cast<std::int32_t>(*number);
}

} // namespace ostrel
