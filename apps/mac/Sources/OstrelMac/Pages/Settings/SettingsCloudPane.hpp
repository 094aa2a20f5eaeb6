// The settings page's "Cloud & sharing" pane: the share account bar with the browser sign-in,
// the "Upload Quick recordings" switch (stored at once; a refused save turns it back and resumes
// nothing), and the Cloudflare R2 form saved by "Save R2", whose secret goes to the keychain and
// is never shown (a blank one keeps the saved one). The note line is the recording pane's.
// Main thread; nothing throws.
#pragma once

#include "Library/LibrarySettings.hpp"
#include "Pages/Settings/SettingsPaneKit.hpp"

#include <QWidget>

namespace ostrel {

class KitField;
class KitToggle;
class NoteLine;
class SettingsRow;
class ShareAccountControls;

class SettingsCloudPane final : public QWidget {
    Q_OBJECT
public:
    SettingsCloudPane(SettingsPaneContext& context, SettingsSharedNote& note, QWidget* parent = nullptr);

    // The R2 form as stored; a failed read leaves it as it is.
    void reloadCloud();
    // Whether a session is saved, and the stored upload choice (on when none).
    void reloadSharing();
    void signIn();
    void setAutoUpload(bool on);
    void saveCloud();

    [[nodiscard]] bool signedIn() const { return m_signedIn; }
    [[nodiscard]] bool autoUpload() const { return m_autoUpload; }
    [[nodiscard]] const CloudStorage& cloud() const { return m_cloud; }
    [[nodiscard]] ShareAccountControls& account() const { return *m_account; }

private:
    void showSharing();
    void showCloud();

    SettingsPaneContext& m_context;
    SettingsSharedNote& m_note;
    bool m_signedIn = false;
    bool m_autoUpload = true;
    CloudStorage m_cloud;
    ShareAccountControls* m_account;
    SettingsRow* m_sharingRow;
    QWidget* m_sharingHolder;
    KitToggle* m_upload;
    KitToggle* m_enabled;
    KitField* m_endpoint;
    KitField* m_bucket;
    KitField* m_region;
    KitField* m_accessKey;
    KitField* m_secret;
    NoteLine* m_noteLine;
};

} // namespace ostrel
