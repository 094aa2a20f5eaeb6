/*
 * Keeps one themed QApplication alive for the whole GoogleTest run and offers helpers that drive
 * widgets through it. A global environment registered at static initialisation builds the
 * application in SetUp, before the first test, and deletes it after the last, so the helpers that
 * touch widgets work only while tests run.
 */
#include "QtTestApplication.hpp"

#include "Kit/ZephylTheme.hpp"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel::testing {

namespace {

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps a reference to argc and the argv pointer for its whole life, so these
        // must outlive SetUp.
        static int argc = 1;
        static char name[] = "OstrelMacTests";
        static char* argv[] = {name, nullptr};
#ifdef OSTREL_QT_ON_DISPLAY
        // The test X server of scripts/test-services, named by $DISPLAY.
        ::setenv("QT_QPA_PLATFORM", "xcb", /*overwrite=*/1);
#endif
        m_application = new QApplication(argc, argv);
        ZephylTheme::applyToApplication(*m_application);
    }
    void TearDown() override
    {
        delete m_application;
        m_application = nullptr;
    }

private:
    QApplication* m_application = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

QImage render(QWidget& widget, QSize size)
{
    // isEmpty() holds when either side is zero or less, so 300 by 0 also falls back to the size
    // hint.
    widget.resize(size.isEmpty() ? widget.sizeHint() : size);
    widget.show();
    QApplication::processEvents();
    return widget.grab().toImage();
}

QImage renderAt(QWidget& widget, double scale)
{
    // A widget of 100 by 40 points at scale 1.5 gets 150 by 60 pixels; the device pixel ratio then
    // lets it paint in its own points.
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

void activate(QWidget& window)
{
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString saveScreenshot(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(OSTREL_BINARY_DIR "/screenshots/kit");
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

} // namespace ostrel::testing
