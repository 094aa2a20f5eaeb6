// The program entry of the studio: one studio per user (a later start hands its ostrel:// link,
// or a request to raise the window, to the running one and ends), then the application with its
// first main window.
#include "SingleInstance.hpp"
#include "StudioApplication.hpp"
#include "ZephylTheme.hpp"

#include <QApplication>

#include <csignal>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    try {
        QApplication application(argc, argv);
        QApplication::setApplicationName("Ostrel");
        QApplication::setDesktopFileName("ostrel");
        ostrel::ZephylTheme::applyToApplication(application);

        ostrel::SingleInstance::Request request;
        for (int index = 1; index < argc; ++index) {
            const std::string argument = argv[index];
            if (argument.starts_with("ostrel:"))
                request.link = argument;
        }
        ostrel::SingleInstance instance;
        if (!instance.claim()) {
            if (!instance.forward(request))
                std::cerr << "OstrelMac: the running studio did not answer.\n";
            return 0;
        }
        ostrel::StudioApplication studio;
        QObject::connect(&instance, &ostrel::SingleInstance::requested, &studio,
            [&studio](const ostrel::SingleInstance::Request& later) { studio.answer(later); });
        studio.openWindow();
        if (request.link)
            studio.answer(request);
        return QApplication::exec();
    } catch (const std::exception& error) {
        std::cerr << "OstrelMac: " << error.what() << '\n';
        return 1;
    }
}
