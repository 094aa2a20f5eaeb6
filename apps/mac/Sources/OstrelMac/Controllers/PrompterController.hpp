// The prompter's state in the studio: whether its window is open and which X window it is (kept
// out of every capture), the current project's script with its pause, the anchor it was loaded
// under, the note of its last failure, and a script whose save failed, kept in memory until a save
// under its anchor holds or the studio quits. At the quit that script is saved once more and, refused
// again, written to a file (PrompterLeftover); the next start finds the file and offers to save it
// into the current project or to dismiss it. StudioMenu owns it and routes the menu's prompter
// commands here.
//
// Main thread only. No failure leaves an operation: it becomes `note`.
#pragma once

#include "Controllers/StudioConcern.hpp"
#include "Library/PrompterAnchor.hpp"
#include "Library/PrompterScript.hpp"
#include "Studio/PrompterLeftover.hpp"
#include "Studio/PrompterSave.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class PrompterController final : public StudioConcern {
    Q_OBJECT
public:
    // Told the X windows every studio window's capture must leave out as the prompter's (none or one).
    using KeepOut = std::function<void(const std::vector<std::uint32_t>& windows)>;

    explicit PrompterController(KeepOut keepOut = {}, QObject* parent = nullptr);

    [[nodiscard]] bool isOpen() const { return m_open; }
    // The prompter window says it has closed (false), and forgets the loaded anchor with it.
    void setOpen(bool open);
    [[nodiscard]] const std::optional<std::uint32_t>& windowID() const { return m_windowID; }
    // The script's text as the prompter window shows it: while one types there, what is typed,
    // though it reaches the catalog only with the window's next save.
    [[nodiscard]] const std::string& text() const { return m_text; }
    [[nodiscard]] bool paused() const { return m_paused; }
    [[nodiscard]] const PrompterScript& script() const { return m_script; }
    [[nodiscard]] const std::string& note() const { return m_note; }
    [[nodiscard]] const std::optional<PrompterAnchor>& anchor() const { return m_anchor; }

    void open();
    void pause();
    // Keeps the prompter window (none: it went away) out of every window's capture.
    void noteCapture(std::optional<std::uint32_t> windowID);
    // The current project's script as the catalog holds it: the one in effect while the prompter
    // is closed, so the record page's tab shows it from the studio's start. An open prompter and a
    // script kept unsaved stay as they are.
    void noteStored(const PrompterScript& script);
    // The open prompter window's script was typed into; `text` follows it, nothing is saved.
    void noteTyped(std::string text);
    PrompterScript load();
    // Under `anchor`, else the loaded anchor; false (and the reason in note) on failure.
    bool save(const PrompterScript& script, const std::optional<PrompterAnchor>& anchor = std::nullopt);
    // A closing prompter whose save failed (`reason`) leaves its script here: it becomes `script`,
    // the next load of the same anchor opens it again, and note says it was not saved. It lives
    // until a save under that anchor holds or the studio ends.
    void keep(const PrompterSave& unsaved, const std::string& reason);
    // The sentence keep leaves in note.
    [[nodiscard]] static std::string keptNote(const PrompterSave& unsaved, const std::string& reason);

    // At the quit, once the prompter window has closed: a kept script is saved once more and,
    // refused again, its text is written to a file (not an empty text); the log says where. The
    // file written, if any.
    std::optional<std::filesystem::path> keepAtQuit();
    // At the start: the file a quit left, if there is one; the log says where.
    void findLeftover();
    [[nodiscard]] bool hasLeftover() const { return m_leftover.has_value(); }
    // The sentence that tells of the file; empty without one.
    [[nodiscard]] std::string leftoverNote() const;
    // The file's text becomes the current project's script, its other settings kept; once stored
    // the file goes. False (the reason in note) when the catalog refuses it.
    bool saveLeftover();
    // The file goes without being saved.
    void dismissLeftover();

private:
    void show(const PrompterScript& script, std::string note);

    KeepOut m_keepOut;
    bool m_open = false;
    std::optional<std::uint32_t> m_windowID;
    std::string m_text;
    bool m_paused = false;
    PrompterScript m_script = PrompterScript::standard;
    std::string m_note;
    std::optional<PrompterAnchor> m_anchor;
    std::optional<PrompterSave> m_kept;
    std::optional<PrompterLeftover::Found> m_leftover;
};

} // namespace ostrel
