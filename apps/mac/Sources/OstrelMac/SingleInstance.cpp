#include "SingleInstance.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>
#include <csignal>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {

namespace {

constexpr QByteArrayView raiseLine = "raise";
constexpr QByteArrayView openPrefix = "open ";
constexpr QByteArrayView takenLine = "taken\n";
// How long a later start waits for the running studio to take its request (its loop may be busy).
constexpr int answerWaitMs = 5000;

// The locks held until the process's last step. Left to no destructor: the process still ends its
// work queues after main() returns (an upload finishing its request), and a start in that time
// must find the studio running. Handlers given to std::atexit run after the static objects made
// later than their registration are gone, so the claim registers the release before any of them.
std::vector<QLockFile*>& heldToTheEnd()
{
    static auto* held = new std::vector<QLockFile*>();
    return *held;
}

extern "C" void releaseAtTheEnd()
{
    // A folder removed meanwhile (a test's home) has no lock left to remove.
    for (QLockFile* lock : heldToTheEnd())
        if (QFileInfo::exists(lock->fileName()))
            lock->unlock();
}

} // namespace

QString SingleInstance::folder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime).filePath("ostrel");
}

QByteArray SingleInstance::line(const Request& request)
{
    if (!request.link)
        return raiseLine.toByteArray() + '\n';
    return openPrefix.toByteArray() + QByteArray::fromStdString(*request.link) + '\n';
}

std::optional<SingleInstance::Request> SingleInstance::parse(const QByteArray& line)
{
    QByteArray text = line;
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.size() > maximumLine || text.contains('\n') || text.contains('\0'))
        return std::nullopt;
    if (text == raiseLine)
        return Request {};
    if (text.startsWith(openPrefix))
        return Request {text.mid(openPrefix.size()).toStdString()};
    return std::nullopt;
}

std::string SingleInstance::sentence(Note note, const QString& where)
{
    switch (note) {
    case Note::none:
        return {};
    case Note::runningElsewhere:
        return "A studio is already running on this data folder (" + where.toStdString()
            + ") but did not answer; it may have been started with another runtime folder.";
    case Note::unreachable:
        return "A studio is running on this data folder (" + where.toStdString() + ") but took no request within "
            + std::to_string(handOverMs / 1000) + " s; it may be quitting. This start opened nothing: start Ostrel"
            " again once it has closed.";
    case Note::silent:
        return "A studio is running on this data folder (" + where.toStdString() + ") but did not answer within "
            + std::to_string(answerWaitMs / 1000) + " s: it may be stopped or busy, and may still act on"
            " this start's request when it goes on.";
    case Note::noHandOver:
        return "Later starts cannot hand their links to this studio: " + where.toStdString() + " cannot be written.";
    }
    return {};
}

std::string SingleInstance::leftLockSentence(const QString& where)
{
    return "The data folder (" + where.toStdString()
        + ") cannot be written, so the lock the last studio left there stays; no studio runs on it, and this one opens without it.";
}

SingleInstance::SingleInstance(QString folder, QString homeLock, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_homeLockPath(std::move(homeLock))
{
}

SingleInstance::~SingleInstance()
{
    // A lock a crash leaves is taken over by the next start, whose holder is gone.
    for (std::unique_ptr<QLockFile>* lock : {&m_lock, &m_homeLock})
        if (*lock && (*lock)->isLocked())
            heldToTheEnd().push_back(lock->release());
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath("app.sock");
}

bool SingleInstance::holderIsGone(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    // A process of another machine sharing the folder cannot be looked at from here.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool SingleInstance::runtimeLockHeld() const
{
    const QLockFile lock(QDir(m_folder).filePath("app.lock"));
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application) && pid > 0 && !holderIsGone(lock);
}

bool SingleInstance::claim()
{
    static const bool registered = std::atexit(releaseAtTheEnd) == 0;
    (void)registered;
    m_note = Note::none;
    m_homeLockLeft = false;
    if (!m_homeLockPath.isEmpty()) {
        QDir().mkpath(QFileInfo(m_homeLockPath).path());
        m_homeLock = std::make_unique<QLockFile>(m_homeLockPath);
        // Only a lock whose process is gone is taken over; a running studio's lock never ages out.
        m_homeLock->setStaleLockTime(0);
        // A data folder that cannot be written holds no lock; the studio still starts and says
        // what fails on it, and a second one could not write there either.
        if (!m_homeLock->tryLock(0) && m_homeLock->error() == QLockFile::LockFailedError) {
            // The lock of a studio that ended stays where the folder cannot be written (a home
            // made read-only since): nothing runs, so this studio opens as on a fresh such home.
            if (!holderIsGone(*m_homeLock)) {
                // One that holds this runtime folder's lock too is here, only not listening (it
                // is quitting or still starting); otherwise it listens in another runtime folder.
                m_note = runtimeLockHeld() ? Note::unreachable : Note::runningElsewhere;
                return false;
            }
            m_homeLockLeft = true;
        }
    }
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath("app.lock"));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        // As with the data folder's lock: one left by a studio that ended in a folder that cannot
        // be written is no running studio, and this one runs without the hand-over.
        if (m_lock->error() == QLockFile::LockFailedError && !holderIsGone(*m_lock)) {
            m_note = Note::unreachable;
            return false;
        }
        m_note = Note::noHandOver;
        return true;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a studio that ended without removing it.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath()))
        return true;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maximumLine + 16)
            socket->abort();
        return;
    }
    const std::optional<Request> request = parse(socket->readLine(maximumLine + 16));
    if (!request) {
        socket->disconnectFromServer();
        return;
    }
    // Taken on the next turn of the loop: a quit that became due in the same turn (a SIGTERM
    // just before this start) is seen first, and the request is then left unanswered, so the later
    // start waits for this process to end instead.
    QTimer::singleShot(0, socket, [this, socket, request = *request] {
        if (m_quitting) {
            socket->abort();
            return;
        }
        emit requested(request);
        socket->write(takenLine.data(), takenLine.size());
        socket->disconnectFromServer();
    });
}

SingleInstance::Delivery SingleInstance::deliver(const QByteArray& text)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(500))
        return Delivery::refused;
    socket.write(text);
    if (!socket.waitForBytesWritten(1000))
        return Delivery::refused;
    // Taken, or closed unanswered by a studio that is quitting. A studio that says nothing within
    // the wait (stopped, or too busy) may have the request all the same: it is not sent again,
    // which would open a link twice, and the start says it was not answered.
    QByteArray answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerWaitMs);
    while (!answer.endsWith('\n') && socket.state() == QLocalSocket::ConnectedState) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Delivery::silent;
        if (socket.waitForReadyRead(static_cast<int>(left.count())))
            answer += socket.read(takenLine.size());
    }
    answer += socket.readAll();
    return answer.startsWith(takenLine) ? Delivery::taken : Delivery::refused;
}

bool SingleInstance::forward(const Request& request, int timeoutMs)
{
    const QByteArray text = line(request);
    if (text.size() > maximumLine + 1)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The running studio may still be starting to listen.
    while (std::chrono::steady_clock::now() < deadline) {
        switch (deliver(text)) {
        case Delivery::taken:
            return true;
        case Delivery::silent:
            return false;
        case Delivery::refused:
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

SingleInstance::HandOver SingleInstance::handOver(const Request& request, int timeoutMs)
{
    const QByteArray text = line(request);
    if (text.size() > maximumLine + 1)
        return HandOver::unanswered;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        switch (deliver(text)) {
        case Delivery::taken:
            return HandOver::handedOver;
        case Delivery::silent:
            m_note = Note::silent;
            return HandOver::unanswered;
        case Delivery::refused:
            break;
        }
        // Nobody listens: the running studio is still starting, or quitting and about to let go.
        if (claim())
            return HandOver::claimed;
        if (std::chrono::steady_clock::now() >= deadline)
            return HandOver::unanswered;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void SingleInstance::stopListening()
{
    m_quitting = true;
    if (m_server)
        m_server->close();
}

} // namespace ostrel
