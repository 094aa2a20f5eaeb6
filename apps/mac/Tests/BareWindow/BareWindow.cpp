// A bare Qt Widgets window and nothing else: what a window at rest costs on this machine, sampled
// beside the studio so a test can tell the studio's own work from Qt's and the X server's.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
