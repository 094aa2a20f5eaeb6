/*
 * Builds the settings page as a column of pane buttons beside a scrolled column that holds the
 * panes, of which showPane leaves one visible. The constructor fills in services the caller left
 * out, bundles them in a context the panes refer to, then makes the model, the layout and last the
 * panes. Clicks, the first showing, application activation and sharing notifications go to the
 * model, whose load requests come back through run to the pane concerned. The destructor deletes
 * the panes while the context and the shared note still exist.
 */
#include "Pages/Settings/SettingsPage.hpp"

#include "Pages/PageText.hpp"
#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibrarySettings.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Pages/Settings/SettingsPageModel.hpp"
#include "Pages/Settings/SettingsBrandPane.hpp"
#include "Pages/Settings/SettingsCloudPane.hpp"
#include "Pages/Settings/SettingsGeneralPane.hpp"
#include "Pages/Settings/SettingsRecordingPane.hpp"
#include "Pages/Settings/SettingsShortcutsPane.hpp"
#include "Pages/Settings/SettingsTranscriptionPane.hpp"
#include "Pages/Settings/SpeechDownloads.hpp"
#include "Platform/Keychain/Keychain.hpp"
#include "Platform/Permissions/Permissions.hpp"
#include "Platform/Workspace/Workspace.hpp"
#include "QtMainExecutor.hpp"
#include "Speech/ParakeetHub.hpp"
#include "Share/ShareConstants.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/NotificationCenter.hpp"
#include "Update/UpdateChannel.hpp"
#include "Update/UpdateDesk.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>

namespace ostrel {

namespace {

constexpr const char* signInNotification = "ostrel.sign-in";

// The size is passed on because a string_view need not end in a null byte.
QString qtext(std::string_view value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Text wraps unless the caller turns that off, as link does. The palette is copied, changed and
// set back, so the colour applies to this label and not to its parent.
QLabel* label(const QString& content, double size, const QColor& color, QWidget* parent)
{
    auto* result = new QLabel(content, parent);
    result->setFont(ZephylTheme::font(size));
    result->setWordWrap(true);
    QPalette ink = result->palette();
    ink.setColor(QPalette::WindowText, color);
    result->setPalette(ink);
    return result;
}

// One pane's row in the navigation column: 34 pt, the title at 14 pt, the raised fill when shown.
class PaneButton final : public QAbstractButton {
public:
    PaneButton(SettingsPane pane, QWidget* parent)
        : QAbstractButton(parent)
    {
        // The text is set first, since the accessible name below is read back from it.
        setText(qtext(SettingsPanes::title(pane)));
        setObjectName(QString("settingsNav-").append(qtext(SettingsPanes::id(pane))));
        setAccessibleName(text());
        setCheckable(true);
        setFixedHeight(34);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    [[nodiscard]] QSize sizeHint() const override { return {200, 34}; }

protected:
    // QAbstractButton draws nothing of its own, so the fill, the weight and the text colour chosen
    // here are what tells the checked button from the others.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ZephylTheme::raised());
            painter.drawRoundedRect(QRectF(rect()), 7, 7);
        }
        painter.setFont(ZephylTheme::font(14, isChecked() ? ZephylTheme::Weight::medium : ZephylTheme::Weight::regular));
        painter.setPen(isChecked() ? ZephylTheme::text() : ZephylTheme::muted());
        // The text keeps 10 clear on both sides, which leaves 180 of the hinted width of 200.
        painter.drawText(QRectF(rect()).adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// A web link in the 13 pt cyan of the theme.
QLabel* link(const QString& title, const std::string& address, std::function<void(const std::string&)> open,
    QWidget* parent)
{
    auto* result = label(title, 13, ZephylTheme::cyan(), parent);
    result->setWordWrap(false);
    result->setTextFormat(Qt::RichText);
    // Both the address and the title are escaped, so a quote or an ampersand in either cannot end
    // the attribute or be taken for markup.
    result->setText(QString("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
                        .arg(QString::fromStdString(address).toHtmlEscaped(), ZephylTheme::cyan().name(),
                            title.toHtmlEscaped()));
    result->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label is also the context object of the connection, so the handler and the callback it
    // owns go away with the label.
    QObject::connect(result, &QLabel::linkActivated, result,
        [open = std::move(open)](const QString& url) { open(url.toStdString()); });
    return result;
}

// The desktop's folder dialog, modal over the page's window.
FolderChooser folderDialog(QWidget* owner)
{
    // The chooser is a stored function and could be called after its owner is gone. The guarded
    // pointer is null by then, and the dialog opens without a parent.
    QPointer<QWidget> guarded(owner);
    return [guarded](const QString& prompt, bool canCreate) -> std::optional<std::filesystem::path> {
        QFileDialog dialog(guarded ? guarded->window() : nullptr);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // A read-only dialog offers no "new folder".
        dialog.setOption(QFileDialog::ReadOnly, !canCreate);
        dialog.setLabelText(QFileDialog::Accept, prompt);
        // Cancelling and accepting with nothing selected give the same empty result, so a caller
        // has one case to handle. exec runs its own event loop, so other events are handled while
        // the dialog is open.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return std::filesystem::path(dialog.selectedFiles().front().toStdString());
    };
}

// Just these two variables are passed on. An unset one gets no entry in the map, while one set to
// nothing gets an entry with an empty value.
std::map<std::string, std::string> processEnvironment()
{
    std::map<std::string, std::string> environment;
    for (const char* name : {"OSTREL_PARAKEET_HUB", "OSTREL_PARAKEET_REPO"}) {
        if (const char* value = std::getenv(name))
            environment[name] = value;
    }
    return environment;
}

// The host check is needed besides the scheme: a bare scheme with nothing behind it is refused by
// it, and a file or mail address is refused by the scheme test.
bool isWebAddress(const std::string& address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "https" || url.scheme() == "http") && !url.host().isEmpty();
}

} // namespace

SettingsPage::SettingsPage(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_model(nullptr)
    , m_content(nullptr)
{
    setObjectName("settingsPage");
    // The defaults are written back into m_services, because later code such as run and buildAbout
    // uses these members without a check.
    if (!m_services.fileManager)
        m_services.fileManager = &FileManager::standard();
    if (!m_services.openURL)
        m_services.openURL = [](const std::string& url) {
            // The browser is started off the main thread: the call may wait for the desktop.
            BackgroundTasks::detached().launch([url] { (void)Workspace::standard().openURL(url); });
        };

    if (!m_services.permissions) {
        // The machine's, for the whole run: a read still under way may outlive the page.
        static const std::unique_ptr<Permissions> machine = Permissions::makeStandard();
        // The pointer is borrowed from the static above, which is made when the first page without
        // permissions of its own is built and then shared by later ones.
        m_services.permissions = machine.get();
    }
    // These two are resolved before the context because the reveal handler needs them too. It
    // takes the workspace pointer by value, and its reference capture names the runner itself, not
    // this local, so it stays valid after the constructor returns.
    Workspace* workspace = m_services.workspace ? m_services.workspace : &Workspace::standard();
    BackgroundTasks& background = m_services.background ? *m_services.background : BackgroundTasks::detached();
    // The values are matched to the context's members by position, so a new member must be added
    // at the same place here. The context lives on the heap behind m_context, and the panes keep
    // references to it. It copies openURL, so the default has to be set before this.
    m_context = std::make_unique<SettingsPaneContext>(SettingsPaneContext {m_services.studio, *m_services.fileManager,
        m_services.keychain ? *m_services.keychain : Keychain::standard(), *m_services.permissions, background,
        m_services.main ? *m_services.main : QtMainExecutor::shared(),
        m_services.chooseFolder ? m_services.chooseFolder : folderDialog(this), m_services.openURL,
        [workspace, &background](const std::filesystem::path& folder) {
            // The file manager is asked off the main thread: the call may wait for the desktop.
            background.launch([workspace, folder] { (void)workspace->reveal(folder); });
        },
        m_services.share, m_services.downloads ? *m_services.downloads : SpeechDownloads::shared(),
        m_services.hub ? m_services.hub : [] { return ParakeetHub::standard(processEnvironment()); }});
    // The share services keep a notification center of their own if they came with one; the page's
    // is just the fallback.
    if (!m_context->share.notifications)
        m_context->share.notifications = m_services.notifications;

    // run uses the pane pointers unchecked, and they are not made until buildPanes below. This
    // relies on the model asking for nothing before then; its open is called from showEvent.
    m_model = new SettingsPageModel(m_services.tab, [this](SettingsPageModel::Loader loader) {
        run(static_cast<int>(loader));
    }, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    row->addWidget(buildNavigation());
    // This creates m_content, which buildPanes needs, so it has to come first.
    row->addWidget(buildContent(), 1);

    connect(m_model, &SettingsPageModel::paneChanged, this, &SettingsPage::showPane);
    // A hidden page ignores activation, so coming back to the application while another page is
    // shown starts no reads here.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            m_model->applicationActivated();
    });
    if (m_services.notifications) {
        // The observer holds a guarded pointer, so a notification that arrives once the page is
        // gone does nothing. Both notifications share this handler, and the returned tokens are
        // kept for the destructor.
        auto sharing = [page = QPointer<SettingsPage>(this)](const Notification&) {
            if (page && page->isVisible())
                page->m_model->sharingChanged();
        };
        m_signInObserver = m_services.notifications->addObserver(signInNotification, sharing);
        m_accountObserver =
            m_services.notifications->addObserver(std::string(ShareConstants::accountNotification), sharing);
    }

    buildPanes(*m_content->parentWidget());
    // The panes are all hidden at this point and the model has not reported a change, so the first
    // one has to be shown by hand.
    showPane(m_model->pane());
}

// The column of pane buttons under the page's title, the version at its foot.
QWidget* SettingsPage::buildNavigation()
{
    SideColumn* navigation = sidebarColumn(240, this);
    navigation->setObjectName("settingsNav");
    navigation->setAccessibleName("Settings tabs");
    QVBoxLayout* nav = navigation->content();
    nav->setContentsMargins(Space::large, Space::sectionWide, Space::large, Space::sectionWide);
    nav->setSpacing(Space::hair);
    auto* title = new PageTitle("Settings", navigation);
    title->setContentsMargins(Space::medium, 0, Space::medium, Space::roomy);
    nav->addWidget(title);
    // The buttons stand in the order of allCases, and each is recorded by its pane so that
    // showPane can find it.
    for (const SettingsPane pane : SettingsPanes::allCases) {
        auto* button = new PaneButton(pane, navigation);
        connect(button, &QAbstractButton::clicked, this, [this, pane] {
            m_model->choose(pane);
            showPane(m_model->pane()); // the clicked button unchecks itself otherwise
        });
        m_buttons.emplace(pane, button);
        nav->addWidget(button);
    }
    nav->addSpacing(Space::mediumWide);
    // The stretch takes the spare height and so pushes the version lines to the foot of the
    // column.
    nav->addStretch(1);
    auto* version = label(QString("Ostrel ").append(QString::fromStdString(UpdateChannel::installedVersion())), 12,
        ZephylTheme::muted(), navigation);
    version->setObjectName("settingsNav-version");
    version->setContentsMargins(Space::medium, 0, Space::medium, 0);
    auto* edition = label(saidText("Native Mac · Stable"), 12, ZephylTheme::faint(), navigation);
    edition->setContentsMargins(Space::medium, 0, Space::medium, 0);
    nav->addWidget(version);
    nav->addSpacing(Space::hair);
    nav->addWidget(edition);
    return navigation;
}

// The scrolled column the shown pane sits in, at most 720 wide.
QWidget* SettingsPage::buildContent()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("settingsContent");
    // The holder follows the width of the viewport, so the content is laid out again on resizing
    // instead of scrolling sideways, until the column reaches its maximum.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(Space::pageWide, Space::pageSide, Space::pageWide, Space::pageSide);
    auto* column = new QWidget(holder);
    column->setMaximumWidth(720);
    // The layout belongs to the column widget, and the constructor gets that widget back through
    // parentWidget to make it the parent of the panes.
    m_content = new QVBoxLayout(column);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(Space::page);
    outer->addWidget(column, 1, Qt::AlignTop);
    outer->addStretch(0);
    scroll->setWidget(holder);
    return scroll;
}

// Every pane, hidden in the content column until chosen.
void SettingsPage::buildPanes(QWidget& column)
{
    // Above every pane: what settings.json holds reaches several of them.
    m_damagedSettings = new NoteLine({}, ZephylTheme::amber(), &column);
    m_damagedSettings->setObjectName("settingsDamaged");
    // Plain text shows the note as written, so a character in it that looks like markup is not
    // interpreted.
    m_damagedSettings->setTextFormat(Qt::PlainText);
    m_damagedSettings->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_damagedSettings->hide();
    m_content->addWidget(m_damagedSettings);
    m_general = new SettingsGeneralPane(*m_context, m_services.updates, &column);
    // m_prefs still holds its initial value here; the prefs loader replaces it and hands it over
    // again.
    m_general->setPrefs(m_prefs);
    m_recording = new SettingsRecordingPane(*m_context, m_recordingNote, &column);
    // The handler reads m_shortcuts when the signal comes, not now, so it can be connected before
    // the next line makes that pane. No folder may be saved in between.
    connect(m_recording, &SettingsRecordingPane::folderSaved, this, [this] { m_shortcuts->reloadDrafts(); });
    m_shortcuts = new SettingsShortcutsPane(*m_context, &column);
    m_brand = new SettingsBrandPane(*m_context, &column);
    // This pane gets the same m_recordingNote as the recording pane, so what one writes there the
    // other sees.
    m_cloud = new SettingsCloudPane(*m_context, m_recordingNote, &column);
    m_transcription = new SettingsTranscriptionPane(*m_context, &column);
    // This map is what showPane, the naming loop and the destructor go through, so a pane left out
    // of it would be neither laid out, shown nor deleted early. The About pane comes without a
    // parent and gets one when it is added to the layout.
    m_panes = {{SettingsPane::general, m_general}, {SettingsPane::recording, m_recording},
        {SettingsPane::shortcuts, m_shortcuts}, {SettingsPane::brand, m_brand}, {SettingsPane::cloud, m_cloud},
        {SettingsPane::transcription, m_transcription}, {SettingsPane::about, buildAbout()}};
    for (const auto& [pane, widget] : m_panes) {
        widget->setObjectName(QString("settingsPane-").append(qtext(SettingsPanes::id(pane))));
        widget->hide();
        m_content->addWidget(widget);
    }
    m_content->addStretch(1);
}

// Deleting a child widget also takes it out of its parent's list, so the base destructor does not
// delete the panes a second time.
SettingsPage::~SettingsPage()
{
    // The panes use the context and the shared note, which go before the page's children would.
    for (const auto& [pane, widget] : m_panes)
        delete widget;
    // The tokens were set only if there was a notification center, so without one there is nothing
    // to remove.
    if (!m_services.notifications)
        return;
    m_services.notifications->removeObserver(m_signInObserver);
    m_services.notifications->removeObserver(m_accountObserver);
}

SettingsPane SettingsPage::pane() const
{
    return m_model->pane();
}

void SettingsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window returns,
    // and do not count as opening. m_opened limits the model's open to one call in the page's
    // life, however often the page is hidden and shown.
    if (m_opened || event->spontaneous())
        return;
    m_opened = true;
    m_model->open();
}

// Buttons and panes are both set from the one argument, so they cannot disagree, and calling it
// again with the same pane is harmless. The buttons are in no exclusive group, which is why the
// others are unchecked here.
void SettingsPage::showPane(SettingsPane pane)
{
    for (const auto& [each, button] : m_buttons) {
        auto* paneButton = static_cast<QAbstractButton*>(button);
        paneButton->setChecked(each == pane);
        paneButton->update();
    }
    for (const auto& [each, widget] : m_panes)
        widget->setVisible(each == pane);
}

// The number is a Loader turned into an int by the constructor's callback, so it is cast straight
// back. There is no default label, and a value outside the enum does nothing.
void SettingsPage::run(int which)
{
    switch (static_cast<SettingsPageModel::Loader>(which)) {
    case SettingsPageModel::Loader::prefs:
        // The preferences are read right here on the calling thread and kept in m_prefs before the
        // pane gets them.
        m_prefs = UpdateDesk::loadPrefs(LegacyPaths {SourceBoard::defaultHome()}, UpdateChannel::cutover,
            *m_services.fileManager);
        m_general->setPrefs(m_prefs);
        return;
    case SettingsPageModel::Loader::drafts:
        m_shortcuts->reloadDrafts();
        return;
    case SettingsPageModel::Loader::recording: {
        const std::optional<std::string> damaged
            = LibraryDesk::damagedSettingsNote(LegacyPaths {SourceBoard::defaultHome()}, *m_services.fileManager);
        // The note is logged only when it differs from the one on show. The first damaged read
        // logs it, and a second with the same text does not; once a good read has emptied the
        // line, the same damage is logged again.
        if (damaged && pageText(*damaged) != m_damagedSettings->text())
            Log::write("Settings: " + *damaged);
        // Without damage the text is emptied as well as hidden, because the comparison above looks
        // at the text and not at the visibility.
        m_damagedSettings->setNote(pageText(damaged.value_or(std::string())));
        m_damagedSettings->setVisible(damaged.has_value());
        m_recording->reloadFolder();
        m_cloud->reloadCloud();
        return;
    }
    case SettingsPageModel::Loader::sharing:
        m_cloud->reloadSharing();
        return;
    case SettingsPageModel::Loader::brand:
        m_brand->reloadBrand();
        return;
    // This call only starts the read; the rows change later, when its result is posted back.
    case SettingsPageModel::Loader::permissions:
        m_general->currentPermissions();
        return;
    case SettingsPageModel::Loader::model:
        m_transcription->refreshModel();
        return;
    }
}

// The returned pane has no parent, so the caller has to place it. It holds fixed text, which is
// why no loader in run touches it.
QWidget* SettingsPage::buildAbout()
{
    auto* pane = new QWidget;
    auto* groups = new QVBoxLayout(pane);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(Space::page);

    auto* about = new SettingsGroup("About", pane);
    auto* version = new SettingsRow(QString("Ostrel ").append(QString::fromStdString(UpdateChannel::installedVersion())),
        QString::fromStdString(UpdateDesk::channelLine(UpdateChannel::cutover)), 64, false, nullptr, about);
    version->setObjectName("settingsAbout-version");
    about->addRow(version);
    groups->addWidget(about);

    auto* credits = new SettingsGroup("Transcription credits", pane);
    auto* lines = new QWidget(credits);
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(Space::largeWide, Space::largeWide, Space::largeWide, Space::largeWide);
    column->setSpacing(Space::regular);
    QLabel* attribution = label(saidText(SpeechDesk::attribution), 13, ZephylTheme::muted(), lines);
    attribution->setObjectName("settingsAbout-attribution");
    column->addWidget(attribution);
    const std::string modelPage = SpeechDesk::modelPage();
    const std::string packagePage(SpeechDesk::recognizerPage);
    // Both addresses must pass or the whole line is left out, so the dot between them never stands
    // beside a single link.
    if (isWebAddress(modelPage) && isWebAddress(packagePage)) {
        auto* links = new QWidget(lines);
        links->setObjectName("settingsAbout-links");
        auto* linkRow = new QHBoxLayout(links);
        linkRow->setContentsMargins(0, 0, 0, 0);
        linkRow->setSpacing(Space::small);
        // The callback is copied into each link. The constructor gave openURL a default before the
        // panes were built, so it can be called without a check.
        linkRow->addWidget(link("NVIDIA Parakeet TDT 0.6B v3", modelPage, m_services.openURL, links), 0, Qt::AlignVCenter);
        linkRow->addWidget(label("·", 13, ZephylTheme::faint(), links), 0, Qt::AlignVCenter);
        linkRow->addWidget(link("sherpa-onnx", packagePage, m_services.openURL, links), 0, Qt::AlignVCenter);
        linkRow->addStretch(1);
        column->addWidget(links);
    }
    credits->addRow(lines);
    groups->addWidget(credits);
    return pane;
}

} // namespace ostrel
