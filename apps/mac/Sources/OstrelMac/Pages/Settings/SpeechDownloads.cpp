#include "Pages/Settings/SpeechDownloads.hpp"

#include <QCoreApplication>
#include <QPointer>

namespace ostrel {

SpeechDownloads::SpeechDownloads(std::shared_ptr<ParakeetDownloads> state, QObject* parent)
    : QObject(parent)
    , m_state(std::move(state))
{
    QPointer<SpeechDownloads> self(this);
    m_state->onChange([self](const ParakeetDownloadState&) {
        if (self)
            emit self->changed();
    });
}

SpeechDownloads::~SpeechDownloads()
{
    m_state->onChange({});
}

SpeechDownloads& SpeechDownloads::shared()
{
    // Lives as long as the application object; a state change after that reaches nobody.
    static QPointer<SpeechDownloads> one;
    if (!one)
        one = new SpeechDownloads(ParakeetDownloads::shared(), QCoreApplication::instance());
    return *one;
}

} // namespace ostrel
