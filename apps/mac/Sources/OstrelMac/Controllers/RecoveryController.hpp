// The crash-recovery offers of the studio: the list the catalog holds, the banner's open and
// dismiss answers with their message, the take an accepted offer opens in a window's library, the
// salvage of the ".part" files a crash left at start, the recovery notes of the recording flow,
// and the takes kept as a whole ".part" because their folder could not be written, finished once
// it can.
// StudioMenu owns it, hands it the catalog's offers and the take under review, and reaches it for
// the notes of a take.
//
// Main thread only. No failure leaves an operation: every one ends in `message`.
#pragma once

#include "Controllers/StudioConcern.hpp"
#include "Library/LibraryRecovery.hpp"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class BackgroundTasks;
class MainExecutor;
class MainTimer;
struct LibraryView;

class RecoveryController final : public StudioConcern {
    Q_OBJECT
public:
    // What it reaches of the studio.
    struct Studio {
        MainExecutor& main;
        MainTimer& timer;
        BackgroundTasks& background;
        // Why the window cannot leave its page for the library now; none when it can.
        std::function<std::optional<std::string>(const std::string& window)> leaving;
        // Opens the library page in the window.
        std::function<void(const std::string& window)> openLibrary;
        // Reloads the catalog, whose offers come back through setOffers.
        std::function<void()> reloadCatalog;
        // Shows what an edit of the catalog answered, as a reload would, without reading it again.
        std::function<void(const LibraryView& view)> showCatalog;
    };

    explicit RecoveryController(Studio studio, QObject* parent = nullptr);

    [[nodiscard]] const std::vector<LibraryRecovery>& offers() const { return m_offers; }
    void setOffers(std::vector<LibraryRecovery> offers);
    [[nodiscard]] const std::string& openPath() const { return m_openPath; }
    [[nodiscard]] const std::optional<std::string>& openWindow() const { return m_openWindow; }
    void setOpen(std::string path, std::optional<std::string> window);
    [[nodiscard]] const std::string& message() const { return m_message; }
    void setMessage(std::string message);
    // The movie of the take under review, whose offer the banner leaves out; none when no take is
    // reviewed. The capture flow sets it with every phase.
    [[nodiscard]] const std::optional<std::string>& reviewing() const { return m_reviewing; }
    void setReviewing(std::optional<std::string> movie);
    // The movie of the take being recorded; none when no take records. The capture flow sets it
    // with every phase. While a take records its entry is the one a crash now would leave, not a
    // take that did not finish: the banner offers nothing, and open and dismiss change nothing.
    void setRecording(std::optional<std::string> movie);

    // The offers the banner shows: all but the one of the take under review and those of takes
    // the writer finished whose entry the catalog could not close yet; none while the start's
    // salvage runs, since an offer must open a finished movie, and none while a take records. A take kept as its ".part" is
    // offered by that name, the file that is there.
    [[nodiscard]] std::vector<LibraryRecovery> bannerOffers() const;
    // Finishes on a background thread every ".part" a crash left among the takes, then shows the
    // offers, with a note on any ".part" that was kept. One kept because its folder cannot be
    // written is offered by its name and finished once it can, as keepPart() does, but its entry
    // stays: like any take a crash cut off, it is offered to be opened. Called once at start,
    // before any recording.
    void salvageLeftTakes();
    // Keeps the take of `movie` whose ".part" could not be finished into its movie because its
    // folder cannot be written (it turned read-only): true when the ".part" is there, the movie is
    // not and the folder cannot be written; false, keeping nothing, otherwise. A kept take's entry
    // stays open and its offer names the ".part"; every 2 s, once the folder can be written again,
    // the ".part" is finished off the main thread, the entry closed and `finished` told the
    // movie. Open on its offer tries the same at once, and opens the movie or says why it cannot
    // yet.
    [[nodiscard]] bool keepPart(const std::string& movie, std::function<void(const std::string& movie)> finished = {});
    void open(const std::string& id, const std::string& window);
    void dismiss(const std::string& id);
    void clearStale(const std::string& id, const std::string& path);
    // An accept or dismiss the desk refused: a stale offer leaves, any other keeps its refusal.
    void showRefusal(const std::string& id, const std::string& path, const std::exception& error);
    // The library changed under a page (an edit, a share, an export): a "nothing to recover" note
    // gives way, and the catalog is read again for the offers it now holds.
    void reloadOffers();
    void note(const std::string& kind, const std::string& path);
    // Closes the entry of a movie that is whole. Whether it was closed; when the catalog could
    // not be written (a full disk), the message says why, the offer leaves the banner all the
    // same, and the entry is closed once the volume has room for the catalog again. Such an entry
    // is tried again every 2 s until it closes, whatever a later try fails on (a lock, a damaged
    // catalog): the message says the latest reason.
    bool finish(const std::string& path);

private:
    // The path of the listed offer with that id, else empty.
    [[nodiscard]] std::string offerPath(const std::string& id) const;
    // Takes out every offer with the id, and with the path when it is not empty.
    void removeOffers(const std::string& id, const std::string& path);
    // Tries the finishes the catalog could not take again, once there is room for it.
    void retryUnsettled();
    void watchUnsettled();
    [[nodiscard]] bool isUnsettled(const std::string& movie) const;
    // Keeps the entry of the whole `movie` open for a later try, logging each new reason.
    void settleLater(const std::string& movie, const std::string& reason);
    // Finishes the kept parts whose folders can be written, off the main thread; the one an Open
    // asked for then opens in its window, or the message says why it waits.
    void finishKeptParts();
    void watchKeptParts();
    [[nodiscard]] bool isKeptPart(const std::string& movie) const;

    struct KeptPart {
        std::string movie;
        std::function<void(const std::string& movie)> finished;
        // A take stopped whole closes its entry once finished; one a crash cut off keeps its offer.
        bool closesEntry = true;
    };

    Studio m_studio;
    std::vector<LibraryRecovery> m_offers;
    std::string m_openPath;
    std::optional<std::string> m_openWindow;
    std::string m_message;
    std::optional<std::string> m_reviewing;
    std::optional<std::string> m_recording;
    // Whole takes whose entry a failure of the catalog kept open, with the latest reason.
    struct Unsettled {
        std::string movie;
        std::string reason;
    };
    std::vector<Unsettled> m_unsettled;
    bool m_watchingUnsettled = false;
    bool m_salvaging = false;
    std::vector<KeptPart> m_keptParts;
    // The offer of a kept part an Open asked for, and its window.
    struct Opening {
        std::string id;
        std::string movie;
        std::string window;
    };
    std::optional<Opening> m_openingPart;
    bool m_watchingParts = false;
    bool m_finishingParts = false;
};

} // namespace ostrel
