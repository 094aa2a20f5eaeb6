// The studio catalog as last read or written, kept beside the bytes it stands for. A library of
// thousands of takes has a catalog of megabytes, and every edit and every load used to parse it
// again; a read whose bytes are the ones kept here takes the document instead, so the answer is
// exactly what a parse of those bytes would give. One catalog is kept: the studio has one.
// A document kept with the file's stamp is found by the stamp alone, so a look at an unchanged
// catalog reads nothing of it: the stamp of a file the studio has just written under the catalog
// lock, or of one whose times had settled when it was read (FileStamp says why).
//
// Never throws but for allocation. Any thread: one mutex guards what is kept.
#pragma once

#include "Support/FileStamp.hpp"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::CatalogMemo {

// The document kept for `url` when `bytes` are the bytes it was kept with; none otherwise.
[[nodiscard]] std::shared_ptr<const nlohmann::json> shared(const std::filesystem::path& url, std::string_view bytes);

// As shared(), but a document of the caller's own to change: handed over when no reader holds it
// (it is then no longer kept), a copy otherwise.
[[nodiscard]] std::optional<nlohmann::json> take(const std::filesystem::path& url, std::string_view bytes);

// The document kept for `url` with `stamp`; none when it was kept with another or with none.
[[nodiscard]] std::shared_ptr<const nlohmann::json> stamped(const std::filesystem::path& url, const FileStamp& stamp);

// Keeps `document` as what `bytes` at `url` parse to, in place of what was kept before, with the
// file's stamp when it is one to trust; answers it as shared() would.
std::shared_ptr<const nlohmann::json> keep(const std::filesystem::path& url, std::string bytes, nlohmann::json document,
    std::optional<FileStamp> stamp = std::nullopt);

} // namespace ostrel::CatalogMemo
