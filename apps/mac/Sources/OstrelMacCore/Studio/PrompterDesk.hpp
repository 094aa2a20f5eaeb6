// Opening and saving the prompter script, only through the library desk: the script of the
// current project with its anchor, and saves into the catalog and project of an anchor.
//
// open and load never fail; the saves throw LibraryError and leave the catalog as it was.
// Caller's thread.
#pragma once

#include "Library/PrompterAnchor.hpp"
#include "Library/PrompterOpen.hpp"
#include "Library/PrompterScript.hpp"

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace PrompterDesk {

[[nodiscard]] PrompterOpen open(const LegacyPaths& paths, const FileManager& fileManager);
[[nodiscard]] PrompterScript load(const LegacyPaths& paths, const FileManager& fileManager);
// Into the project that is current now.
PrompterScript save(const LegacyPaths& paths, const PrompterScript& script, FileManager& fileManager);
PrompterScript save(const PrompterScript& script, const PrompterAnchor& anchor, FileManager& fileManager);

} // namespace PrompterDesk
} // namespace ostrel
