/*
 * Vets a gzip tar and unpacks it to disk. check() and extract() both walk the archive with
 * forEachEntry() and put each header through checkEntry(), so extract() applies the name and link
 * rules again by itself. check() adds up the sizes the headers announce, while extract() counts
 * the bytes that copyData() is about to write. assertContained() works on the unpacked tree and
 * asks the file system where each item resolves.
 */
#include "Update/UpdateArchive.hpp"

#include "Update/UpdateError.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

constexpr std::string_view bundle = "Ostrel.app";

UpdateError notTheApp()
{
    return UpdateError("The archive is not the Ostrel app.");
}

UpdateError outside()
{
    return UpdateError("The archive tried to write outside the app.");
}

UpdateError tooLarge()
{
    return UpdateError("The update archive is too large.");
}

// Lines split at LF, CR, CR LF, VT, FF, NEL, LS and PS; empty lines are dropped.
std::vector<std::string_view> listedLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Stores the piece before a break and moves start past the break. CR LF is cut twice, but the
    // piece between the two is empty and dropped, so it acts as one break.
    const auto cut = [&](std::size_t end, std::size_t width) {
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + width;
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        std::size_t width = 0;
        if (rest.front() == '\n' || rest.front() == '\r' || rest.front() == '\v' || rest.front() == '\f')
            width = 1;
        else if (rest.starts_with("\xC2\x85"))
            width = 2;
        else if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9"))
            width = 3;
        if (width == 0) {
            ++i;
            continue;
        }
        cut(i, width);
        i += width;
    }
    // The text after the last break is a line too.
    cut(text.size(), 0);
    return lines;
}

void checkListedName(std::string_view line)
{
    if (line.starts_with("./"))
        line.remove_prefix(2);
    if (line.empty())
        return;
    // The search for ".." covers the whole line, so even "Ostrel.app/a..b" is refused. It runs
    // before the bundle test, so "/tmp/x" is reported as writing outside, not as another app.
    if (line.starts_with('/') || line.find("..") != std::string_view::npos || line.find('\\') != std::string_view::npos)
        throw outside();
    // The added slash keeps a neighbour such as "Ostrel.app2" from matching.
    if (line != bundle && !line.starts_with(std::string(bundle) + "/"))
        throw notTheApp();
}

// Splits at slashes and drops empty parts and ".", so "a//./b/" gives "a" and "b"; ".." is kept
// for the caller to resolve. The parts are views into the given text, which must outlive them.
std::vector<std::string_view> components(std::string_view path)
{
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// A link's target, resolved by its words from the link's own folder, must end inside Ostrel.app;
// an absolute target never does.
void checkLinkTarget(std::string_view name, const char* target)
{
    if (!target || target[0] == '\0')
        throw notTheApp();
    const std::string_view text(target);
    if (text.starts_with('/'))
        throw outside();
    std::vector<std::string_view> resolved = components(name);
    // A link resolves from the folder that holds it, so its own name is dropped first.
    if (!resolved.empty())
        resolved.pop_back();
    for (const std::string_view part : components(text)) {
        if (part != "..") {
            resolved.push_back(part);
            continue;
        }
        // Climbing above the top folder is refused even when the target would come back in. From
        // "Ostrel.app/a/link", "../b" resolves to "Ostrel.app/b", but "../../Ostrel.app/b" fails
        // at its second "..".
        if (resolved.size() <= 1)
            throw outside();
        resolved.pop_back();
    }
    // Matters for a link at the top level: its folder leaves the list empty, so the first word of
    // its target decides.
    if (resolved.empty() || resolved.front() != bundle)
        throw outside();
}

struct ReadFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriteFree {
    void operator()(archive* writer) const { archive_write_free(writer); }
};

// Calls `visit` with each header of the gzip tar in order; a damaged archive is not the app.
void forEachEntry(const fs::path& path, const std::function<void(archive*, archive_entry*)>& visit)
{
    std::unique_ptr<archive, ReadFree> reader(archive_read_new());
    if (!reader)
        throw std::bad_alloc();
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), path.c_str(), 1 << 16) != ARCHIVE_OK)
        throw notTheApp();
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            return;
        // After a warning the entry can still be used, so the walk goes on; any other status ends
        // it as a damaged archive.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            throw notTheApp();
        visit(reader.get(), entry);
    }
}

std::string_view withoutDotSlash(const char* name)
{
    std::string_view text(name ? name : "");
    if (text.starts_with("./"))
        text.remove_prefix(2);
    return text;
}

void checkEntry(archive_entry* entry)
{
    const char* raw = archive_entry_pathname(entry);
    for (const std::string_view line : listedLines(raw ? raw : ""))
        checkListedName(line);
    const std::string_view name = withoutDotSlash(raw);
    // libarchive marks a hard link by this field and has no file type for it, so the switch below
    // would not tell it from other entries.
    if (archive_entry_hardlink(entry))
        throw notTheApp();
    switch (archive_entry_filetype(entry)) {
    case AE_IFDIR:
    case AE_IFREG:
        return;
    case AE_IFLNK:
        checkLinkTarget(name, archive_entry_symlink(entry));
        return;
    default:
        throw notTheApp();
    }
}

void copyData(archive* reader, archive* writer, std::uint64_t& left)
{
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            throw notTheApp();
        // The allowance is shared by all files of the archive, so the limit holds for their sum.
        // Testing before subtracting keeps the unsigned count from wrapping round.
        if (size > left)
            throw tooLarge();
        left -= size;
        // The block's offset is passed on, so gaps in a sparse file keep their place.
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
            throw notTheApp();
    }
}

} // namespace

void UpdateArchive::check(const fs::path& archive, const Limits& limits)
{
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    forEachEntry(archive, [&](struct archive*, archive_entry* entry) {
        checkEntry(entry);
        // Sizes are added up from the headers, so a bomb is refused before its body is inflated.
        const la_int64_t size = archive_entry_filetype(entry) == AE_IFREG ? archive_entry_size(entry) : 0;
        // Comparing with what is left avoids an overflow in the sum: with a limit of 100 and 60
        // counted, 40 passes and 41 is refused. The negative test must stand before the cast,
        // which would turn -1 into a huge number.
        if (++entries > limits.entries || size < 0 || static_cast<std::uint64_t>(size) > limits.unpackedBytes - bytes)
            throw tooLarge();
        bytes += static_cast<std::uint64_t>(size);
    });
    if (entries == 0)
        throw notTheApp();
}

void UpdateArchive::extract(const fs::path& archive, const fs::path& folder, const Limits& limits)
{
    // The folder's path without links in it: extraction refuses to pass through any link.
    const fs::path root = fs::canonical(folder);
    std::unique_ptr<struct archive, WriteFree> writer(archive_write_disk_new());
    if (!writer)
        throw std::bad_alloc();
    // ARCHIVE_EXTRACT_PERM applies the modes set below without the umask. Owners are not restored,
    // as that needs ARCHIVE_EXTRACT_OWNER. Absolute paths stay allowed because each entry is
    // renamed to a path below root.
    archive_write_disk_set_options(writer.get(),
        ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    std::uint64_t left = limits.unpackedBytes;
    std::uint64_t entries = 0;
    forEachEntry(archive, [&](struct archive* reader, archive_entry* entry) {
        checkEntry(entry);
        if (++entries > limits.entries)
            throw tooLarge();
        const std::string_view name = withoutDotSlash(archive_entry_pathname(entry));
        // An entry named "./" stands for the folder itself, which exists already; it counts as an
        // entry but is not written.
        if (name.empty())
            return;
        const fs::path target = root / fs::path(name);
        archive_entry_set_pathname(entry, target.c_str());
        archive_entry_set_uid(entry, 0);
        archive_entry_set_gid(entry, 0);
        const auto type = archive_entry_filetype(entry);
        // Of a file's mode only the question whether anyone may execute it survives: 0700 becomes
        // 0755 and 0600 becomes 0644, and special bits are dropped.
        if (type == AE_IFDIR)
            archive_entry_set_perm(entry, 0755);
        else if (type == AE_IFREG)
            archive_entry_set_perm(entry, (archive_entry_perm(entry) & 0111) ? 0755 : 0644);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            throw notTheApp();
        if (type == AE_IFREG)
            copyData(reader, writer.get(), left);
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            throw notTheApp();
    });
    // libarchive puts off some folder attributes until the close, so its result is checked here
    // and not left to WriteFree, which ignores it.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        throw notTheApp();
}

void UpdateArchive::assertContained(const fs::path& folder, const fs::path& app)
{
    std::error_code error;
    const fs::path root = fs::weakly_canonical(app, error);
    if (error)
        throw outside();
    const std::string prefix = root.string() + "/";
    fs::recursive_directory_iterator walk(folder, error);
    // The walk does not descend into linked folders, but each link is itself resolved and tested.
    // The walk and the resolving share one error code, and the test after the loop tells a walk
    // that failed from one that reached its end.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::path resolved = fs::weakly_canonical(walk->path(), error);
        if (error || (resolved != root && !resolved.string().starts_with(prefix)))
            throw outside();
    }
    if (error)
        throw notTheApp();
}

} // namespace ostrel
