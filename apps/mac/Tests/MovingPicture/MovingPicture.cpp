// A small window whose picture changes 60 times a second, as a playing video's does, at the point
// given as its first two arguments, as wide and tall as the third says (160 pixels without it): a screen that never stands still, for the tests that measure what
// the studio costs beside one. Its name says nothing of the studio, so the studio's capture keeps
// it in the picture while it leaves its own windows out.
#include <QApplication>
#include <QColor>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace {

class MovingPicture final : public QWidget {
public:
    MovingPicture()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_frames.setTimerType(Qt::PreciseTimer);
        m_frames.setInterval(1000 / 60);
        connect(&m_frames, &QTimer::timeout, this, [this] {
            ++m_frame;
            update();
        });
        m_frames.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromHsv((m_frame * 6) % 360, 200, 220));
    }

private:
    QTimer m_frames;
    int m_frame = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    MovingPicture window;
    window.setWindowTitle(QStringLiteral("Moving window"));
    const int side = arguments.value(3, QStringLiteral("160")).toInt();
    window.setGeometry(arguments.value(1).toInt(), arguments.value(2).toInt(), side, side);
    window.show();
    return QApplication::exec();
}
