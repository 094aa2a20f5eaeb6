/*
 * Builds the section once, then lets redraw copy the model's state into the switch, the sentence
 * and the problem line. Only the row of actions is made anew, and only when the installer's kind
 * or its outstanding activation has changed. Clicks call the model and then redraw; the
 * controller's change signal leads to the same redraw. The model is asked to refresh when the
 * section is shown, and when the application becomes active while it is visible.
 */
#include "Pages/Settings/VirtualCameraSettingsSection.hpp"

#include "Kit/BusyIndicator.hpp"
#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Settings/SettingsPaneKit.hpp"
#include "Controllers/VirtualCameraController.hpp"
#include "VirtualCamera/VirtualCameraSettings.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ostrel {

namespace {

using Kind = VirtualCameraInstallState::Kind;

OutlineButtonStyle outline()
{
    return OutlineButtonStyle {28, 7, 12, ZephylTheme::Weight::medium, 12};
}

} // namespace

VirtualCameraSettingsSection::VirtualCameraSettingsSection(VirtualCameraController& camera, VirtualCameraSettings& model,
    std::function<std::string()> outputProblem, QWidget* parent)
    : QWidget(parent)
    , m_camera(camera)
    , m_model(model)
    , m_outputProblem(std::move(outputProblem))
{
    setObjectName("virtualCameraSection");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new SettingsGroup("Ostrel Camera", this);
    auto* body = new QWidget(group);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(Space::largeWide, Space::largeWide, Space::largeWide, Space::largeWide);
    stack->setSpacing(Space::mediumWide);

    auto* top = new QHBoxLayout;
    top->addWidget(SettingsPaneKit::text("Enable Ostrel Camera", 14, ZephylTheme::text(), body), 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addSpacing(Space::mediumWide);
    m_switch = new KitToggle(KitToggle::Kind::switchTrack, {}, body);
    m_switch->setObjectName("virtualCamera-enabled");
    m_switch->setAccessibleName("Enable Ostrel Camera");
    m_switch->setAccessibleDescription("Shows the same picture as a recording in camera apps.");
    top->addWidget(m_switch, 0, Qt::AlignVCenter);
    stack->addLayout(top);
    // The click is only a request: redraw sets the switch from the model, so it shows what the
    // model holds rather than what was clicked.
    connect(m_switch, &KitToggle::toggleRequested, this, [this](bool on) {
        m_model.setEnabled(on);
        redraw();
    });

    stack->addWidget(SettingsPaneKit::text(
        "Shows the same picture as a recording. The picture runs while Ostrel Camera is on.", 12, ZephylTheme::muted(), body));
    m_state = SettingsPaneKit::text({}, 12, ZephylTheme::text(), body);
    m_state->setObjectName("virtualCamera-state");
    m_state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(m_state);
    m_problem = SettingsPaneKit::text({}, 12, Paper::danger(), body);
    m_problem->setObjectName("virtualCamera-problem");
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(m_problem);
    m_actions = new QWidget(body);
    m_actions->setObjectName("virtualCamera-actions");
    new FlowLayout(8, m_actions);
    stack->addWidget(m_actions);
    stack->addWidget(SettingsPaneKit::text(pageText(VirtualCameraSettings::videoOnlyNote), 12, ZephylTheme::muted(), body));
    group->addRow(body);
    outer->addWidget(group);

    // Must exist before the first redraw at the end of the constructor, which starts or stops it.
    // The problem text comes from a plain function that announces no change, so it has to be
    // polled.
    m_problemTimer = new QTimer(this);
    m_problemTimer->setInterval(1000);
    connect(m_problemTimer, &QTimer::timeout, this, &VirtualCameraSettingsSection::showProblem);
    connect(&m_camera, &VirtualCameraController::changed, this, &VirtualCameraSettingsSection::redraw);
    // A hidden section skips this, as showEvent refreshes it later.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            m_model.refresh();
    });
    redraw();
}

void VirtualCameraSettingsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.refresh();
    redraw();
}

void VirtualCameraSettingsSection::redraw()
{
    const VirtualCameraInstaller& installer = m_model.installer();
    m_switch->setOn(m_model.enabled());
    const QString sentence = pageText(installer.state().text());
    m_state->setText(sentence);
    m_state->setAccessibleName(QString("Camera status: ").append(sentence));
    if (m_model.deliversFrames()) {
        // start() on a running timer begins the 1000 ms anew, so frequent redraws would keep
        // pushing the next reading back.
        if (!m_problemTimer->isActive())
            m_problemTimer->start();
        showProblem();
    } else {
        // With the polling stopped nothing would replace an old problem, so it is cleared here.
        m_problemTimer->stop();
        m_problem->clear();
        m_problem->hide();
    }
    rebuildActions();
}

void VirtualCameraSettingsSection::showProblem()
{
    // The timer can fire after the frames have stopped but before a redraw, hence the second look
    // at deliversFrames. An empty function counts as no problem.
    const QString problem = m_model.deliversFrames() && m_outputProblem ? pageText(m_outputProblem()) : QString();
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
}

void VirtualCameraSettingsSection::rebuildActions()
{
    const VirtualCameraInstaller& installer = m_model.installer();
    const Kind kind = installer.state().kind();
    // Same state, same buttons: only "Try again"'s enabled state follows the outstanding activation.
    const int shown = static_cast<int>(kind) * 2 + (installer.activationOutstanding() ? 1 : 0);
    // The key gives each pair its own number: a kind numbered 3 yields 6, or 7 with an activation
    // outstanding. m_shownActions starts at -1, so the first call builds the row.
    if (shown == m_shownActions)
        return;
    m_shownActions = shown;
    // Direct children only, because deleting one also deletes what is inside it; a recursive list
    // would still hold pointers to those.
    for (QWidget* child : m_actions->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    QLayout* row = m_actions->layout();
    // A plain function rather than a pointer to a member of the model: the sanitizer build's
    // checks of a call through such a pointer crashed in this slot.
    auto button = [this, row](const QString& title, const char* name, std::function<void(VirtualCameraSettings&)> action) {
        auto* made = new KitButton(title, outline(), m_actions);
        made->setObjectName(name);
        connect(made, &KitButton::clicked, this, [this, action = std::move(action)] {
            action(m_model);
            redraw();
        });
        row->addWidget(made);
        return made;
    };
    switch (kind) {
    // No action is offered for these two, so the row stays empty and is hidden at the end.
    case Kind::notBundled:
    case Kind::restartRequired:
        break;
    case Kind::notInstalled:
        button("Install", "virtualCamera-install", [](VirtualCameraSettings& model) { model.retry(); });
        break;
    case Kind::installing:
    case Kind::updating:
    case Kind::removing: {
        // A step from installing to updating changes the kind, so a new spinner is made and its
        // accessible name follows the new sentence.
        auto* spinner = new BusyIndicator(16, m_actions);
        spinner->setObjectName("virtualCamera-busy");
        spinner->setAccessibleName(pageText(installer.state().text()));
        row->addWidget(spinner);
        break;
    }
    case Kind::needsApproval:
        // When the activation ends and the kind stays the same, the key drops from odd to even, so
        // the row is rebuilt with the button enabled.
        button("Try again", "virtualCamera-retry", [](VirtualCameraSettings& model) { model.retry(); })
            ->setEnabled(!installer.activationOutstanding());
        break;
    case Kind::installed:
        button("Remove Ostrel Camera", "virtualCamera-remove", [](VirtualCameraSettings& model) { model.remove(); });
        break;
    case Kind::needsAppInApplications:
    case Kind::failed:
        button("Try again", "virtualCamera-retry", [](VirtualCameraSettings& model) { model.retry(); });
        break;
    }
    // An empty row is hidden, since a visible one would still take the stack's spacing.
    m_actions->setVisible(!m_actions->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
}

} // namespace ostrel
