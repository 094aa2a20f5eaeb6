/*
 * Stands in for a media player by keeping plain state instead of playing. Each new item goes
 * through removeItem() first and gets a rising id, with 0 meaning no item; position and length
 * read as NaN while there is none. A seek waits in m_open until completeSeek() closes it, and
 * status() reads waiting for that long.
 */
#include "Platform/Media/FakePlayer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {

FakePlayer::ItemId FakePlayer::replace(const std::filesystem::path& movie)
{
    removeItem();
    m_replaced.push_back(movie);
    m_movie = movie;
    return m_item = ++m_nextItem;
}

FakePlayer::ItemId FakePlayer::replace(const MediaComposition& composition)
{
    removeItem();
    m_size = composition.renderSize;
    m_duration = composition.duration().seconds();
    return m_item = ++m_nextItem;
}

void FakePlayer::removeItem()
{
    // Open seeks are dropped here without calling their completions, unlike in seek().
    m_open.clear();
    m_item = 0;
    m_movie.reset();
    m_time = 0;
    m_rate = 0;
}

void FakePlayer::play()
{
    if (m_item)
        setRate(m_chosenRate);
}

void FakePlayer::pause()
{
    setRate(0);
}

void FakePlayer::setRate(float rate)
{
    // Zero leaves the chosen rate alone, so play() after pause() returns to it. A rate of 8 is
    // stored as 4.
    if (rate != 0)
        m_chosenRate = std::clamp(rate, 0.25f, 4.0f);
    m_rate = rate == 0 ? 0 : m_chosenRate;
    m_rates.push_back(m_rate);
}

void FakePlayer::seek(double seconds, SeekCompletion completion)
{
    if (!m_item)
        return;
    m_seeks.push_back(seconds);
    // A new seek ends the one still open with finished false.
    for (auto& [target, open] : m_open) {
        if (open)
            open(m_item, false);
    }
    m_open.clear();
    m_open.emplace_back(seconds, std::move(completion));
}

bool FakePlayer::completeSeek()
{
    if (m_open.empty())
        return false;
    // Taken out of the list before its completion runs, so the completion may start another seek.
    auto [target, completion] = std::move(m_open.front());
    m_open.erase(m_open.begin());
    m_time = target;
    if (completion)
        completion(m_item, true);
    return true;
}

double FakePlayer::currentTime() const
{
    return m_item ? m_time : std::numeric_limits<double>::quiet_NaN();
}

double FakePlayer::duration() const
{
    return m_item ? m_duration : std::numeric_limits<double>::quiet_NaN();
}

FakePlayer::Status FakePlayer::status() const
{
    if (!m_open.empty())
        return Status::waiting;
    return m_rate != 0 ? Status::playing : Status::paused;
}

FakePlayer::ObserverId FakePlayer::addPeriodicObserver(std::function<void(ItemId, double)> observer)
{
    m_observers.emplace(++m_nextObserver, std::move(observer));
    return m_nextObserver;
}

void FakePlayer::tickObservers()
{
    if (!m_item)
        return;
    // Iterating a copy lets an observer add or remove observers during the tick.
    const auto observers = m_observers;
    for (const auto& [id, observer] : observers)
        observer(m_item, m_time);
}

} // namespace ostrel
