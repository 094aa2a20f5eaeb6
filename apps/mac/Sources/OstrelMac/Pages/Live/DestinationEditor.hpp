// The sheet in which the presenter adds or edits a live destination. It works on its own copy of
// the draft: the platform (a change resets the name when it was the old platform's, the address,
// the key and the chat target), name, address, the stream key or bearer token (masked unless
// revealed), the chat target of platforms with chat, the YouTube API key and the platform sign-in.
// Save hands the draft to the page; a failure stays open with the page's sentence under the form.
// Every close, saved or not, wipes the key and the API key from the editor. Main thread.
#pragma once

#include "Live/DestinationDraft.hpp"

#include <QDialog>

#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ostrel {

class KitButton;
class KitField;
class NoteLine;
class PlatformAccountConnector;

class DestinationEditor final : public QDialog {
    Q_OBJECT
public:
    // Throws LiveEndpointError or StreamPresetError with a sentence to show, or anything else.
    using Save = std::function<void(const DestinationDraft&)>;

    DestinationEditor(DestinationDraft draft, Save onSave, PlatformAccountConnector& connector, QWidget* parent = nullptr);
    ~DestinationEditor() override;

    [[nodiscard]] const DestinationDraft& draft() const { return m_draft; }
    [[nodiscard]] bool revealed() const { return m_reveal; }
    [[nodiscard]] bool connecting() const { return m_connecting; }
    [[nodiscard]] QString message() const;
    // The platform picker's choice, as a presenter would pick it.
    void choose(DestinationChoice choice);
    void setReveal(bool reveal);
    void signIn();
    void save();

protected:
    void done(int result) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The form's parts, top to bottom.
    [[nodiscard]] QHBoxLayout* buildPlatformRow();
    void addServerFields(QVBoxLayout& form);
    [[nodiscard]] QWidget* buildChat();
    [[nodiscard]] QWidget* buildYouTubeKey();
    [[nodiscard]] QHBoxLayout* buildButtons();
    void refresh();
    void wipe();

    DestinationDraft m_draft;
    Save m_onSave;
    PlatformAccountConnector& m_connector;
    bool m_reveal = false;
    bool m_connecting = false;

    QLabel* m_title;
    QComboBox* m_platform;
    KitField* m_name;
    KitField* m_url;
    QLabel* m_keyHelp;
    QLineEdit* m_key;
    KitButton* m_eye;
    QWidget* m_chat;
    QLabel* m_chatHelp;
    KitField* m_chatTarget;
    QWidget* m_youtube;
    QLineEdit* m_apiKey;
    KitButton* m_signIn;
    NoteLine* m_message;
    KitButton* m_saveButton;
    KitButton* m_cancel;
};

} // namespace ostrel
