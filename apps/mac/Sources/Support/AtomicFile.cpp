#include "Support/AtomicFile.hpp"

#include "Support/FileManager.hpp"
#include "Support/UserError.hpp"
#include "Support/UUID.hpp"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <ostream>
#include <streambuf>

namespace fs = std::filesystem;

namespace ostrel {

// What a store says when a text it was given, most often a file name, is not valid UTF-8.
static constexpr std::string_view invalidTextSentence
    = "A file name here is not valid UTF-8, so it cannot be stored. Rename the file and try again.";

namespace {

// A stream buffer that appends what is written to a text, a block at a time, so the JSON library's
// stream output fills a text whose room was reserved up front.
class TextAppendBuffer final : public std::streambuf {
public:
    explicit TextAppendBuffer(std::string& text)
        : m_text(text)
    {
        setp(m_block.data(), m_block.data() + m_block.size());
    }
    TextAppendBuffer(const TextAppendBuffer&) = delete;
    TextAppendBuffer& operator=(const TextAppendBuffer&) = delete;
    ~TextAppendBuffer() override = default;

protected:
    int_type overflow(int_type character) override
    {
        drain();
        if (traits_type::eq_int_type(character, traits_type::eof()))
            return traits_type::not_eof(character);
        *pptr() = traits_type::to_char_type(character);
        pbump(1);
        return character;
    }

    int sync() override
    {
        drain();
        return 0;
    }

private:
    void drain()
    {
        m_text.append(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(m_block.data(), m_block.data() + m_block.size());
    }

    std::string& m_text;
    std::array<char, 16384> m_block {};
};

} // namespace

// Makes the rename itself durable: without it a crash right after the rename can bring back the
// old directory entry.
static void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void AtomicFile::write(const fs::path& path, std::string_view bytes, FileManager& fileManager, std::optional<fs::perms> mode)
{
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    fileManager.createDirectories(folder);
    const fs::path temporary = folder / ("." + path.filename().string() + ".tmp-" + makeUUID());
    try {
        fileManager.writeFile(temporary, bytes, mode);
        if (mode)
            fileManager.setPermissions(temporary, *mode);
        fileManager.rename(temporary, path);
    } catch (const fs::filesystem_error& error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        // The temporary's name means nothing to whoever reads of the failure: the file does.
        throw fs::filesystem_error("cannot write", path, error.code());
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
    syncFolder(folder);
}

std::string AtomicFile::jsonText(const nlohmann::json& value, std::size_t expectedSize)
{
    try {
        // What `dump(2)` gives, through the library's stream output (a width is its indent), into a
        // text of the expected size.
        std::string text;
        text.reserve(expectedSize);
        TextAppendBuffer buffer(text);
        std::ostream stream(&buffer);
        stream.width(2);
        stream << value << '\n';
        stream.flush();
        return text;
    } catch (const nlohmann::json::type_error& error) {
        // A file name that is not UTF-8 (a take copied from another system) cannot be stored as
        // JSON text; nothing is written, and the person reads why instead of the parser's words.
        if (error.id == 316)
            throw UserError(std::string(invalidTextSentence));
        throw;
    }
}

void AtomicFile::writeJSON(const fs::path& path, const nlohmann::json& value, FileManager& fileManager, std::optional<fs::perms> mode)
{
    write(path, jsonText(value), fileManager, mode);
}

} // namespace ostrel
