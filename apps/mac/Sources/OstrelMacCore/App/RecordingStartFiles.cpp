#include "App/RecordingStartFiles.hpp"

#include "Capture/CaptureDesk.hpp"
#include "Capture/RecordingFolder.hpp"
#include "Library/LibraryProjects.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Studio/RecordDeck.hpp"
#include "Support/FileManager.hpp"
#include "Support/TimeZone.hpp"
#include "Takes/TakeLayout.hpp"

#include <exception>
#include <string>
#include <utility>
#include <system_error>
#include <vector>

namespace ostrel {

// A take needs room for its first bytes: on a full disk the recorder would leave an empty ".part"
// and an open recovery entry behind a take that never recorded. One block is tried in the take's
// folder and removed again; where it does not fit, the take's folder (still empty) goes too and
// the write's error ends the start.
static void tryRoomFor(const std::filesystem::path& movie, FileManager& files)
{
    const std::filesystem::path folder = movie.parent_path();
    const std::filesystem::path trial = folder / ".room-for-a-take";
    constexpr std::size_t block = 4096;
    try {
        files.writeFile(trial, std::string(block, '\0'));
    } catch (const std::exception&) {
        try {
            files.removeItem(trial);
            if (files.contentsOfDirectory(folder).empty())
                files.removeItem(folder);
        } catch (const std::exception&) {
            // The start is refused all the same; an empty folder is no take.
        }
        throw;
    }
    files.removeItem(trial);
}

RecordingStartFiles::RecordingStartFiles(Request request, FileManager& fileManager)
    : m_request(std::move(request))
    , m_files(fileManager)
{
}

RecordingStartFiles::Place RecordingStartFiles::place() const
{
    const TimeZone zone = TimeZone::current();
    const std::filesystem::path folder = RecordingFolder::of(m_request.paths.home, m_files);
    try {
        if (m_request.kind == CaptureKind::quick) {
            Place place {TakeLayout::quickMovie(folder, m_request.now, zone, m_files), {}};
            // quickMovie makes the take's folder quietly; one that is still not there (a
            // read-only or full disk) ends the start here, with the reason, before any clock runs.
            m_files.createDirectories(place.movie.parent_path());
            tryRoomFor(place.movie, m_files);
            return place;
        }
        Place place {CaptureDesk::prepareProject(folder, m_request.now, "Session", zone, m_files), {}};
        const auto id = CaptureDesk::projectID(place.movie, m_files);
        if (!id)
            return {{}, "could not start the project"};
        (void)LibraryDesk::noteProject(m_request.paths, *id, "Session", m_files);
        return place;
    } catch (const std::system_error& error) {
        // A folder or file the system refused, in its words, for either kind of take.
        return {{}, RecordDeck::startFailureNote(error.code().message())};
    } catch (const std::exception& error) {
        return {{}, error.what()};
    }
}

bool RecordingStartFiles::settle(const std::filesystem::path& movie) const
{
    std::vector<std::string> open {movie.string()};
    if (m_request.openTake)
        open.push_back(m_request.openTake->string());
    const TakeLayout::Report report = TakeLayout::migrate(m_request.paths, open, TimeZone::current(), m_files);
    const std::vector<TakeLayout::Move> followed = report.followed();
    LibraryDesk::followRecovery(m_request.paths, followed, m_files);
    return UploadDesk::followMoves(followed, m_request.paths, m_files);
}

} // namespace ostrel
