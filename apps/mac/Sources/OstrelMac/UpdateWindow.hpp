// The "Software Update" window. Updates are not checked in this build: the window says so, and
// answers a check request with the same line. Main thread.
#pragma once

#include <QWidget>

namespace ostrel {

class UpdateWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* identifier = "software-update";

    explicit UpdateWindow(QWidget* parent = nullptr);
};

} // namespace ostrel
