// The process-wide cache of take thumbnails, lengths and dates that take lists draw from without
// waiting: the add-take sheet, the editor's take picker and the library's cards ask by file path,
// get what is known at once, and hear `changed` when a background read has filled the cache. It
// also owns the short texts lengths and dates are shown in.
//
// Entries are keyed by the path as given together with the file's size and modification time, so
// a take that was replaced on disk is read again, and a read that found no file (or no length) is
// not kept, so the next ask tries again. The pictures held are bounded in bytes, the oldest stored
// dropped first; lengths and dates stay. A dropped picture is read again only when asked again:
// `changed` never asks, so a list that answers it by showing what is stored cannot start a read,
// however many takes it holds. At most one read per path runs at a time, and picture reads go
// before length reads, and the newest asked first, so the cards in view get their pictures while a
// long list's lengths are read and after a fast scroll past hundreds of cards. A long list's
// lengths are one pass (`readLengths`), read in short pieces that each land as one run and one
// `lengthsRead`: ten thousand takes cost the main thread a few hundred small events, not ten
// thousand, and a newer pass replaces the one under way.
//
// Main thread, but for the reads, which run on the cache's own pool. The destructor drops the
// reads not yet begun and waits for the running ones only.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

class TakeThumbs final : public QObject {
    Q_OBJECT
public:
    using Date = std::chrono::system_clock::time_point;

    struct Info {
        QImage image;                // none when no picture was made
        std::uint64_t durationMs = 0; // 0 when the length could not be read
        std::optional<Date> date;    // creation date, else modification date
    };

    // What a file is now: its size and modification time.
    struct Stamp {
        std::uintmax_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    // A file's date as the cache holds it, with what the file was when it was read.
    struct HeldDate {
        Stamp stamp;
        Date date;
        bool operator==(const HeldDate&) const = default;
    };
    // Dates by file path, as `readDates` reads them on another thread for `keepDates`.
    using Dates = std::unordered_map<std::string, HeldDate>;

    // Room for about 130 pictures of the full thumbnail size.
    static constexpr std::size_t defaultBytes = std::size_t {64} << 20;
    static constexpr int thumbWidth = 480;
    static constexpr int thumbHeight = 270;

    explicit TakeThumbs(QObject* parent = nullptr, std::size_t bytes = defaultBytes);
    ~TakeThumbs() override;

    // The instance of the running application (made on first use, parented to it).
    static TakeThumbs& shared();

    // The cached length, or none while it is being read (a read is started).
    [[nodiscard]] std::optional<std::uint64_t> lengthMs(const std::string& path);
    // The length held, without a look at the file and without starting a read, for a total over
    // thousands of takes (`readLengths` reads those not held). A take replaced on disk keeps the
    // length held until a read of it (`lengthMs`, or its picture's) brings the new one.
    [[nodiscard]] std::optional<std::uint64_t> heldLengthMs(const std::string& path) const;
    // Reads on the pool, in one pass, the lengths of those of `paths` that no length is held for
    // and no read is under way for; the pass under way, if any, stops at its next piece (what it
    // read still lands). The pass reads in pieces of a few dozen takes, one on each of the pool's
    // threads, and only while no picture is asked for: the cards in view get both threads, and a
    // picture asked meanwhile waits for no more than the pieces running. Each piece lands as one
    // `lengthsRead`. An empty list only stops the pass under way.
    void readLengths(const std::vector<std::string>& paths);
    // The file's date, read on this thread the first time and then served from the cache until a
    // picture read of the file brings it anew; none when the file gives none.
    [[nodiscard]] std::optional<Date> date(const std::string& path);
    // Moves whenever `date` may answer some path otherwise than it did: a date first kept, or a
    // kept one that a picture read changed. An order of takes by date holds while it stays.
    [[nodiscard]] std::uint64_t datesVersion() const { return m_datesVersion; }
    // The dates of the files as `date` reads them, for a list of thousands read off the main
    // thread; any thread. A file that gives none is left out, and so is every file after `stop` is
    // asked.
    [[nodiscard]] static Dates readDates(const std::vector<std::string>& paths, const std::stop_token& stop = {});
    // Keeps the dates read elsewhere of the paths whose date is not held yet; a held one stays.
    // Into a cache that holds fewer, the read ones are taken whole, not copied one by one: the
    // first read of a library of 100,000 takes lands without a pass over them on the main thread.
    void keepDates(Dates dates);
    // Makes sure the thumbnail is stored or being read; `info` then answers it.
    void load(const std::string& path);
    // The stored thumbnail of the file as it is now; none before it is read or after eviction.
    [[nodiscard]] const Info* info(const std::string& path) const;
    [[nodiscard]] std::size_t storedCount() const { return m_infos.size(); }
    // The bytes of the pictures held, never above the bound but while one picture alone exceeds it.
    [[nodiscard]] std::size_t storedBytes() const { return m_bytes; }
    // Picture reads started since the cache was made, and those not yet answered.
    [[nodiscard]] std::uint64_t pictureReads() const { return m_pictureReads; }
    [[nodiscard]] std::size_t pendingReads() const { return m_pending.size() + m_pendingLengths.size(); }

    // "0:07", from an hour "1:00:00" (truncated to whole seconds).
    [[nodiscard]] static std::string length(std::uint64_t ms);
    // "59 s", "1 min", "1 h 01 min".
    [[nodiscard]] static std::string total(std::uint64_t ms);
    // "" for none; "Today, " and the short time; "Yesterday"; else the short month and day ("Mar 4").
    [[nodiscard]] static QString when(std::optional<Date> date, Date now = std::chrono::system_clock::now());

    // The read a worker makes: date, length, and the picture at half the length but at most 1 s in,
    // fitted into 480 × 270 upright. None when there is no file.
    [[nodiscard]] static std::optional<Info> read(const std::filesystem::path& path);

signals:
    void changed(const QString& path);
    // The lengths of `paths` were read and are held now (a missing file's is not held).
    void lengthsRead(const std::vector<std::string>& paths);

private:
    // None when the path is not a file.
    [[nodiscard]] static std::optional<Stamp> stampOf(const std::string& path);
    [[nodiscard]] static std::optional<Date> fileDate(const std::filesystem::path& path);

    void store(const std::string& path, std::optional<Stamp> stamp, std::optional<Info> info);
    // Reads the length on the pool unless a read of the path runs; the file is looked at there.
    void readLength(const std::string& path);
    void storeLength(const std::string& path, std::optional<Stamp> stamp, std::uint64_t ms);
    struct ReadLength {
        std::string path;
        std::optional<Stamp> stamp;
        std::uint64_t ms = 0;
    };
    struct LengthPass;
    // Starts the pass's next piece on the pool.
    void readPiece(const std::shared_ptr<LengthPass>& pass);
    void storePiece(const std::shared_ptr<LengthPass>& pass, std::vector<ReadLength> read);
    // Starts pieces of the pass under way while no picture is asked for, up to one per thread.
    void resumeLengths();

    template <typename Entry>
    struct Stamped {
        Stamp stamp;
        Entry value;
    };

    std::map<std::string, Stamped<Info>> m_infos;
    std::map<std::string, Stamped<std::uint64_t>> m_lengths;
    Dates m_dates;
    std::uint64_t m_datesVersion = 0;
    std::set<std::string> m_pending;
    std::set<std::string> m_pendingLengths;
    std::shared_ptr<LengthPass> m_lengthPass; // the pass under way, if any
    std::deque<std::string> m_order;
    // Pictures asked for and not yet begun, the newest last; the pool's reads take the newest.
    struct Ask {
        std::string path;
        Stamp stamp;
    };
    std::mutex m_asksMutex;
    std::vector<Ask> m_asks;
    std::size_t m_bound;
    std::size_t m_bytes = 0;
    std::uint64_t m_pictureReads = 0;
    QThreadPool m_reads;
};

} // namespace ostrel
