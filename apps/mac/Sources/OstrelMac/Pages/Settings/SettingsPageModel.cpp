/*
 * Turns page events into loader runs and pane changes. open() and choose() compare the wanted pane
 * with m_pane and hand only a different one to change(), which records it, announces it, then
 * writes the tab where needed and starts that pane's loaders. Loaders are called through m_run on
 * the spot, so m_run must hold a callable before any event arrives.
 */
#include "Pages/Settings/SettingsPageModel.hpp"

namespace ostrel {

SettingsPageModel::SettingsPageModel(SettingsTab& tab, Run run, QObject* parent)
    : QObject(parent)
    , m_tab(tab)
    , m_run(std::move(run))
{
}

void SettingsPageModel::open()
{
    // Read before any loader runs, so the pane to open is settled by the tab as it stood on entry.
    const SettingsPane opened = SettingsPanes::forTab(m_tab);
    m_run(Loader::prefs);
    m_run(Loader::drafts);
    reloadRecording();
    m_run(Loader::brand);
    m_run(Loader::permissions);
    m_run(Loader::model);
    if (opened != m_pane)
        change(opened);
}

void SettingsPageModel::choose(SettingsPane pane)
{
    if (pane != m_pane)
        change(pane);
}

void SettingsPageModel::tabChanged()
{
    choose(SettingsPanes::forTab(m_tab));
}

void SettingsPageModel::applicationActivated()
{
    m_run(Loader::permissions);
}

void SettingsPageModel::sharingChanged()
{
    m_run(Loader::sharing);
}

void SettingsPageModel::change(SettingsPane pane)
{
    // Set before the signal, so a listener that calls choose() with this pane finds it current and
    // starts no second change.
    m_pane = pane;
    emit paneChanged(pane);
    switch (pane) {
    case SettingsPane::cloud:
        reloadRecording();
        return;
    case SettingsPane::transcription:
        m_run(Loader::model);
        return;
    case SettingsPane::general:
    case SettingsPane::recording:
    case SettingsPane::shortcuts:
    case SettingsPane::brand:
    case SettingsPane::about:
        break;
    }
    // The tab written here leads back to the pane already shown, so it changes nothing more.
    if (const std::optional<SettingsTab> tab = SettingsPanes::tabFor(pane); tab && *tab != m_tab)
        m_tab = *tab;
    switch (pane) {
    case SettingsPane::general:
        m_run(Loader::permissions);
        return;
    case SettingsPane::recording:
        reloadRecording();
        return;
    case SettingsPane::shortcuts:
        m_run(Loader::drafts);
        return;
    case SettingsPane::brand:
        m_run(Loader::brand);
        return;
    case SettingsPane::about:
    case SettingsPane::cloud:
    case SettingsPane::transcription:
        return;
    }
}

void SettingsPageModel::reloadRecording()
{
    m_run(Loader::recording);
    m_run(Loader::sharing);
}

} // namespace ostrel
