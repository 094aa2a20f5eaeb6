// The floating "Share link ready" card that the shell lays over the bottom of every main window.
// It listens for "ostrel.upload" for as long as it exists: a notice whose "link" is a non-empty
// text shows the card with that link (a new link while shown replaces it in place), and its
// "copyFailure", when there is one, says under the link why the clipboard refused it; notices
// without a link (queue changes) leave it as it is. It stays until its close button hides it;
// there is no timer. Each window's toast is its own. Main thread; nothing throws.
#pragma once

#include "Kit/ShareKitServices.hpp"

#include <QWidget>

#include <cstdint>

class QLabel;

namespace ostrel {

class KitButton;
class ShareLinkRow;

class UploadToast final : public QWidget {
    Q_OBJECT
public:
    explicit UploadToast(ShareKitServices services, QWidget* parent = nullptr);
    ~UploadToast() override;

    [[nodiscard]] const QString& link() const { return m_link; }
    // Whether the card is up (hidden and taking no space otherwise).
    [[nodiscard]] bool presented() const { return m_visible && !m_link.isEmpty(); }

    // What a notice with a link does; an empty link is ignored.
    void present(const QString& link);
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    ShareKitServices m_services;
    QString m_link;
    bool m_visible = false;
    std::uint64_t m_observer = 0;
    ShareLinkRow* m_row;
    KitButton* m_close;
};

} // namespace ostrel
