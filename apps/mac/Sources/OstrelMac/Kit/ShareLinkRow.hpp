// The share link row that the capture review, the library player, the go-live destinations and
// the upload toast show under a take's share link: the link itself (monospaced, one line, cut in
// the middle when too long, selectable) and two buttons, "Copy Share Link" and "Open on Web".
// After a copy the clipboard took, the copy button reads "Copied" for 2 seconds; a later copy
// restarts the period and a new link ends it at once (a generation counter voids the older reset
// and answer). A copy the clipboard refused says why under the buttons instead. A text that is not an
// http or https address with a host is still shown, but copies and opens nothing.
//
// The clipboard and browser calls block for a moment, so they run on the background runner; the
// reset runs on the main timer. Main thread; nothing throws.
#pragma once

#include "Kit/ShareKitServices.hpp"

#include <QWidget>

class QLabel;

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

class ElidedLine;
class KitButton;

class ShareLinkRow final : public QWidget {
    Q_OBJECT
public:
    ShareLinkRow(const QString& link, ShareKitServices services, QWidget* parent = nullptr);

    // A different link clears "Copied" at once; the same link changes nothing.
    void setLink(const QString& link);
    [[nodiscard]] const QString& link() const { return m_link; }
    // True from a copy until 2 seconds have passed on the clock (never when the clock went back).
    [[nodiscard]] bool showsCopied() const;

    void copy();
    void open();
    // A copy of the link made elsewhere (an upload's own) was refused: says why as a refused copy
    // of the row does, until the next copy or link.
    void showCopyFailure(const std::string& failure);

private:
    void startCopy(const std::string& payload);
    void copyAnswered(std::int64_t token, const std::optional<std::string>& failure);
    void refreshTitle();

    ShareKitServices m_services;
    QString m_link;
    std::optional<std::chrono::steady_clock::time_point> m_copiedAt;
    std::int64_t m_generation = 0;
    ElidedLine* m_text;
    KitButton* m_copy;
    KitButton* m_open;
    QLabel* m_note;
};

} // namespace ostrel
