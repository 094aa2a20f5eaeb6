// One studio per user and data folder. The first process takes the data folder's lock file
// (".ostrel/studio.lock": a studio given another runtime folder, or none, still finds it), then a
// lock file beside an owner-only local socket, $XDG_RUNTIME_DIR/ostrel/app.sock, where it listens.
// A runtime folder that cannot be written leaves the studio running without the hand-over; a
// later process finds a lock taken and hands its
// request to the running one (an ostrel:// link, or "raise the window" for a plain start) as one
// line of at most 4096 bytes, then ends once the studio answers that it took it. The running
// studio reads each line from the socket and reports it; a longer line, or one that is not a
// request, closes that connection unread, and a studio that is quitting takes no request. The locks
// are held until the process ends, also after this object is gone, and removed at its very end.
//
// Main thread (the server's socket works on the event loop). A failure to listen leaves the
// process running without forwarding; nothing throws.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace ostrel {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumLine = 4096;
    // How long a later start waits for a studio that takes no request (one quitting) to end.
    static constexpr int handOverMs = 10000;

    // What a later process asks of the running one.
    struct Request {
        std::optional<std::string> link; // none: raise the window
        bool operator==(const Request&) const = default;
    };

    // The folder of the lock and the socket: $XDG_RUNTIME_DIR/ostrel, created owner-only.
    [[nodiscard]] static QString folder();
    // The line a request travels as, and the request a line names (none for anything else).
    [[nodiscard]] static QByteArray line(const Request& request);
    [[nodiscard]] static std::optional<Request> parse(const QByteArray& line);

    // Why claim() gave the studio up or what it could not do; runningElsewhere (another runtime
    // folder), unreachable (this one, not listening: quitting or still starting) and silent (it
    // took the line but did not answer: stopped, or too busy) are for the later process,
    // noHandOver for the studio that runs. `where` is the data folder, or for noHandOver the
    // runtime folder.
    enum class Note { none, runningElsewhere, unreachable, silent, noHandOver };
    [[nodiscard]] static std::string sentence(Note note, const QString& where);
    // What the studio says when it opens with the lock a studio that ended left in a data folder
    // that cannot be written (`where`).
    [[nodiscard]] static std::string leftLockSentence(const QString& where);

    // `homeLock` is the data folder's lock file; empty leaves the data folder unlocked (tests of
    // the hand-over alone).
    explicit SingleInstance(QString folder = SingleInstance::folder(), QString homeLock = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the studio: it holds the locks (and listens unless note() says
    // noHandOver). False when another studio holds the data folder's lock (runningElsewhere: it
    // may listen in another runtime folder) or the runtime folder's.
    [[nodiscard]] bool claim();
    [[nodiscard]] Note note() const { return m_note; }
    // True when claim() found the data folder's lock left by a studio whose process is gone and
    // could not take it over (the folder cannot be written): the studio runs without that lock.
    [[nodiscard]] bool homeLockLeft() const { return m_homeLockLeft; }
    // Sends the request to the running studio; false when none answers within `timeoutMs`, or one
    // took it without answering.
    [[nodiscard]] bool forward(const Request& request, int timeoutMs = 3000);

    // What a later start does after claim() gave it up: hands its request over, or, when the
    // running studio has stopped listening because it is quitting, waits for it to end and
    // becomes the studio (claimed). unanswered after `timeoutMs` with neither, or at once when the
    // running studio took the request but said nothing within 5 s (note() is then silent).
    enum class HandOver { handedOver, claimed, unanswered };
    [[nodiscard]] HandOver handOver(const Request& request, int timeoutMs = handOverMs);
    // The studio is quitting: later starts find nobody listening and wait for this process to end,
    // rather than hand it a request it would drop on its way out.
    void stopListening();
    [[nodiscard]] QString socketPath() const;

signals:
    void requested(const ostrel::SingleInstance::Request& request);

private:
    // True when the lock's holder is a process of this machine that no longer exists.
    [[nodiscard]] static bool holderIsGone(const QLockFile& lock);
    // True when a process that still runs holds the runtime folder's lock.
    [[nodiscard]] bool runtimeLockHeld() const;
    void accept();
    void read(QLocalSocket* socket);
    // One attempt at the hand-over: taken; refused (nobody listens, or the line was closed
    // unanswered: worth another try); or silent (sent, no answer within the wait: never sent again).
    enum class Delivery { taken, refused, silent };
    [[nodiscard]] Delivery deliver(const QByteArray& text);

    QString m_folder;
    QString m_homeLockPath;
    Note m_note = Note::none;
    bool m_homeLockLeft = false;
    bool m_quitting = false;
    std::unique_ptr<QLockFile> m_homeLock;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace ostrel
