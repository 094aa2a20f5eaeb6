/*
 * Gives each test a temporary folder and points the process's environment into it, with small
 * helpers to write and read files and to find built programs. begin must run before path is of
 * use, and end deletes the folder. The current folder is one value for the whole process, so only
 * one test home exists at a time.
 */
#include "TestHome.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel::testing {

static fs::path& current()
{
    // Returned by reference, so begin can replace it; it is empty until then.
    static fs::path home;
    return home;
}

fs::path TestHome::path()
{
    return current();
}

void TestHome::begin()
{
    std::string pattern = (fs::temp_directory_path() / "ostrel-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so the pattern holds the real path
    // afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary home");
    current() = fs::path(pattern);
    const fs::path home = current();
    fs::create_directories(home / "config");
    fs::create_directories(home / "cache");
    fs::create_directories(home / "runtime");
    // The XDG rules want the runtime folder open to its owner alone, whatever the umask gave it.
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("OSTREL_HOME", (home / "data").c_str(), 1);
    ::setenv("HOME", (home / "user").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
}

void TestHome::end()
{
    std::error_code ignored;
    // Owner rights are given back first, so a test that made its home read-only doesn't keep it
    // from being removed. Errors are dropped, and cleaning up cannot fail a test.
    fs::permissions(current(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(current(), ignored);
}

void writeText(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << bytes;
}

std::string readText(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    // The iterators read the stream's buffer directly, so a read error can arrive as an exception
    // instead of a stream flag. A file that did not open simply yields no bytes.
    try {
        return std::string(std::istreambuf_iterator<char>(stream), {});
    } catch (const std::ios_base::failure&) {
        // The read failed after the open: a /proc file whose process or thread ended meanwhile
        // (ESRCH), a file on a device that went away.
        return {};
    }
}

fs::path builtProgram(const std::string& name)
{
#ifdef OSTREL_PROGRAM_ZEPHYL_PARAKEET
    if (name == "zephyl-parakeet")
        return OSTREL_PROGRAM_ZEPHYL_PARAKEET;
#endif
#ifdef OSTREL_PROGRAM_OSTRELCAMERA
    if (name == "OstrelCamera")
        return OSTREL_PROGRAM_OSTRELCAMERA;
#endif
#ifdef OSTREL_PROGRAM_OSTRELMAC
    if (name == "OstrelMac")
        return OSTREL_PROGRAM_OSTRELMAC;
#endif
    // Names without a definition of their own are looked up directly in the build folder.
    return fs::path(OSTREL_BINARY_DIR) / name;
}

} // namespace ostrel::testing
