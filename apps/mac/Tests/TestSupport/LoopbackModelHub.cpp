/*
 * Answers as a model hub with three kinds of path: a catalog listing the files, a resolve path for
 * each file and a store path for the bytes of large ones. A large file's resolve request is
 * redirected to the store, while a small one is answered directly; both end in fileAnswer(), which
 * applies ranges, cuts and stalls. The test sets these faults from its own thread while answers
 * are made on the server's connection threads, so m_mutex guards them. m_files is read without the
 * lock because no method here changes it.
 */
#include "LoopbackModelHub.hpp"

#include <nlohmann/json.hpp>

#include <openssl/evp.h>

#include <charconv>

namespace ostrel::testing {

namespace {

constexpr std::string_view resolvePrefix = "/resolve/main/";
constexpr std::string_view storePrefix = "/store/";

std::string digest(const EVP_MD* algorithm, const std::string& bytes)
{
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), value, &length, algorithm, nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // Each byte gives two hex digits, high half first: 0x3F becomes "3f".
    for (unsigned int i = 0; i < length; ++i) {
        text += digits[value[i] >> 4];
        text += digits[value[i] & 0x0F];
    }
    return text;
}

// Decides whether a file is redirected to the store or served in place.
bool isLarge(const std::string& file)
{
    return file.ends_with(".onnx");
}

// The first byte a "bytes=<n>-" range asks for, or none.
std::optional<std::size_t> rangeStart(const LoopbackHTTPRequest& request)
{
    const auto range = request.header("Range");
    if (!range || !range->starts_with("bytes=") || !range->ends_with("-"))
        return std::nullopt;
    std::size_t start = 0;
    // Takes off the 6 characters of "bytes=" and the final dash: "bytes=100-" has 10 characters,
    // so 3 remain, "100". A range with an end, such as "bytes=0-9", counts as none, and the whole
    // file is sent.
    const auto digits = std::string_view(*range).substr(6, range->size() - 7);
    if (std::from_chars(digits.data(), digits.data() + digits.size(), start).ec != std::errc())
        return std::nullopt;
    return start;
}

} // namespace

LoopbackModelHub::LoopbackModelHub(std::map<std::string, std::string> files, std::optional<LoopbackHTTPServer::Certificate> tls)
    : m_files(std::move(files)), m_server(std::chrono::seconds(60), std::move(tls))
{
    // The handler keeps a pointer to this hub, so the hub must stay where it was built.
    m_server.handle([this](const LoopbackHTTPRequest& request) { return answer(request); });
}

std::string LoopbackModelHub::base() const
{
    return m_server.url("");
}

std::vector<LoopbackHTTPRequest> LoopbackModelHub::requests() const
{
    return m_server.requests();
}

std::vector<LoopbackHTTPRequest> LoopbackModelHub::requestsFor(const std::string& method, const std::string& file) const
{
    std::vector<LoopbackHTTPRequest> found;
    for (const LoopbackHTTPRequest& request : m_server.requests()) {
        // Matching the end of the path finds resolve and store requests alike, so a redirected
        // download can show up twice.
        if (request.method == method && request.path.ends_with("/" + file))
            found.push_back(request);
    }
    return found;
}

void LoopbackModelHub::cutNextBody(const std::string& file, std::size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    // Used up by the next GET that sends the file. The count starts at the first byte sent, which
    // for a resumed download is the start of its range.
    m_cuts[file] = bytes;
}

void LoopbackModelHub::ignoreRanges()
{
    const std::lock_guard lock(m_mutex);
    m_ignoreRanges = true;
}

void LoopbackModelHub::stallHeads(std::chrono::milliseconds delay)
{
    const std::lock_guard lock(m_mutex);
    m_headStall = delay;
}

void LoopbackModelHub::stallBody(const std::string& file, std::chrono::milliseconds delay)
{
    const std::lock_guard lock(m_mutex);
    // Unlike a cut, this stays in force for every later GET of the file.
    m_bodyStalls[file] = delay;
}

void LoopbackModelHub::serveInstead(const std::string& file, std::string bytes)
{
    const std::lock_guard lock(m_mutex);
    // Only the bytes sent change. Hashes and sizes in the headers still come from m_files, so the
    // download no longer matches what was announced.
    m_served[file] = std::move(bytes);
}

void LoopbackModelHub::catalogBody(std::string body)
{
    const std::lock_guard lock(m_mutex);
    // Sent exactly as given, so it may also be something that is not valid JSON.
    m_catalog = std::move(body);
}

void LoopbackModelHub::redirectTo(const std::string& file, std::string location)
{
    const std::lock_guard lock(m_mutex);
    m_redirects[file] = std::move(location);
}

std::string LoopbackModelHub::sha256(const std::string& bytes)
{
    return digest(EVP_sha256(), bytes);
}

std::string LoopbackModelHub::gitBlob(const std::string& bytes)
{
    // Git hashes a header before the content: for "hello" it is "blob 5" and a zero byte. That
    // byte needs its own one-character string, as a "\0" literal would append nothing.
    return digest(EVP_sha1(), "blob " + std::to_string(bytes.size()) + std::string(1, '\0') + bytes);
}

std::optional<LoopbackHTTPAnswer> LoopbackModelHub::answer(const LoopbackHTTPRequest& request)
{
    const std::string repoPath = "/" + std::string(repo);
    if (request.method == "GET" && request.path == "/api/models" + repoPath) {
        const std::lock_guard lock(m_mutex);
        if (m_catalog)
            return LoopbackHTTPAnswer {.status = 200, .body = *m_catalog};
        // These names are listed beside the hub's own files. Unless the test supplies them too, a
        // client that asks for one gets 404.
        nlohmann::json siblings = nlohmann::json::array({{{"rfilename", ".gitattributes"}}, {{"rfilename", "README.md"}},
            {{"rfilename", "test_wavs/0.wav"}}, {{"rfilename", "encoder.int8.onnx.backup"}}});
        for (const auto& [name, bytes] : m_files)
            siblings.push_back({{"rfilename", name}});
        return LoopbackHTTPAnswer {.status = 200, .body = nlohmann::json {{"id", repo}, {"siblings", siblings}}.dump()};
    }
    if (request.path.starts_with(repoPath + std::string(resolvePrefix))) {
        const std::string file = request.path.substr(repoPath.size() + resolvePrefix.size());
        const auto found = m_files.find(file);
        if (found == m_files.end())
            return LoopbackHTTPAnswer {.status = 404};
        std::chrono::milliseconds stall {0};
        std::string location = m_server.url(std::string(storePrefix) + file);
        {
            // The lock ends with this block, because fileAnswer() below takes the same mutex and
            // would otherwise block forever.
            const std::lock_guard lock(m_mutex);
            if (request.method == "HEAD")
                stall = m_headStall;
            if (const auto redirect = m_redirects.find(file); redirect != m_redirects.end())
                location = redirect->second;
        }
        // Small files ignore redirectTo(), since their bytes come straight from this path.
        if (!isLarge(file)) {
            LoopbackHTTPAnswer direct = fileAnswer(request, file);
            direct.headers.emplace_back("ETag", "W/\"" + gitBlob(found->second) + "\"");
            direct.delay = stall;
            return direct;
        }
        // The real file's SHA-256 and size travel in the linked headers. The plain ETag is a
        // different value, and the store sends yet another.
        return LoopbackHTTPAnswer {.status = 302,
            .headers = {{"Location", location}, {"ETag", "\"hub-" + gitBlob(found->second) + "\""},
                {"X-Linked-Etag", "\"" + sha256(found->second) + "\""}, {"X-Linked-Size", std::to_string(found->second.size())}},
            .delay = stall};
    }
    if (request.path.starts_with(storePrefix)) {
        const std::string file = request.path.substr(storePrefix.size());
        if (!m_files.contains(file))
            return LoopbackHTTPAnswer {.status = 404};
        LoopbackHTTPAnswer stored = fileAnswer(request, file);
        stored.headers.emplace_back("ETag", "\"store-" + std::to_string(m_files.at(file).size()) + "\"");
        return stored;
    }
    // Any other request falls back to the server's script, which answers 404 when nothing is
    // queued.
    return std::nullopt;
}

LoopbackHTTPAnswer LoopbackModelHub::fileAnswer(const LoopbackHTTPRequest& request, const std::string& file)
{
    const std::lock_guard lock(m_mutex);
    const std::string& bytes = m_served.contains(file) ? m_served.at(file) : m_files.at(file);
    LoopbackHTTPAnswer answer {.status = 200, .body = bytes};
    // For a 10-byte file, start 4 sends 6 bytes as "bytes 4-9/10" and start 10 gives 416. An empty
    // file always gives 416 here, so size() - 1 cannot wrap. HEAD ignores the range.
    if (const auto start = rangeStart(request); start && !m_ignoreRanges && request.method == "GET") {
        if (*start >= bytes.size())
            return LoopbackHTTPAnswer {.status = 416};
        answer.status = 206;
        answer.body = bytes.substr(*start);
        answer.headers.emplace_back("Content-Range",
            "bytes " + std::to_string(*start) + "-" + std::to_string(bytes.size() - 1) + "/" + std::to_string(bytes.size()));
    }
    // HEAD leaves a pending cut for the download that follows, and so does a 416, which has
    // already returned.
    if (request.method == "GET") {
        if (const auto cut = m_cuts.find(file); cut != m_cuts.end()) {
            answer.cutBodyAfter = cut->second;
            m_cuts.erase(cut);
        }
        if (const auto stall = m_bodyStalls.find(file); stall != m_bodyStalls.end())
            answer.stallBeforeBody = stall->second;
    }
    return answer;
}

} // namespace ostrel::testing
