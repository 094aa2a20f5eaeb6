// What the go-live page does when the presenter changes a destination: the editor's drafts and
// save (the address and key separated, the record stored, the key in the Keychain, a running
// session and the chat kept in step), the on/off switch, the reachability test, removal, a
// destination's retry and opening its chat off air. Failures of a row land in its refusal.
#include "Pages/Live/GoLivePageModel.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "Library/StreamDestination.hpp"
#include "Live/Chat/ChatSession.hpp"
#include "Live/DestinationSecrets.hpp"
#include "Live/LiveEndpointStore.hpp"
#include "Live/LiveSecretStore.hpp"
#include "Live/Publisher.hpp"
#include "Platform/Network/NetworkProbe.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/Text.hpp"

#include <QPointer>

namespace ostrel {

void GoLivePageModel::closeEditor()
{
    // The draft's keys go with it.
    m_editing.reset();
    emit changed();
}

void GoLivePageModel::addDestination()
{
    // One Keychain entry holds the API key for the whole app, unlike the stream keys, which are
    // stored per destination id. A new draft can therefore start with it filled in, while its
    // record is null and its stream key empty.
    const std::string apiKey = KeychainLiveSecret(m_services.keychain, "youtube-api-key").load();
    m_editing.emplace(nullptr, std::string(), apiKey);
    emit changed();
}

void GoLivePageModel::editDestination(const StreamPresetRecord& given)
{
    const StreamPresetRecord record = given;
    const std::string key = storedKey(record.id);
    const std::string apiKey = KeychainLiveSecret(m_services.keychain, "youtube-api-key").load();
    m_editing.emplace(&record, key, apiKey);
    emit changed();
}

// Checks first, then stores, then tells whatever is running. A refusal leaves as a
// LiveEndpointError, and the place it is thrown from decides whether anything has already been
// written.
void GoLivePageModel::saveDestination(const DestinationDraft& draft)
{
    const auto separated = LiveEndpointStore::separate(draft.url, draft.key);
    const std::string& url = separated.url;
    const std::string& key = separated.key;
    const std::string name = StreamPresetEdit::asciiLower(trimmed(draft.name));
    const StreamPresetRecord* match = nullptr;
    // Takes the first record in list order that shares the draft's id, its name or its address.
    // Names compare without ASCII case and the draft's is trimmed, so a draft named " Main"
    // matches a stored "MAIN".
    for (const auto& record : m_presets) {
        if ((draft.presetID && record.id == *draft.presetID) || StreamPresetEdit::asciiLower(record.name) == name
            || record.url == url) {
            match = &record;
            break;
        }
    }
    const StreamPlatform platform = DestinationChoices::platform(draft.choice);
    // A platform without chat stores an empty target, so text left from an earlier choice of
    // platform is not kept.
    const std::string chatTarget = StreamPlatforms::supportsChat(platform) ? draft.chatTarget : std::string();
    const auto running = session();
    // Only a destination that is switched on in a running session needs the session's consent.
    // Asking before the file and the Keychain are touched means a refusal here leaves the stored
    // destination as it was.
    if (match && match->enabled && running) {
        const std::string publishURL
            = Publisher::appendStreamKey(url, key.empty() ? std::nullopt : std::optional<std::string>(key));
        const DestinationTarget target(match->id, draft.name, platform, redactDestination(Publisher::whipEndpoint(url).url),
            publishURL, url.starts_with("http") ? DestinationTarget::Kind::whip : DestinationTarget::Kind::rtmp);
        const std::string refusal = running->refusal(target);
        if (!refusal.empty())
            throw LiveEndpointError(refusal);
    }
    const StreamPresetRecord saved = draft.presetID
        ? StreamPresetEdit::update(presetsFile(), *draft.presetID, draft.name, url, platform, chatTarget)
        : StreamPresetEdit::save(presetsFile(), draft.name, url, platform, chatTarget);
    // The key is filed under the record's id, which a new destination has only once it is saved,
    // so this must follow the save. An id of "a1" gives the entry "live-stream-key.a1".
    KeychainLiveSecret(m_services.keychain, "live-stream-key." + saved.id).save(key);
    bool apiKeyChanged = false;
    if (draft.choice == DestinationChoice::youtube)
        apiKeyChanged = DestinationSecrets::keychain(m_services.keychain).saveYouTubeAPIKey(draft.youtubeAPIKey);
    if (m_chat)
        m_chat->invalidate(saved.id, apiKeyChanged);
    if (running) {
        // By now the record and key are stored. If the session refuses the change, the list is
        // read again and shown before the throw, so the page agrees with the file even though the
        // editor reports a failure.
        const std::string refusal = running->updateTarget(makeTarget(saved));
        if (!refusal.empty()) {
            reload();
            emit changed();
            throw LiveEndpointError(refusal);
        }
    }
    reload();
    emit changed();
}

// The running session is asked first and the file written second. If the write fails, the session
// is switched back, so neither side keeps a state the other lacks.
void GoLivePageModel::toggleDestination(const StreamPresetRecord& given, bool on)
{
    // The record may be one of the list that the reload below replaces.
    const StreamPresetRecord record = given;
    const auto running = session();
    const std::string refusal = running ? running->setEnabled(record.id, on) : std::string();
    if (!refusal.empty()) {
        m_refusals[record.id] = refusal;
        emit changed();
        return;
    }
    try {
        (void)StreamPresetEdit::setEnabled(presetsFile(), record.id, on);
    } catch (const std::exception&) {
        if (running)
            (void)running->setEnabled(record.id, !on);
        m_refusals[record.id] = "The destination toggle could not be saved.";
        emit changed();
        return;
    }
    m_refusals.erase(record.id);
    reload();
    // Health is taken again at once because the chat sync below works from it, and the next pass
    // may be up to a second away.
    m_destinationHealth = running ? running->health() : std::map<std::string, DestinationHealth> {};
    if (m_chat)
        m_chat->sync(m_presets, m_destinationHealth, m_studio.preview->compositor().isPublishing());
    emit changed();
}

// The id stays in m_testing for as long as the probe runs. The probe runs in the background; the
// file, the refusals and the list are touched only once the result is back on the main thread.
void GoLivePageModel::testDestination(const StreamPresetRecord& record)
{
    m_testing.insert(record.id);
    emit changed();
    const QPointer<GoLivePageModel> self(this);
    // The executor and the probe are taken out of the services here so that the background task
    // need not reach through the model, which may be destroyed while the probe waits.
    MainExecutor& main = m_services.main;
    NetworkProbe& probe = m_services.probe;
    m_services.background.launch([self, &main, &probe, record] {
        const std::string result = LiveEndpointStore::test(record.url, probe);
        main.post([self, record, result] {
            if (!self)
                return;
            try {
                (void)StreamPresetEdit::recordTest(self->presetsFile(), record.name, result);
                self->reload();
            } catch (const std::exception&) {
                self->m_refusals[record.id] = "The test result could not be saved.";
            }
            // Reached after a failed save as well, so a row cannot stay marked as testing.
            self->m_testing.erase(record.id);
            emit self->changed();
        });
    });
}

void GoLivePageModel::removeDestination(const StreamPresetRecord& given)
{
    const StreamPresetRecord record = given;
    // The session and the chat let go of the destination before its record and secrets are
    // removed, so neither goes on working with a destination that has been deleted.
    if (const auto running = session())
        (void)running->setEnabled(record.id, false);
    if (m_chat)
        m_chat->invalidate(record.id, false);
    try {
        StreamPresetEdit::remove(presetsFile(), record.id, DestinationSecrets::keychain(m_services.keychain));
    } catch (const std::exception&) {
        m_refusals[record.id] = "The destination could not be removed.";
        emit changed();
        return;
    }
    m_refusals.erase(record.id);
    reload();
    emit changed();
}

void GoLivePageModel::retryDestination(const std::string& id)
{
    const auto running = session();
    // A retry that is accepted emits nothing; the next pass brings the new health. The message
    // below covers both a missing session and a session that declines.
    if (running && running->retry(id))
        return;
    setMessage("This destination cannot retry yet. Check its address and key in Edit.");
}

void GoLivePageModel::openChat(const StreamPresetRecord& given)
{
    const StreamPresetRecord record = given;
    if (!m_chat)
        return;
    // Brings the chat session up to the current list and health before it is asked to open this
    // id.
    m_chat->sync(m_presets, m_destinationHealth, m_studio.preview->compositor().isPublishing());
    m_chat->openIdle(record.id);
    emit changed();
}

} // namespace ostrel
