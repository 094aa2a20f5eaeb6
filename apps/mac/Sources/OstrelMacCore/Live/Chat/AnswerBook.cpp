/*
 * Matches chat text against stored questions and keeps the book in a JSON file. Both sides of a
 * match go through normalize() and tokens(), so they are compared as sets of folded words, and
 * match() scores the overlap with rarer words weighing more. The store reads its file once, in the
 * constructor, through decode(), and each update() replaces the book, notifies listeners and then
 * writes it with encode(). A failed read sets a flag that blocks writing for the life of the
 * store.
 */
#include "Live/Chat/AnswerBook.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"

#include <nlohmann/json.hpp>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace ostrel {

static const std::string readFailure = "The answer book could not be read. The existing file was left unchanged.";
static const std::string saveFailure = "The answer book could not be saved.";

// Letters, marks and numbers of any script make up words; everything else separates them. Marks
// count because withoutMarks() drops only the nonspacing ones, and a spacing vowel sign must not
// split its word.
static bool isWordScalar(UChar32 scalar)
{
    const auto mask = U_GET_GC_MASK(scalar);
    return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

// Diacritics go by decomposing, dropping the nonspacing marks and composing again. Normalizer2
// rather than a transliterator: chat lines of a megabyte pass through here.
static icu::UnicodeString withoutMarks(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* compose = icu::Normalizer2::getNFCInstance(status);
    // On any ICU failure the text is returned as it came, so matching still works, only with
    // accents significant.
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString decomposed = decompose->normalize(text, status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString bare;
    for (std::int32_t i = 0; i < decomposed.length();) {
        const UChar32 scalar = decomposed.char32At(i);
        // The text is UTF-16, so a scalar outside the basic plane takes two units and the index
        // must advance by both.
        i += U16_LENGTH(scalar);
        if (u_charType(scalar) != U_NON_SPACING_MARK)
            bare.append(scalar);
    }
    icu::UnicodeString composed = compose->normalize(bare, status);
    return U_SUCCESS(status) ? composed : text;
}

// ASCII has no marks and folds to lower case; its word characters are the letters and digits.
static std::string normalizedASCII(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    bool betweenWords = false;
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9')) {
            betweenWords = true;
            continue;
        }
        // A separator becomes a space only once another word follows, and never at the front, so "
        // Hi,  Bob!" gives "hi bob" without stray spaces at either end.
        if (betweenWords && !result.empty())
            result += ' ';
        betweenWords = false;
        result += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return result;
}

std::string AnswerBook::normalize(std::string_view text)
{
    // Pure ASCII skips ICU altogether. Both branches must keep the same rules for words and
    // spaces, or a question and a message could normalize differently. Empty text takes this
    // branch and gives an empty string.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return normalizedASCII(text);
    icu::UnicodeString folded
        = withoutMarks(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size()))));
    // Full case folding can change the length: "Straße" becomes "strasse". Malformed UTF-8 has
    // already become U+FFFD, which is no word character and so acts as a separator.
    folded.foldCase();

    std::string result;
    bool betweenWords = false;
    for (std::int32_t i = 0; i < folded.length();) {
        const UChar32 scalar = folded.char32At(i);
        i += U16_LENGTH(scalar);
        if (!isWordScalar(scalar)) {
            betweenWords = true;
            continue;
        }
        if (betweenWords && !result.empty())
            result += ' ';
        betweenWords = false;
        char bytes[U8_MAX_LENGTH];
        std::int32_t length = 0;
        // This macro checks no bounds; U8_MAX_LENGTH bytes hold any single scalar.
        U8_APPEND_UNSAFE(bytes, length, scalar);
        result.append(bytes, static_cast<std::size_t>(length));
    }
    return result;
}

// The set counts a repeated word once. "What is the price?" gives {price}, and "can't" gives {t},
// because the apostrophe splits it and "can" is a stop word. Text made of stop words alone gives
// an empty set.
static std::set<std::string> tokens(std::string_view text)
{
    static const std::set<std::string> stopWords = {"a", "an", "the", "is", "are", "do", "does", "can", "i", "you",
        "your", "my", "what", "which", "how", "please", "use", "using", "for", "and", "to"};
    std::set<std::string> words;
    std::istringstream stream(AnswerBook::normalize(text));
    std::string word;
    while (stream >> word)
        if (!stopWords.contains(word))
            words.insert(word);
    return words;
}

std::optional<ChatAnswer> AnswerBook::match(std::string_view text, double threshold) const
{
    const auto asked = tokens(text);
    if (asked.empty())
        return std::nullopt;
    // The pointers refer into entries, which does not change during this const call. Entries with
    // a blank answer are left out here, so they do not affect the word frequencies either.
    std::vector<std::pair<const ChatAnswer*, std::set<std::string>>> candidates;
    for (const auto& entry : entries)
        if (!isBlank(entry.answer))
            candidates.emplace_back(&entry, tokens(entry.question));
    const double count = static_cast<double>(candidates.size());
    std::map<std::string, int> documentFrequency;
    for (const auto& candidate : candidates)
        for (const auto& word : candidate.second)
            ++documentFrequency[word];
    // A word's frequency is at most count, so the logarithm is at least ln 2. Weights are
    // therefore positive, and neither division below can be by zero once both word sets are
    // non-empty.
    auto weight = [&](const std::string& word) {
        const auto found = documentFrequency.find(word);
        const double df = found == documentFrequency.end() ? 0.0 : found->second;
        return std::log((count + 0.5) / (df + 0.5) + 1.0);
    };
    double askedWeight = 0;
    for (const auto& word : asked)
        askedWeight += weight(word);

    std::optional<ChatAnswer> best;
    double bar = threshold;
    for (const auto& [entry, words] : candidates) {
        if (words.empty())
            continue;
        double shared = 0;
        double own = 0;
        for (const auto& word : words) {
            own += weight(word);
            if (asked.contains(word))
                shared += weight(word);
        }
        const double coverage = shared / own;
        const double precision = shared / askedWeight;
        // At least half of the stored question's weight must appear in the message, however low
        // the threshold is; exactly half passes.
        if (coverage < 0.5 || shared == 0)
            continue;
        const double score = 2 * coverage * precision / (coverage + precision);
        if (score >= bar) {
            best = *entry;
            bar = score;
        }
    }
    return best;
}

AnswerBookListener::~AnswerBookListener() = default;

static std::string requiredString(const json& object, std::string_view key)
{
    const json* value = member(object, key);
    if (!value || !value->is_string())
        throw std::runtime_error("damaged");
    return value->get<std::string>();
}

// All or nothing: one malformed entry or missing field rejects the whole book, while unknown keys
// are ignored. The messages thrown here do not reach the user, as the store replaces them with its
// own.
static AnswerBook decode(const json& root)
{
    if (!root.is_object())
        throw std::runtime_error("damaged");
    const json* entries = member(root, "entries");
    if (!entries || !entries->is_array())
        throw std::runtime_error("damaged");
    AnswerBook book;
    for (const auto& element : *entries) {
        if (!element.is_object())
            throw std::runtime_error("damaged");
        ChatAnswer answer{requiredString(element, "id"), requiredString(element, "question"), requiredString(element, "answer")};
        if (!isUUID(answer.id))
            throw std::runtime_error("damaged");
        book.entries.push_back(std::move(answer));
    }
    const json* enabled = member(root, "enabled");
    if (!enabled || !enabled->is_boolean())
        throw std::runtime_error("damaged");
    book.enabled = enabled->get<bool>();
    book.operatorHandle = requiredString(root, "operatorHandle");
    book.operatorName = requiredString(root, "operatorName");
    return book;
}

static std::string upperUUID(std::string id)
{
    for (char& c : id)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return id;
}

static std::string encode(const AnswerBook& book)
{
    // An explicit array makes an empty book save as [], where a default json value would save as
    // null and be refused by decode().
    json entries = json::array();
    for (const auto& entry : book.entries)
        entries.push_back({{"id", upperUUID(entry.id)}, {"question", entry.question}, {"answer", entry.answer}});
    const json root = {{"entries", entries}, {"enabled", book.enabled}, {"operatorHandle", book.operatorHandle},
        {"operatorName", book.operatorName}};
    // dump() throws on a string that is not valid UTF-8; update() reports that as a failed save.
    return root.dump();
}

AnswerBookStore::AnswerBookStore(AnswerBook book, std::optional<fs::path> home, FileManager& fileManager)
    : m_book(std::move(book))
    , m_fileManager(fileManager)
{
    if (!home)
        return;
    // Set before the read, so when the file is missing the given book stays in use and the first
    // update() creates the file.
    m_file = LegacyPaths {*home}.dotOstrel() / HomeFiles::chatAnswers;
    const StoredFile stored = StoredFile::read(*m_file, m_fileManager);
    if (stored.kind == StoredFile::Kind::missing)
        return;
    try {
        if (!stored.isText())
            throw std::runtime_error("not read");
        // The assignment happens only after decoding succeeds, so a damaged file leaves the given
        // book in place.
        m_book = decode(json::parse(stored.bytes));
    } catch (const std::exception&) {
        m_damaged = true;
        m_failure = readFailure;
    }
}

void AnswerBookStore::observe(const std::shared_ptr<AnswerBookListener>& listener)
{
    // Only released listeners are removed; one registered twice is told twice.
    std::erase_if(m_listeners, [](const auto& held) { return held.expired(); });
    m_listeners.push_back(listener);
}

void AnswerBookStore::update(AnswerBook book)
{
    m_book = std::move(book);
    // A copy, so a listener may call observe() from its callback without upsetting this loop. The
    // book is already replaced, but failure() still tells of the time before this save.
    const auto listeners = m_listeners;
    for (const auto& held : listeners)
        if (auto listener = held.lock())
            listener->configurationChanged();
    // After a failed read, changes live in memory only and the read failure stays reported.
    if (!m_file || m_damaged)
        return;
    try {
        AtomicFile::write(*m_file, encode(m_book), m_fileManager, fs::perms::owner_read | fs::perms::owner_write);
        m_failure.clear();
    } catch (const std::exception&) {
        m_failure = saveFailure;
    }
}

} // namespace ostrel
