/*
 * Shows a watch link with a copy and an open button, and runs both actions on the background
 * runner. A copy passes through the shared command into an adapter that merely starts the work,
 * and the answer comes back to copyAnswered(), which sets the note and the button's title. A
 * generation counter ties the answers and the title's timer to the latest copy or link; whatever
 * carries an older number is dropped. The title is worked out from the time of the last good copy,
 * so a change to that time must be followed by refreshTitle().
 */
#include "Kit/ShareLinkRow.hpp"

#include "Kit/ElidedLine.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitLabel.hpp"
#include "Kit/ShareLinkCopy.hpp"
#include "Platform/Clipboard/Clipboard.hpp"
#include "Platform/Workspace/Workspace.hpp"
#include "Share/ShareLinkActions.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/Clock.hpp"
#include "Support/MainTimer.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace ostrel {

namespace {

// Adapts the workspace to the interface the shared open command expects. It holds a reference, so
// the workspace must outlive it.
class WorkspaceShareLinkBrowser final : public ShareLinkBrowser {
public:
    explicit WorkspaceShareLinkBrowser(Workspace& workspace)
        : m_workspace(workspace)
    {
    }
    // The browser's refusal is not the row's to report.
    void open(const std::string& url) override { (void)m_workspace.openURL(url); }

private:
    Workspace& m_workspace;
};

// The row's clipboard is asynchronous (the clipboard program may take a moment), so the command's
// copy only starts it; the answer comes back to the row.
class StartingShareLinkClipboard final : public ShareLinkClipboard {
public:
    explicit StartingShareLinkClipboard(std::function<void(const std::string&)> start)
        : m_start(std::move(start))
    {
    }
    void copy(const std::string& text) override { m_start(text); }

private:
    std::function<void(const std::string&)> m_start;
};

constexpr OutlineButtonStyle rowButton {28, 7, 12, ZephylTheme::Weight::medium, 12};

} // namespace

ShareLinkRow::ShareLinkRow(const QString& link, ShareKitServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(services.resolved())
    , m_link(link)
    , m_text(new ElidedLine(Qt::ElideMiddle, this))
    , m_copy(new KitButton(QString::fromUtf8(ShareLinkActions::copyLabel.data(), ShareLinkActions::copyLabel.size()),
          rowButton, this))
    , m_open(new KitButton(QString::fromUtf8(ShareLinkActions::openLabel.data(), ShareLinkActions::openLabel.size()),
          rowButton, this))
    , m_note(kitLabel(QString(), ZephylTheme::font(11), ZephylTheme::amber(), this))
{
    setObjectName("shareLinkRow");
    m_text->setObjectName("shareLinkRow-link");
    // The link takes the row's room beside its buttons.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setAccessibleName("Watch link");
    m_text->setFont(ZephylTheme::monoFont(12));
    QPalette ink = m_text->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::text());
    m_text->setPalette(ink);
    m_text->setFullText(m_link);
    m_copy->setObjectName("shareLinkRow-copy");
    m_open->setObjectName("shareLinkRow-open");
    m_open->setAccessibleName(m_open->text());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_copy, 0, Qt::AlignVCenter);
    buttons->addWidget(m_open, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_note->setObjectName("shareLinkRow-note");
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText);
    m_note->hide();
    column->addWidget(m_note);

    connect(m_copy, &KitButton::clicked, this, &ShareLinkRow::copy);
    connect(m_open, &KitButton::clicked, this, &ShareLinkRow::open);
    // Gives the copy button its first title and its accessible name; the other button's name was
    // set above because its text does not change.
    refreshTitle();
}

void ShareLinkRow::setLink(const QString& link)
{
    // Setting the same link again leaves a showing "Copied" title, or a copy still under way,
    // undisturbed.
    if (link == m_link)
        return;
    m_link = link;
    m_text->setFullText(m_link);
    m_copiedAt.reset();
    // Makes a copy of the old link that is still under way, and its title timer, out of date, so
    // neither can mark the new link as copied.
    ++m_generation;
    m_note->clear();
    m_note->hide();
    refreshTitle();
}

bool ShareLinkRow::showsCopied() const
{
    return ShareLinkActions::showsCopied(m_copiedAt, m_services.clock->steadyNow(), ShareLinkActions::copiedSeconds);
}

void ShareLinkRow::copy()
{
    // The adapter lives on the stack and for this call alone. That is enough because startCopy()
    // hands the text on by value and the slow work does not refer to the adapter.
    StartingShareLinkClipboard clipboard([this](const std::string& payload) { startCopy(payload); });
    (void)ShareLinkCommand::copy(m_link.toStdString(), clipboard);
}

void ShareLinkRow::startCopy(const std::string& payload)
{
    // Each copy takes a new number. If a first click takes 5 and a second takes 6 before the first
    // answer arrives, the answer carrying 5 no longer matches and is ignored; the QPointer covers
    // a row destroyed in the meantime.
    const std::int64_t token = ++m_generation;
    ShareLinkCopy::start(*m_services.clipboard, *m_services.background, *m_services.mainExecutor, payload,
        [row = QPointer<ShareLinkRow>(this), token](const std::optional<std::string>& failure) {
            if (row && row->m_generation == token)
                row->copyAnswered(token, failure);
        });
}

// Expects `token` to be the current generation, since the timer below compares against it. An
// empty `failure` means the link was copied; it also clears and hides an earlier note.
void ShareLinkRow::copyAnswered(std::int64_t token, const std::optional<std::string>& failure)
{
    m_note->setText(QString::fromStdString(failure.value_or(std::string())));
    m_note->setVisible(failure.has_value());
    // After a failure no timer is started, as there is no "Copied" title to take back.
    if (failure) {
        m_copiedAt.reset();
        refreshTitle();
        return;
    }
    m_copiedAt = m_services.clock->steadyNow();
    // The token keeps an old timer from cutting a newer copy short: with copies at 0 s and 1.5 s,
    // the timer due at 2 s finds a newer generation and does nothing, and the title goes back
    // about 2 s after the second answer.
    m_services.timer->after(std::chrono::seconds(2), [row = QPointer<ShareLinkRow>(this), token] {
        if (!row || row->m_generation != token)
            return;
        // Cleared before the title is worked out, because refreshTitle() reads it.
        row->m_copiedAt.reset();
        row->refreshTitle();
    });
    refreshTitle();
}

// Shows a failure that came from elsewhere. Taking a new generation keeps the answer of a copy
// still under way from replacing it.
void ShareLinkRow::showCopyFailure(const std::string& failure)
{
    copyAnswered(++m_generation, failure);
}

void ShareLinkRow::open()
{
    // The task gets the workspace pointer and a copy of the link instead of the row, so it can
    // outlast the row, and a later setLink() does not change which link is opened.
    Workspace* workspace = m_services.workspace;
    m_services.background->launch([workspace, link = m_link.toStdString()] {
        WorkspaceShareLinkBrowser browser(*workspace);
        (void)ShareLinkCommand::open(link, browser);
    });
}

void ShareLinkRow::refreshTitle()
{
    const QString title = QString::fromStdString(ShareLinkActions::copyTitle(showsCopied()));
    m_copy->setText(title);
    m_copy->setAccessibleName(title);
    // The two titles can differ in width, so the layout is told to ask for the button's size
    // again.
    m_copy->updateGeometry();
}

} // namespace ostrel
