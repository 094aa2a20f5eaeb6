// The share account bar that the capture review, the library player, the go-live destinations
// and the settings cloud pane embed: the service's address, the signed-in account with "Sign out"
// (and, where the page asks, the "Upload Quick recordings" switch) or the browser "Sign in", and
// an optional recipient e-mail.
//
// The address and e-mail are the page's: the page sets them and hears every edit (and the
// default address the bar writes into a blank address) through the two signals. Every bar
// re-reads the saved session when it comes on screen and on "ostrel.sign-in" and
// "ostrel.account"; while signed in, each such refresh checks the session with the service once
// in the background and posts "ostrel.account" when none is left. Sign-out posts it too, so every
// bar in every window follows; a session file that could not be removed keeps the bar signed in
// and says why under it. A refused save of the upload switch puts the switch back and shows the
// refusal under it; uploads resume only after a save that held.
//
// Main thread; nothing throws (the session check runs on the background runner and reaches back
// through the main executor only to post).
#pragma once

#include "Home/LegacyPaths.hpp"
#include "Kit/ShareKitServices.hpp"

#include <QWidget>

#include <functional>

class QLabel;

namespace ostrel {

class KitButton;
class KitField;
class KitToggle;
class NoteLine;

class ShareAccountControls final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        LegacyPaths paths;
        QString note;     // a caption under the fields when not empty
        QString urlLabel; // "Ostrel URL" on most pages, "Base URL" on the go-live page
        bool showsUploadSwitch = true;
        std::function<void()> onSignIn;
    };

    ShareAccountControls(Options options, ShareKitServices services, QWidget* parent = nullptr);
    ~ShareAccountControls() override;

    void setBaseURL(const QString& text);
    [[nodiscard]] QString baseURL() const;
    void setEmail(const QString& text);
    [[nodiscard]] QString email() const;
    void setNote(const QString& text);

    [[nodiscard]] bool signedIn() const { return m_signedIn; }
    [[nodiscard]] const QString& account() const { return m_account; }
    [[nodiscard]] bool autoUpload() const { return m_autoUpload; }

    // Re-reads the saved session and the upload setting, writes the default address into a blank
    // one, and checks a saved session with the service in the background.
    void refresh();
    void signOut();
    // What flipping the switch does.
    void setAutoUpload(bool on);

signals:
    void baseURLEdited(const QString& text);
    void emailEdited(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] std::string shownBase() const;
    void checkSavedLogin();
    void apply();

    Options m_options;
    ShareKitServices m_services;
    QString m_account;
    bool m_signedIn = false;
    bool m_autoUpload = true;
    std::uint64_t m_signInObserver = 0;
    std::uint64_t m_accountObserver = 0;

    KitField* m_address;
    QWidget* m_signedInRows;
    QLabel* m_accountText;
    KitToggle* m_uploadSwitch;
    NoteLine* m_uploadError;
    NoteLine* m_signOutError;
    QWidget* m_signedOutRows;
    KitButton* m_signIn;
    KitField* m_email;
    QLabel* m_note;
};

} // namespace ostrel
