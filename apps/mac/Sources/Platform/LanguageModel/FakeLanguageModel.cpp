/*
 * Plays back a script of answers and failures that tests queue through answer() and fail(). One
 * mutex guards the script, settings and recorded requests, so a test may set them up while another
 * thread calls respond().
 */
#include "Platform/LanguageModel/FakeLanguageModel.hpp"

namespace ostrel {

bool FakeLanguageModel::isAvailable() const
{
    const std::lock_guard lock(m_mutex);
    return m_available;
}

bool FakeLanguageModel::supportsLocale(std::string_view locale) const
{
    const std::lock_guard lock(m_mutex);
    return m_locales.empty() || m_locales.contains(std::string(locale));
}

std::string FakeLanguageModel::respond(const LanguageModelRequest& request)
{
    const std::lock_guard lock(m_mutex);
    // Recorded before anything can throw, so failed calls show up in requests() too.
    m_requests.push_back(request);
    if (m_script.empty())
        throw LanguageModelError("no answer scripted");
    // A copy, because the erase below would leave a reference dangling.
    const Scripted next = m_script.front();
    // The last entry stays: a script of A, B answers A, B, B. A failure in last place repeats
    // likewise.
    if (m_script.size() > 1)
        m_script.erase(m_script.begin());
    if (next.fails)
        throw LanguageModelError(next.text);
    return next.text;
}

void FakeLanguageModel::setAvailable(bool available)
{
    const std::lock_guard lock(m_mutex);
    m_available = available;
}

void FakeLanguageModel::setLocales(std::set<std::string> locales)
{
    const std::lock_guard lock(m_mutex);
    m_locales = std::move(locales);
}

void FakeLanguageModel::answer(std::string json)
{
    const std::lock_guard lock(m_mutex);
    m_script.push_back({std::move(json), false});
}

void FakeLanguageModel::fail(std::string message)
{
    const std::lock_guard lock(m_mutex);
    m_script.push_back({std::move(message), true});
}

std::vector<LanguageModelRequest> FakeLanguageModel::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

} // namespace ostrel
