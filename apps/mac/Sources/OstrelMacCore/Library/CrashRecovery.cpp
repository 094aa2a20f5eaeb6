/*
 * Keeps the journal of takes left open, a JSON object whose "open" list holds one entry for each
 * item. read() goes through journal(), which judges the document as a whole, and itemFrom(), which
 * judges each entry; write() builds the entries with itemJSON() and replaces the whole file. A
 * caller that adds an item therefore has to pass the others back too, and entries that read()
 * skipped are gone after the next write. token() fingerprints a project, and itemJSON() uses it to
 * fill in a missing ack.
 */
#include "Library/CrashRecovery.hpp"

#include "Library/LibraryDesk.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/DamagedCopy.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"

#include <openssl/evp.h>

#include <array>

namespace ostrel {

static std::filesystem::path journalFile(const std::filesystem::path& folder)
{
    return folder / CrashRecovery::fileName;
}

static std::optional<CrashRecovery::Item> itemFrom(const nlohmann::json& element)
{
    if (!element.is_object())
        return std::nullopt;
    const auto* path = member(element, "path");
    const auto* kind = member(element, "kind");
    if (!path || !path->is_string() || path->get_ref<const std::string&>().empty())
        return std::nullopt;
    if (!kind || !kind->is_string())
        return std::nullopt;
    const auto& kindText = kind->get_ref<const std::string&>();
    // An entry of another kind is skipped by itself; the rest of the journal still counts.
    if (kindText != "recording" && kindText != "edit")
        return std::nullopt;
    CrashRecovery::Item item{kindText, path->get<std::string>(), std::nullopt, false, std::nullopt};
    if (const auto* project = member(element, "project"); project && project->is_object())
        item.project = *project;
    item.offered = LibraryDesk::flag(member(element, "offered"));
    // An ack that is not text becomes empty, not absent: itemJSON() writes an empty one back as it
    // is, but may fill an absent one with a token.
    if (const auto* ack = member(element, "ack"))
        item.ack = ack->is_string() ? ack->get<std::string>() : std::string();
    return item;
}

// The journal's document, none when there is no file or it is damaged (not an object, or its
// "open" is not a list).
static std::optional<nlohmann::json> journal(const std::filesystem::path& folder, const FileManager& fileManager)
{
    JSONFile file = JSONFile::loadObject(journalFile(folder), fileManager);
    if (!file.isValue())
        return std::nullopt;
    const auto* open = member(file.value, "open");
    if (!open || !open->is_array())
        return std::nullopt;
    return LibraryDesk::deepValue(std::move(file.value));
}

bool CrashRecovery::isDamaged(const std::filesystem::path& folder, const FileManager& fileManager)
{
    // journal() gives none for a missing file as well, so the file's existence is what tells
    // damage from a journal that was never written.
    return fileManager.exists(journalFile(folder)) && !journal(folder, fileManager);
}

std::vector<CrashRecovery::Item> CrashRecovery::read(const std::filesystem::path& folder, const FileManager& fileManager)
{
    const auto document = journal(folder, fileManager);
    if (!document)
        return {};
    const auto* open = member(*document, "open");
    std::vector<Item> items;
    for (const auto& element : *open)
        if (auto item = itemFrom(element))
            items.push_back(std::move(*item));
    return items;
}

static nlohmann::json itemJSON(const CrashRecovery::Item& item)
{
    // An ack the item holds wins, even an empty one. Without it, an offered item with a project
    // gets that project's token, and any other item an empty text. Once read back, the token is an
    // ack of its own and no longer follows changes to the project.
    std::string ack;
    if (item.ack)
        ack = *item.ack;
    else if (item.offered && item.project)
        ack = CrashRecovery::token(item.project);
    nlohmann::json object = {{"ack", ack}, {"kind", item.kind}, {"offered", item.offered}, {"path", item.path}};
    if (item.project)
        object["project"] = *item.project;
    return object;
}

void CrashRecovery::write(const std::filesystem::path& folder, const std::vector<Item>& items, FileManager& fileManager)
{
    const auto file = journalFile(folder);
    // The journal a crash or a hand damaged goes, but its bytes stay beside it.
    if (isDamaged(folder, fileManager))
        DamagedCopy::keep(file, fileManager);
    // Nothing open is stored as no file at all, so journalIsNewer() then answers false.
    if (items.empty()) {
        if (fileManager.exists(file))
            fileManager.removeItem(file);
        return;
    }
    nlohmann::json open = nlohmann::json::array();
    for (const auto& item : items)
        open.push_back(itemJSON(item));
    const std::string text = AtomicFile::jsonText({{"open", open}});
    // The takes a crash cut off are the presenter's alone, as the data folder is.
    constexpr auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    // A file-system error gets one more try; a second one reaches the caller.
    try {
        AtomicFile::write(file, text, fileManager, ownerOnly);
    } catch (const std::filesystem::filesystem_error&) {
        AtomicFile::write(file, text, fileManager, ownerOnly);
    }
}

bool CrashRecovery::journalIsNewer(const std::filesystem::path& folder, const std::filesystem::path& other,
    const FileManager& fileManager)
{
    const auto journal = fileManager.modificationTime(journalFile(folder));
    if (!journal)
        return false;
    const auto catalog = fileManager.modificationTime(other);
    // Equal times do not count as newer, while a missing file to compare with makes the journal
    // the newer one.
    return !catalog || *journal > *catalog;
}

std::string CrashRecovery::token(const std::optional<nlohmann::json>& project)
{
    if (!project || !project->is_object())
        return {};
    std::string text;
    // dump() throws on text that is not valid UTF-8; such a project gets the empty token, as does
    // a missing one.
    try {
        text = project->dump(); // compact; our objects keep their keys sorted at every level
    } catch (const nlohmann::json::exception&) {
        return {};
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    // The buffer fits the largest digest OpenSSL has; `size` tells how much of it SHA-256 filled,
    // 32 bytes, which makes a token of 64 characters.
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string result;
    for (unsigned int index = 0; index < size; ++index) {
        // High half first: the byte 0xa7 gives "a", then "7".
        result.push_back(hex[digest[index] >> 4]);
        result.push_back(hex[digest[index] & 0x0f]);
    }
    return result;
}

} // namespace ostrel
