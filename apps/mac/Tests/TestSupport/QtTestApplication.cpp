#include "QtTestApplication.hpp"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel::testing {

namespace {

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "OstrelMacTests";
        static char* argv[] = {name, nullptr};
#ifdef OSTREL_QT_ON_DISPLAY
        // The test X server of scripts/test-services, named by $DISPLAY.
        ::setenv("QT_QPA_PLATFORM", "xcb", /*overwrite=*/1);
#endif
        m_application = new QApplication(argc, argv);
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
    widget.resize(size.isEmpty() ? widget.sizeHint() : size);
    widget.show();
    QApplication::processEvents();
    return widget.grab().toImage();
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace ostrel::testing
