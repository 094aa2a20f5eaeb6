/*
 * Passes each call on to LibraryDesk; its own part is choosing the anchor for a save.
 */
#include "Studio/PrompterDesk.hpp"

#include "Library/PrompterStore.hpp"

namespace ostrel {

PrompterOpen PrompterDesk::open(const LegacyPaths& paths, const FileManager& fileManager)
{
    return LibraryDesk::openPrompter(paths, fileManager);
}

PrompterScript PrompterDesk::load(const LegacyPaths& paths, const FileManager& fileManager)
{
    return open(paths, fileManager).script;
}

PrompterScript PrompterDesk::save(const LegacyPaths& paths, const PrompterScript& script, FileManager& fileManager)
{
    // The anchor is looked up at the moment of saving. To stay with the project a script was
    // opened from, keep the anchor that open returned and use the other overload.
    return save(script, open(paths, fileManager).anchor, fileManager);
}

PrompterScript PrompterDesk::save(const PrompterScript& script, const PrompterAnchor& anchor, FileManager& fileManager)
{
    return LibraryDesk::savePrompter(script, anchor, fileManager);
}

} // namespace ostrel
