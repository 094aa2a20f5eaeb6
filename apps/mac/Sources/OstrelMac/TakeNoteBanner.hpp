// The note of a take that went wrong (a full disk stopped it, its folder turned read-only, a start
// was refused), above whatever page the window shows, so the person learns it where they are and
// not only on the page the take began on. It shows the capture controller's note while that warns
// rather than tells what was done, with Dismiss; the Record, Quick and Project pages say the same
// note in their own inspectors, so it stays off them. It holds no rules. Main thread.
#pragma once

#include "App/ShellModel.hpp"

#include <QPointer>
#include <QWidget>

#include <string>

class QVBoxLayout;

namespace ostrel {

class AmberNotice;
class CaptureController;

class TakeNoteBanner final : public QWidget {
    Q_OBJECT
public:
    explicit TakeNoteBanner(CaptureController& captures, QWidget* parent = nullptr);

    // Whether the note is for a window on `section`: there is one, and that page does not say it.
    [[nodiscard]] bool shownOn(ShellSection section) const;
    // Lays out the controller's note now.
    void refresh();

private:
    QPointer<CaptureController> m_captures;
    QVBoxLayout* m_column;
    AmberNotice* m_notice = nullptr;
    std::string m_shown;
};

} // namespace ostrel
