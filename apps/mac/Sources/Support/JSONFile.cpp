/*
 * Turns a file's bytes into a JSON document or into the reason there is none, and reads typed
 * values out of such a document. load() gets the bytes and parse() goes over them twice, first to
 * count the values and then to build them, and either pass can be stopped. The helpers at the end
 * take the pointer that member() returns, where null means the key is absent, and throw the
 * damaged error or answer none when the type is wrong.
 */
#include "Support/JSONFile.hpp"

#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/ListedFiles.hpp"
#include "Support/EditorError.hpp"
#include "Support/StoredFile.hpp"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace ostrel {

JSONFile JSONFile::load(const std::filesystem::path& path, const FileManager& fileManager, std::uintmax_t limit,
    const std::stop_token& stop)
{
    // A pass that already holds this file's document hands it over instead of a second parse.
    if (const auto* listed = dynamic_cast<const ListedFiles*>(&fileManager)) {
        // Anything but an object or list falls through to the read below. The limit and the stop
        // request play no part in this shortcut.
        if (auto kept = listed->takeDocument(path); kept && (kept->is_object() || kept->is_array()))
            return {Kind::value, std::move(*kept)};
    }
    // A missing file stays apart from a damaged one, so that callers can tell "nothing saved yet"
    // from "cannot be used".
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
    return parse(stored.bytes, stop);
}

namespace {

// Counts a text's values without building them, and stops at the first past the limit, or at the
// first object or list once `stop` is asked. (The library's parse callback cannot serve: after
// each object it searches the whole enclosing list, which makes a catalog of n rows cost n² steps.)
class ValueCount final : public nlohmann::json_sax<nlohmann::json> {
public:
    // Only a reference to the token is kept, so the token must outlive the pass.
    explicit ValueCount(const std::stop_token& stop) : m_stop(stop) {}

    [[nodiscard]] bool over() const { return m_values > JSONFile::mostValues; }
    [[nodiscard]] bool stopped() const { return m_stopped; }

    bool null() override { return counted(); }
    bool boolean(bool) override { return counted(); }
    bool number_integer(number_integer_t) override { return counted(); }
    bool number_unsigned(number_unsigned_t) override { return counted(); }
    bool number_float(number_float_t, const string_t&) override { return counted(); }
    bool string(string_t&) override { return counted(); }
    bool binary(binary_t&) override { return counted(); }
    // The stop request is looked at here and not at each plain value, which keeps long lists of
    // numbers cheap.
    bool start_object(std::size_t) override { return going() && counted(); }
    // Names are not counted: {"a":[1,2]} is four values, the object, the list and the two numbers.
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return going() && counted(); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Returning false makes the library end the parse; the count then stands one past the limit,
    // which is how over() knows the reason.
    bool counted() { return ++m_values <= JSONFile::mostValues; }
    bool going() { return !(m_stopped = m_stop.stop_requested()); }

    const std::stop_token& m_stop;
    std::size_t m_values = 0;
    bool m_stopped = false;
};

// Builds the document as the library's own parser does (the last of repeated keys wins), and
// stops at the first object or list once `stop` is asked.
class DocumentBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit DocumentBuilder(const std::stop_token& stop) : m_stop(stop) {}

    [[nodiscard]] bool stopped() const { return m_stopped; }
    [[nodiscard]] nlohmann::json& document() { return m_document; }

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t&) override { return add(value); }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t& value) override { return add(nlohmann::json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(nlohmann::json::value_t::object); }
    bool key(string_t& name) override
    {
        // A repeated name finds the member already there, and the value that follows overwrites
        // it.
        m_member = &(*m_open.back())[std::move(name)];
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(nlohmann::json::value_t::array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Where the next value goes: the top level, the open list's end or the member just named. A
    // place stays put while the value in it is open, since nothing is added beside it meanwhile.
    // The value is made in its place, as the library's parser makes it.
    template <typename Value>
    nlohmann::json* place(Value&& value)
    {
        // For {"a":[1]} the object becomes the document, key() points m_member at "a", the list is
        // put there and opened, and 1 goes to the end of that list.
        if (m_open.empty()) {
            m_document = nlohmann::json(std::forward<Value>(value));
            return &m_document;
        }
        nlohmann::json& parent = *m_open.back();
        if (parent.is_array())
            return &parent.emplace_back(std::forward<Value>(value));
        *m_member = nlohmann::json(std::forward<Value>(value));
        // An inner object moves m_member on, which does no harm: each value in an object comes
        // right after its own key().
        return m_member;
    }
    template <typename Value>
    bool add(Value&& value)
    {
        (void)place(std::forward<Value>(value));
        return true;
    }
    bool open(nlohmann::json::value_t container)
    {
        if ((m_stopped = m_stop.stop_requested()))
            return false;
        // The container is put in its place first, then its address is pushed, so later values are
        // built directly inside the document.
        m_open.push_back(place(container));
        return true;
    }
    bool close()
    {
        m_open.pop_back();
        return true;
    }

    const std::stop_token& m_stop;
    nlohmann::json m_document;
    // The objects and lists still open, outermost first; the pointers lead into m_document.
    std::vector<nlohmann::json*> m_open;
    nlohmann::json* m_member = nullptr;
    bool m_stopped = false;
};

// A parse stopped for the exit lets go of what it built as the library's takes are let go of.
JSONFile stoppedParse(nlohmann::json built)
{
    BackgroundTasks::release(std::move(built));
    return {JSONFile::Kind::stopped, nullptr};
}

} // namespace

JSONFile JSONFile::parse(std::string_view bytes, const std::stop_token& stop)
{
    if (bytes.empty())
        return {Kind::damaged, nullptr, Damage::empty};
    // Counting first refuses a text with too many values before memory is spent on building them.
    ValueCount count(stop);
    if (!nlohmann::json::sax_parse(bytes, &count)) {
        // A syntax error also ends the count, but is neither of these two cases; the second pass
        // meets it again and reports it as malformed.
        if (count.stopped())
            return {Kind::stopped, nullptr};
        if (count.over())
            return {Kind::damaged, nullptr, Damage::tooLarge};
    }
    DocumentBuilder builder(stop);
    if (!nlohmann::json::sax_parse(bytes, &builder)) {
        if (builder.stopped())
            return stoppedParse(std::move(builder.document()));
        return {Kind::damaged, nullptr, Damage::malformed};
    }
    nlohmann::json& value = builder.document();
    // A bare 5 or "a" is valid JSON, but no document here.
    if (!(value.is_object() || value.is_array()))
        return {Kind::damaged, nullptr, Damage::malformed};
    return {Kind::value, std::move(value)};
}

JSONFile JSONFile::loadObject(const std::filesystem::path& path, const FileManager& fileManager, std::uintmax_t limit,
    const std::stop_token& stop)
{
    JSONFile file = load(path, fileManager, limit, stop);
    // A list is refused here; missing, stopped and damaged results pass through as they are.
    if (file.isValue() && !file.value.is_object())
        return {Kind::damaged, nullptr, Damage::malformed};
    return file;
}

std::string JSONFile::damagedSentence(const std::filesystem::path& path) const
{
    // Only the size and the kind of file have a sentence of their own; the other reasons share the
    // general one.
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

// The pointer leads into `object` and is good only while that lives unchanged. A key whose value
// is null gives a pointer to that null, not a null pointer, and the helpers below differ in how
// they take it.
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
    // Only an absent key gives the empty list; an explicit null is damage.
    if (!value->is_array())
        throw EditorError::damaged();
    return std::vector<nlohmann::json>(value->begin(), value->end());
}

std::string defaultString(const nlohmann::json* value)
{
    // Here an explicit null counts as absent.
    if (!value || value->is_null())
        return {};
    if (!value->is_string())
        throw EditorError::damaged();
    return value->get<std::string>();
}

std::string defaultLayout(const nlohmann::json* value)
{
    // The default stands in for an absent key only; an explicit null throws.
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
    // An explicit null throws here, unlike in optionalString().
    if (!value->is_boolean())
        throw EditorError::damaged();
    return value->get<bool>();
}

bool jsonBool(const nlohmann::json* value)
{
    // The value is required, and 0 or 1 does not pass for a boolean.
    if (!value || !value->is_boolean())
        throw EditorError::damaged();
    return value->get<bool>();
}

double jsonDouble(const nlohmann::json* value)
{
    // Whole numbers are accepted too and converted, so 3 reads as 3.0.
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
    // The library's parser stores whole numbers from zero up as unsigned; this takes those that
    // code stored as signed. Negative numbers and fractions, 3.0 included, give none.
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value->get<std::int64_t>());
    return std::nullopt;
}

std::optional<std::int64_t> signedInteger(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    // Must come before the signed test, which is true for unsigned numbers too:
    // 9223372036854775808 would otherwise wrap to a negative number instead of giving none.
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
    // The range is checked in 64 bits before the cast: 2147483647 passes, 2147483648 throws, and
    // so does an absent value or 3.0.
    if (!number || *number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::int32_t>::max())
        throw EditorError::damaged();
    return static_cast<std::int32_t>(*number);
}

} // namespace ostrel
