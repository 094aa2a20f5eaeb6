// The program entry of the studio: `--version` prints the build's version and ends (the updater
// runs it on an unpacked update before anything moves, so it needs no display); otherwise one
// studio per user (a later start hands its ostrel:// link, or a request to raise the window, to
// the running one and ends), then the application with its first main window. The log keeps
// stream keys and tokens out from the first line, and only the studio that holds the instance
// writes (and turns over) the log file in the data folder; its lines say this system's words, as
// the pages do. Work still running in the background when the window closes (a take being sealed)
// ends before the process does.
#include "HeapRelease.hpp"
#include "SingleInstance.hpp"
#include "StudioApplication.hpp"
#include "App/PlatformWords.hpp"
#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/BrandMark.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Live/Publisher.hpp"
#include "Platform/LazyLibraries/LazyLibraries.hpp"
#include "Platform/Media/MediaLog.hpp"
#include "Share/SignInLink.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/HeldFolder.hpp"
#include "Support/Log.hpp"
#include "Update/UpdateChannel.hpp"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "OstrelMac " << ostrel::UpdateChannel::installedVersion() << '\n';
        return std::cout.flush() ? 0 : 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    ostrel::HeapRelease::setUpAllocator();
    // The log speaks this system's words, as the pages do.
    ostrel::Log::setRedactor(
        [](std::string_view text) { return ostrel::PlatformWords::said(ostrel::Publisher::redact(text)); });
    // The media libraries load at their first use, after the window shows; their log is routed first.
    ostrel::LazyLibraries::beforeFirstUse(&ostrel::MediaLog::routeToLog);
    try {
        QApplication application(argc, argv);
        QApplication::setApplicationName("Ostrel");
        QApplication::setDesktopFileName("ostrel");
        QApplication::setWindowIcon(ostrel::BrandMark::icon());
        ostrel::ZephylTheme::applyToApplication(application);

        ostrel::SingleInstance::Request request;
        for (int index = 1; index < argc; ++index) {
            const std::string argument = argv[index];
            if (argument.starts_with("ostrel:"))
                request.link = argument;
        }
        const ostrel::LegacyPaths paths {ostrel::SourceBoard::defaultHome()};
        ostrel::SingleInstance instance(ostrel::SingleInstance::folder(),
            QString::fromStdString((paths.dotOstrel() / ostrel::HomeFiles::studioLock).string()));
        if (!instance.claim()) {
            // A link the running studio would refuse unread is refused here, with its reason: one
            // too long for the hand-over would otherwise read as a studio that did not answer.
            if (request.link)
                if (const auto fault = ostrel::SignInLink::fault(*request.link)) {
                    ostrel::Log::write(*fault);
                    return 1;
                }
            switch (instance.handOver(request)) {
            case ostrel::SingleInstance::HandOver::handedOver:
                ostrel::Log::write(request.link ? "The sign-in link was handed to the studio that is already running."
                                                : "A studio is already running; it was asked to show its window.");
                return 0;
            case ostrel::SingleInstance::HandOver::unanswered:
                // Nothing the start asked for was done: it says why and fails.
                ostrel::Log::write(ostrel::SingleInstance::sentence(instance.note(),
                    QString::fromStdString(paths.dotOstrel().string())));
                return 1;
            case ostrel::SingleInstance::HandOver::claimed:
                break;
            }
        }
        // The data folder holds takes, the catalog and the share session: the user's alone.
        std::error_code unchanged;
        std::filesystem::permissions(paths.dotOstrel(), std::filesystem::perms::owner_all, unchanged);
        // Moved away while the studio runs, it is said and never made again in its place.
        ostrel::HeldFolder::hold(paths.dotOstrel());
        (void)ostrel::Log::openFile(paths.logFile());
        if (instance.homeLockLeft())
            ostrel::Log::write(ostrel::SingleInstance::leftLockSentence(QString::fromStdString(paths.dotOstrel().string())));
        if (instance.note() == ostrel::SingleInstance::Note::noHandOver)
            ostrel::Log::write(ostrel::SingleInstance::sentence(instance.note(), ostrel::SingleInstance::folder()));
        int code = 0;
        {
            ostrel::StudioApplication studio;
            QObject::connect(&instance, &ostrel::SingleInstance::requested, &studio,
                [&studio](const ostrel::SingleInstance::Request& later) { studio.answer(later); });
            QObject::connect(&studio, &ostrel::StudioApplication::quitting, &instance,
                [&instance] { instance.stopListening(); });
            studio.openWindow();
            if (request.link)
                studio.answer(request);
            // Once the window is on its way to the screen, the media libraries load beside it, so
            // that the first take does not wait for them.
            QTimer::singleShot(0, &studio, [] {
                ostrel::BackgroundTasks::detached().launch([] { ostrel::LazyLibraries::preload(); });
            });
            code = QApplication::exec();
            // The window is closing: what its pages read in the background is read for nobody.
            ostrel::BackgroundTasks::stopUnreadWork();
        }
        // What the studio's own teardown started (sessions stopping) ends too.
        ostrel::StudioApplication::settleBackgroundWork();
        // Nothing the studio started outlives it, work that would not settle included.
        ostrel::ChildProcess::endAll();
        return code;
    } catch (const std::exception& error) {
        ostrel::Log::write(error.what());
        return 1;
    }
}
