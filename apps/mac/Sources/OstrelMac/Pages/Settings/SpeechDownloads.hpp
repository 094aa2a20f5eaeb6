// The speech model's download state as the windows observe it: one object for the whole
// application over the core's one ParakeetDownloads, so a download started on a settings page
// keeps running, and shows, after that page is gone and on every other window's page. `changed`
// fires on the main thread after each change of the state. Main thread; nothing throws.
#pragma once

#include "Speech/ParakeetDownloads.hpp"

#include <QObject>

#include <memory>

namespace ostrel {

class SpeechDownloads final : public QObject {
    Q_OBJECT
public:
    // Observes `state` from now on; it must have no other observer.
    explicit SpeechDownloads(std::shared_ptr<ParakeetDownloads> state, QObject* parent = nullptr);
    ~SpeechDownloads() override;

    // The application's one, over ParakeetDownloads::shared(), made on first use.
    [[nodiscard]] static SpeechDownloads& shared();

    [[nodiscard]] const std::shared_ptr<ParakeetDownloads>& state() const { return m_state; }
    [[nodiscard]] ParakeetDownloadState current() const { return m_state->state(); }

signals:
    void changed();

private:
    std::shared_ptr<ParakeetDownloads> m_state;
};

} // namespace ostrel
