// The banner above a window's page that offers the recordings and edits that did not finish
// saving: one amber notice per offer with Open (the take opens in the library) and Dismiss (the
// file stays in the library), then the controller's recovery note and the dismiss hint. It shows the controller's offers and sends the
// presenter's answers; it holds no rules. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

class QVBoxLayout;

namespace ostrel {

class NoteLine;
class RecoveryController;

class RecoveryBanner final : public QWidget {
    Q_OBJECT
public:
    RecoveryBanner(RecoveryController& recovery, std::string windowID, QWidget* parent = nullptr);

    [[nodiscard]] int offerCount() const { return m_offers; }

private:
    void refresh();

    QPointer<RecoveryController> m_recovery;
    std::string m_windowID;
    QVBoxLayout* m_rows;
    NoteLine* m_message;
    std::string m_shown; // the offers and message last laid out
    int m_offers = 0;
};

} // namespace ostrel
