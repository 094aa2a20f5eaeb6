#include "Library/CatalogMemo.hpp"

#include <nlohmann/json.hpp>

#include <mutex>

namespace ostrel {

namespace {

struct Kept {
    std::mutex mutex;
    std::filesystem::path url;
    std::string bytes;
    std::optional<FileStamp> stamp;
    std::shared_ptr<nlohmann::json> document;

    [[nodiscard]] bool holds(const std::filesystem::path& wanted, std::string_view read) const
    {
        return document && url == wanted && bytes == read;
    }
};

Kept& kept()
{
    // Never destroyed: a pass still ending on another thread may look at it while the process
    // exits, and a big catalog's document costs a quit time to free.
    static auto* memo = new Kept;
    return *memo;
}

} // namespace

std::shared_ptr<const nlohmann::json> CatalogMemo::shared(const std::filesystem::path& url, std::string_view bytes)
{
    Kept& memo = kept();
    const std::lock_guard lock(memo.mutex);
    if (!memo.holds(url, bytes))
        return nullptr;
    return memo.document;
}

std::shared_ptr<const nlohmann::json> CatalogMemo::stamped(const std::filesystem::path& url, const FileStamp& stamp)
{
    Kept& memo = kept();
    const std::lock_guard lock(memo.mutex);
    if (!memo.document || memo.url != url || memo.stamp != stamp)
        return nullptr;
    return memo.document;
}

std::optional<nlohmann::json> CatalogMemo::take(const std::filesystem::path& url, std::string_view bytes)
{
    Kept& memo = kept();
    std::shared_ptr<nlohmann::json> document;
    {
        const std::lock_guard lock(memo.mutex);
        if (!memo.holds(url, bytes))
            return std::nullopt;
        if (memo.document.use_count() > 1)
            return nlohmann::json(*memo.document);
        document = std::move(memo.document);
        memo.bytes.clear();
        memo.stamp.reset();
    }
    return std::move(*document);
}

std::shared_ptr<const nlohmann::json> CatalogMemo::keep(const std::filesystem::path& url, std::string bytes,
    nlohmann::json document, std::optional<FileStamp> stamp)
{
    auto made = std::make_shared<nlohmann::json>(std::move(document));
    std::shared_ptr<nlohmann::json> replaced;
    Kept& memo = kept();
    {
        const std::lock_guard lock(memo.mutex);
        replaced = std::exchange(memo.document, made);
        memo.url = url;
        memo.bytes = std::move(bytes);
        memo.stamp = stamp;
    }
    // What was kept before is let go outside the lock: a large document takes a while to free.
    replaced.reset();
    return made;
}

} // namespace ostrel
