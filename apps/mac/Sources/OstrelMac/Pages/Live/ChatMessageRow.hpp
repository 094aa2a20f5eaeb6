// One chat message in the live chat panel's list, and the capsule chips the panel draws with it.
// The row shows where the message came from, who wrote it and when, its badges, its text (cut
// when long, copied whole: ChatMessageText), its flags, "Deleted", the last refusal, and the five
// actions (pin, show on program, delete, a ten-minute timeout, ban) twice: as icon buttons under
// the text, dimmed while the pointer is elsewhere (they still work), and in the row's context menu.
// Everything it shows and runs is handed in; it keeps only whether the pointer is over it. Chat
// text comes from viewers: every label is plain text. Main thread.
#pragma once

#include "Kit/KitSymbols.hpp"
#include "Live/Chat/ChatModels.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QColor;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QMenu;

namespace ostrel {

// A capsule on the raised fill: an optional symbol and one line of text in `ink`.
class ChatChip final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        double size = 11;
        ZephylTheme::Weight weight = ZephylTheme::Weight::medium;
        int horizontal = 8;
        int vertical = 5;
    };
    ChatChip(std::optional<KitSymbol> glyph, const QString& text, const QColor& ink, Look look, QWidget* parent = nullptr);
    [[nodiscard]] QLabel* label() const { return m_label; }
    [[nodiscard]] QColor ink() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};

class ChatMessageRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr double restingOpacity = 0.65;

    struct Fields {
        ChatMessage message;
        bool pinned = false;
        bool shown = false;
        // Why the message cannot be moderated; empty when it can.
        std::string reason;
        std::optional<std::string> error;
        bool busy = false;
        bool operator==(const Fields&) const = default;
    };
    struct Actions {
        std::function<void()> onPin;
        std::function<void()> onShow;
        std::function<void()> onDelete;
        std::function<void()> onTimeout;
        std::function<void()> onBan;
    };

    ChatMessageRow(Fields fields, Actions actions, QWidget* parent = nullptr);

    [[nodiscard]] const Fields& fields() const { return m_fields; }
    [[nodiscard]] bool hovering() const { return m_hovering; }
    // The opacity the action line is drawn at: full while hovering.
    [[nodiscard]] double actionOpacity() const;
    // The context menu as a right click shows it: Pin or Unpin, Show on or Hide from program, a
    // divider, Delete, Timeout 10 minutes, Ban (marked destructive). The caller owns it.
    [[nodiscard]] QMenu* makeMenu(QWidget* parent);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    [[nodiscard]] QHBoxLayout* buildHeader(const QColor& ink);
    [[nodiscard]] QWidget* buildFlags();
    [[nodiscard]] QWidget* buildActions();
    void setHovering(bool on);

    Fields m_fields;
    Actions m_actions;
    bool m_hovering = false;
    QGraphicsOpacityEffect* m_dim;
};

} // namespace ostrel
