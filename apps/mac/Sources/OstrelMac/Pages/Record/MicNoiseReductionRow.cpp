/*
 * Shows the noise reduction switch with its problem note, and the buttons that start and stop a
 * microphone test. The handlers pass a request to the LookController or the test player and then
 * call refresh, which reads the state back, so the controls show what took effect and not what was
 * asked. A timer repeats refresh between showEvent and hideEvent. The compositor is held by
 * reference and must outlive the row, while the controller is held weakly and the player is shared
 * and may be null.
 */
#include "Pages/Record/MicNoiseReductionRow.hpp"

#include "Pages/PageText.hpp"
#include "Audio/MicMonitorPlayer.hpp"
#include "Composite/Compositor.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ValueControls.hpp"
#include "Controllers/LookController.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ostrel {

MicNoiseReductionRow::MicNoiseReductionRow(LookController& looks, Compositor& compositor,
    std::shared_ptr<MicMonitorPlayer> test, std::function<bool()> microphoneAvailable, const QString& help,
    QWidget* parent)
    : QWidget(parent)
    , m_looks(&looks)
    , m_compositor(compositor)
    , m_test(std::move(test))
    , m_microphoneAvailable(std::move(microphoneAvailable))
    , m_switch(new SwitchRow("Noise reduction", false, 36))
    , m_problem(new NoteLine({}, ZephylTheme::amber()))
    , m_hear(new KitButton("Hear it", TagChipStyle {false, 24, 9, 6}))
    , m_stop(new KitButton("Stop test", TagChipStyle {false, 24, 9, 6}))
    , m_testNote(new NoteLine({}, ZephylTheme::muted()))
    , m_timeline(new QTimer(this))
{
    setObjectName("micNoiseReductionRow");
    m_switch->setObjectName("noiseReductionSwitch");
    m_hear->setObjectName("hearIt");
    m_stop->setObjectName("stopTest");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::regular);
    m_switch->setToolTip(help);
    m_switch->toggle()->setAccessibleDescription(help);
    column->addWidget(m_switch);
    auto* helpText = new QLabel(help, this);
    helpText->setFont(ZephylTheme::font(12));
    helpText->setWordWrap(true);
    QPalette ink = helpText->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::muted());
    helpText->setPalette(ink);
    column->addWidget(helpText);
    column->addWidget(m_problem);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::regular);
    m_hear->setToolTip(saidText("Record 5 seconds of this microphone and play it back on this Mac."));
    buttons->addWidget(m_hear);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addWidget(m_testNote);
    connect(m_switch, &SwitchRow::setRequested, this, [this](bool on) {
        if (m_looks)
            m_looks->setMicNoiseReduction(on, m_compositor);
        // Runs even when the controller is gone, which sets the switch back to the compositor's
        // value.
        refresh();
    });
    connect(m_hear, &QAbstractButton::clicked, this, [this] {
        if (m_test)
            m_test->hear(m_compositor.microphoneMonitor());
        refresh();
    });
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        if (m_test)
            m_test->stop();
        refresh();
    });
    // Only the interval is set here; showEvent starts the timer, so a row that was never shown
    // does not poll.
    m_timeline->setInterval(250);
    connect(m_timeline, &QTimer::timeout, this, &MicNoiseReductionRow::refresh);
    refresh();
}

// The player is shared, so dropping this reference need not end a running test; it has to be
// stopped explicitly.
MicNoiseReductionRow::~MicNoiseReductionRow()
{
    if (m_test && m_test->busy())
        m_test->stop();
}

// Changes nothing in the compositor or the player, so it can run at any time and as often as
// needed.
void MicNoiseReductionRow::refresh()
{
    m_switch->setOn(m_compositor.micNoiseReduction());
    m_problem->setNote(QString::fromStdString(m_compositor.micNoiseReductionProblem()));
    const bool busy = m_test && m_test->busy();
    // The function is tested before it is called, since calling an empty std::function throws.
    // Without one, without a player or during a test the button stays disabled.
    m_hear->setEnabled(m_microphoneAvailable && m_microphoneAvailable() && m_test && !busy);
    m_stop->setVisible(busy);
    m_testNote->setNote(m_test ? QString::fromStdString(m_test->message()) : QString());
}

QString MicNoiseReductionRow::problemText() const
{
    return m_problem->text();
}

QString MicNoiseReductionRow::testText() const
{
    return m_testNote->text();
}

void MicNoiseReductionRow::showEvent(QShowEvent*)
{
    // Brings the row up to date at once; the first tick comes only 250 ms later.
    refresh();
    m_timeline->start();
}

void MicNoiseReductionRow::hideEvent(QHideEvent*)
{
    m_timeline->stop();
    if (m_test && m_test->busy())
        m_test->stop();
}

} // namespace ostrel
