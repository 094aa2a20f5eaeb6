#include "Kit/TakeThumbs.hpp"

#include "Platform/Media/VideoFrameReader.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Takes/MovieDuration.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>

namespace ostrel {

namespace {

QString qPath(const std::string& path)
{
    return QString::fromStdString(path);
}

QDateTime localTime(TakeThumbs::Date date)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

} // namespace

namespace {

// Pictures are for the cards in view; lengths are read for a whole list's total.
constexpr int pictureReadPriority = 1;
constexpr int lengthReadPriority = 0;
// The takes of one piece of a pass of lengths: short enough that a picture asked meanwhile waits
// little for a thread, long enough that a list of ten thousand lands in a few hundred runs.
constexpr std::size_t lengthPieceTakes = 48;
// Pieces of one pass read at once: one per thread of the pool, which a picture asked meanwhile
// takes before the next piece; on a machine of two processors one, so that a pass over a big
// library's lengths leaves the window a processor.
int lengthPiecesAtOnce()
{
    return std::clamp(QThread::idealThreadCount() - 1, 1, 2);
}

std::size_t bytesOf(const TakeThumbs::Info& info)
{
    return static_cast<std::size_t>(info.image.sizeInBytes());
}

} // namespace

TakeThumbs::TakeThumbs(QObject* parent, std::size_t bytes)
    : QObject(parent)
    , m_bound(bytes)
{
    m_reads.setMaxThreadCount(2);
}

// A pass of readLengths(): its paths, of which those before `next` were given to a piece, and the
// pieces not landed yet (main thread), and whether the cache is going, which ends the pieces
// running at their next take.
struct TakeThumbs::LengthPass {
    std::vector<std::string> paths;
    std::size_t next = 0;
    int running = 0;
    std::atomic<bool> abandoned = false;
};

TakeThumbs::~TakeThumbs()
{
    // Quitting waits only for the two reads running, a piece of lengths no further than its take.
    if (m_lengthPass)
        m_lengthPass->abandoned = true;
    m_reads.clear();
    m_reads.waitForDone();
    // What is known of a big library's files goes beside the caller, as the library's takes do.
    BackgroundTasks::release(std::tuple(std::move(m_infos), std::move(m_lengths), std::move(m_dates)));
}

TakeThumbs& TakeThumbs::shared()
{
    static QPointer<TakeThumbs> instance;
    if (!instance)
        instance = new TakeThumbs(QCoreApplication::instance());
    return *instance;
}

// One look at the file, not three: a list of ten thousand takes asks for every take's stamp at each
// refresh.
std::optional<TakeThumbs::Stamp> TakeThumbs::stampOf(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return Stamp {static_cast<std::uintmax_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::optional<TakeThumbs::Date> TakeThumbs::fileDate(const std::filesystem::path& path)
{
    const QFileInfo file(QString::fromStdString(path.string()));
    if (!file.exists())
        return std::nullopt;
    QDateTime stamp = file.birthTime();
    if (!stamp.isValid())
        stamp = file.lastModified();
    if (!stamp.isValid())
        return std::nullopt;
    return Date(std::chrono::milliseconds(stamp.toMSecsSinceEpoch()));
}

std::optional<TakeThumbs::Info> TakeThumbs::read(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    Info info;
    info.date = fileDate(path);
    info.durationMs = MovieDuration::milliseconds(path);
    const double at = std::min(static_cast<double>(info.durationMs) / 2000.0, 1.0);
    if (auto frame = VideoFrameReader::frame(path, at, VideoFrameReader::Size{thumbWidth, thumbHeight})) {
        const QImage shared(frame->bgra.data(), frame->width, frame->height, static_cast<qsizetype>(frame->bytesPerRow),
            QImage::Format_ARGB32);
        info.image = shared.copy();
    }
    return info;
}

std::optional<std::uint64_t> TakeThumbs::lengthMs(const std::string& path)
{
    const auto stamp = stampOf(path);
    if (!stamp)
        return 0; // no file: no length, and nothing to read
    if (const auto found = m_lengths.find(path); found != m_lengths.end() && found->second.stamp == *stamp)
        return found->second.value;
    readLength(path);
    return std::nullopt;
}

std::optional<std::uint64_t> TakeThumbs::heldLengthMs(const std::string& path) const
{
    if (const auto found = m_lengths.find(path); found != m_lengths.end())
        return found->second.value;
    return std::nullopt;
}

void TakeThumbs::readLengths(const std::vector<std::string>& paths)
{
    if (m_lengthPass) {
        // Its piece running lands as it would; the paths no piece was given are free again.
        for (std::size_t index = m_lengthPass->next; index < m_lengthPass->paths.size(); ++index)
            m_pendingLengths.erase(m_lengthPass->paths[index]);
        m_lengthPass.reset();
    }
    auto pass = std::make_shared<LengthPass>();
    for (const std::string& path : paths) {
        if (!m_lengths.contains(path) && m_pendingLengths.insert(path).second)
            pass->paths.push_back(path);
    }
    if (pass->paths.empty())
        return;
    m_lengthPass = pass;
    // From the event loop: the cards a list makes after asking for its total ask for their
    // pictures first, which go before any piece.
    QTimer::singleShot(0, this, [this] { resumeLengths(); });
}

void TakeThumbs::resumeLengths()
{
    const std::shared_ptr<LengthPass> pass = m_lengthPass;
    while (pass && m_pending.empty() && pass->running < lengthPiecesAtOnce() && pass->next < pass->paths.size())
        readPiece(pass);
}

void TakeThumbs::readPiece(const std::shared_ptr<LengthPass>& pass)
{
    const std::size_t end = std::min(pass->next + lengthPieceTakes, pass->paths.size());
    std::vector<std::string> piece(pass->paths.begin() + static_cast<std::ptrdiff_t>(pass->next),
        pass->paths.begin() + static_cast<std::ptrdiff_t>(end));
    pass->next = end;
    ++pass->running;
    const QPointer<TakeThumbs> self(this);
    m_reads.start([self, pass, piece = std::move(piece)] {
        std::vector<ReadLength> read;
        read.reserve(piece.size());
        for (const std::string& path : piece) {
            if (pass->abandoned)
                return;
            const auto stamp = stampOf(path);
            read.push_back({path, stamp, stamp ? MovieDuration::milliseconds(path) : 0});
        }
        QMetaObject::invokeMethod(self, [self, pass, read = std::move(read)]() mutable {
            if (self)
                self->storePiece(pass, std::move(read));
        }, Qt::QueuedConnection);
    }, lengthReadPriority);
}

void TakeThumbs::storePiece(const std::shared_ptr<LengthPass>& pass, std::vector<ReadLength> read)
{
    --pass->running;
    std::vector<std::string> landed;
    landed.reserve(read.size());
    for (ReadLength& each : read) {
        m_pendingLengths.erase(each.path);
        if (!each.stamp)
            continue;
        m_lengths[each.path] = {*each.stamp, each.ms};
        landed.push_back(std::move(each.path));
    }
    if (!landed.empty())
        emit lengthsRead(landed);
    // A pass started meanwhile (by a listener too) has replaced this one.
    if (pass != m_lengthPass)
        return;
    if (pass->next < pass->paths.size())
        resumeLengths();
    else if (pass->running == 0)
        m_lengthPass.reset();
}

void TakeThumbs::readLength(const std::string& path)
{
    if (!m_pendingLengths.insert(path).second)
        return;
    const QPointer<TakeThumbs> self(this);
    m_reads.start([self, path] {
        // The stamp before the read: a file replaced while it is read is read again when asked.
        const auto stamp = stampOf(path);
        const std::uint64_t ms = stamp ? MovieDuration::milliseconds(path) : 0;
        QMetaObject::invokeMethod(self, [self, path, stamp, ms] {
            if (self)
                self->storeLength(path, stamp, ms);
        }, Qt::QueuedConnection);
    }, lengthReadPriority);
}

void TakeThumbs::storeLength(const std::string& path, std::optional<Stamp> stamp, std::uint64_t ms)
{
    m_pendingLengths.erase(path);
    if (!stamp)
        return;
    m_lengths[path] = {*stamp, ms};
    emit changed(qPath(path));
}

std::optional<TakeThumbs::Date> TakeThumbs::date(const std::string& path)
{
    // The page's order and counts ask for every take's date at each draw: a known date is served
    // without a look at the file (a new picture read of the take brings its new date).
    if (const auto found = m_dates.find(path); found != m_dates.end())
        return found->second.date;
    const auto stamp = stampOf(path);
    const auto read = fileDate(path);
    if (stamp && read) {
        m_dates[path] = {*stamp, *read};
        ++m_datesVersion;
    }
    return read;
}

TakeThumbs::Dates TakeThumbs::readDates(const std::vector<std::string>& paths, const std::stop_token& stop)
{
    Dates dates;
    dates.reserve(paths.size());
    for (const std::string& path : paths) {
        if (stop.stop_requested())
            break;
        // One look at each file for its stamp and its date, which `date` takes in two.
        struct statx status {};
        if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0 || !S_ISREG(status.stx_mode))
            continue;
        const auto nanoseconds = [](const struct statx_timestamp& time) {
            return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
        };
        const Stamp stamp {static_cast<std::uintmax_t>(status.stx_size), nanoseconds(status.stx_mtime)};
        // As QFileInfo gives them: the birth time where the file system keeps one, else the
        // modification time, to the millisecond.
        const bool born = (status.stx_mask & STATX_BTIME) != 0 && (status.stx_btime.tv_sec != 0 || status.stx_btime.tv_nsec != 0);
        const std::int64_t ms = (born ? nanoseconds(status.stx_btime) : stamp.modifiedNs) / 1'000'000;
        dates.insert_or_assign(path, HeldDate {stamp, Date(std::chrono::milliseconds(ms))});
    }
    return dates;
}

void TakeThumbs::keepDates(Dates dates)
{
    if (dates.empty())
        return;
    // The held dates stay: whichever side is smaller is carried into the other.
    if (dates.size() > m_dates.size()) {
        for (auto& held : m_dates)
            dates.insert_or_assign(held.first, held.second);
        std::swap(m_dates, dates);
        ++m_datesVersion;
    } else {
        bool kept = false;
        for (auto& each : dates)
            kept = m_dates.emplace(each.first, each.second).second || kept;
        if (kept)
            ++m_datesVersion;
    }
    // What is left is either what was already held or copies: it goes beside the main thread.
    BackgroundTasks::release(std::move(dates));
}

const TakeThumbs::Info* TakeThumbs::info(const std::string& path) const
{
    const auto found = m_infos.find(path);
    if (found == m_infos.end() || stampOf(path) != found->second.stamp)
        return nullptr;
    return &found->second.value;
}

void TakeThumbs::load(const std::string& path)
{
    if (info(path) || m_pending.count(path))
        return;
    const auto stamp = stampOf(path);
    if (!stamp)
        return;
    m_pending.insert(path);
    ++m_pictureReads;
    {
        const std::lock_guard lock(m_asksMutex);
        m_asks.push_back({path, *stamp});
    }
    const QPointer<TakeThumbs> self(this);
    // One read per ask, each taking the newest ask left: the destructor drops the reads not begun
    // and waits for the others, so `this` outlives every read that runs.
    m_reads.start([this, self] {
        Ask ask;
        {
            const std::lock_guard lock(m_asksMutex);
            ask = std::move(m_asks.back());
            m_asks.pop_back();
        }
        auto read = TakeThumbs::read(ask.path);
        QMetaObject::invokeMethod(self, [self, ask = std::move(ask), read = std::move(read)] {
            if (self)
                self->store(ask.path, ask.stamp, read);
        }, Qt::QueuedConnection);
    }, pictureReadPriority);
}

void TakeThumbs::store(const std::string& path, std::optional<Stamp> stamp, std::optional<Info> info)
{
    m_pending.erase(path);
    // The pass of lengths waits while pictures are asked for.
    if (m_pending.empty())
        resumeLengths();
    if (!stamp || !info)
        return;
    if (info->date) {
        const auto held = m_dates.find(path);
        if (held == m_dates.end() || held->second.date != *info->date)
            ++m_datesVersion;
        m_dates[path] = {*stamp, *info->date};
    }
    m_lengths[path] = {*stamp, info->durationMs};
    if (const auto old = m_infos.find(path); old != m_infos.end()) {
        m_bytes -= bytesOf(old->second.value);
        m_order.erase(std::find(m_order.begin(), m_order.end(), path));
    }
    m_bytes += bytesOf(*info);
    m_infos[path] = {*stamp, std::move(*info)};
    m_order.push_back(path);
    // The newest stays even when it alone is over the bound: it is the one just asked for.
    while (m_bytes > m_bound && m_order.size() > 1) {
        const auto oldest = m_infos.find(m_order.front());
        m_bytes -= bytesOf(oldest->second.value);
        m_infos.erase(oldest);
        m_order.pop_front();
    }
    emit changed(qPath(path));
}

std::string TakeThumbs::length(std::uint64_t ms)
{
    const std::uint64_t seconds = ms / 1000;
    if (ms < 3'600'000)
        return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
    return fmt::format("{}:{:02}:{:02}", ms / 3'600'000, (seconds % 3600) / 60, seconds % 60);
}

std::string TakeThumbs::total(std::uint64_t ms)
{
    if (ms < 60'000)
        return fmt::format("{} s", ms / 1000);
    if (ms < 3'600'000)
        return fmt::format("{} min", ms / 60'000);
    return fmt::format("{} h {:02} min", ms / 3'600'000, (ms / 1000 % 3600) / 60);
}

QString TakeThumbs::when(std::optional<Date> date, Date now)
{
    if (!date)
        return {};
    const QDateTime shown = localTime(*date);
    const QDate today = localTime(now).date();
    const QLocale locale;
    if (shown.date() == today)
        return QStringLiteral("Today, ") + locale.toString(shown.time(), QLocale::ShortFormat);
    if (shown.date() == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return locale.toString(shown.date(), QStringLiteral("MMM d"));
}

} // namespace ostrel
