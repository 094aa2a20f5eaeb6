// The pieces of the project page that show one session source: the 16:9 tile of a screen, window
// or camera, the row of a microphone or the system sound with its level bar, and the small group
// on both that changes or removes the source. They draw what the page hands them; the page decides
// the picture, level and note of each from its model and sends the group's intents to it.
// Main thread.
#pragma once

#include "App/ProjectPageRules.hpp"

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;

namespace ostrel {

class KitButton;

// "Studio" when the studio carries the source, the change menu and the remove button.
class ProjectSourceControls final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<std::vector<ProjectPageRules::SourceChoice>()> choices;
        std::function<void(const ProjectSourcePick& candidate)> change;
        std::function<void()> remove;
    };
    ProjectSourceControls(const ResolvedSource& source, Actions actions, QWidget* parent = nullptr);
    void setLocked(bool locked);
    // The change menu as it opens now.
    [[nodiscard]] QMenu* buildMenu(QWidget* parent);
    [[nodiscard]] KitButton* changeButton() const { return m_change; }
    [[nodiscard]] KitButton* removeButton() const { return m_remove; }

private:
    Actions m_actions;
    KitButton* m_change;
    KitButton* m_remove;
};

// A screen, window or camera: its picture (or what stands in for it) under the controls and the
// "V<n>" label chip.
class ProjectVideoTile final : public QWidget {
    Q_OBJECT
public:
    enum class Show { notConnected, picture, placeholder };
    ProjectVideoTile(int number, const ResolvedSource& source, ProjectSourceControls* controls, QWidget* parent = nullptr);
    // A null image in picture mode leaves the background; `note` is drawn over it when not empty.
    void setContent(Show what, QImage image, const QString& note);
    [[nodiscard]] Show shown() const { return m_show; }
    [[nodiscard]] const QString& note() const { return m_note; }
    [[nodiscard]] bool hasPicture() const { return !m_image.isNull(); }
    [[nodiscard]] ProjectSourceControls* controls() const { return m_controls; }
    [[nodiscard]] QString labelText() const;

    // 16:9; the page sets each tile's height from the width of its grid column.
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProjectSourceControls* m_controls;
    QLabel* m_tag;
    QLabel* m_label;
    Show m_show = Show::placeholder;
    QImage m_image;
    QString m_note;
};

// A microphone or the system sound: "A<n>", its label, a caption and the level bar.
class ProjectAudioRow final : public QWidget {
    Q_OBJECT
public:
    ProjectAudioRow(int number, const ResolvedSource& source, ProjectSourceControls* controls, QWidget* parent = nullptr);
    void setLevel(double fraction, const QString& caption);
    [[nodiscard]] double fraction() const { return m_fraction; }
    [[nodiscard]] QString captionText() const;
    [[nodiscard]] ProjectSourceControls* controls() const { return m_controls; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProjectSourceControls* m_controls;
    QLabel* m_caption;
    QWidget* m_bar;
    double m_fraction = 0;
};

} // namespace ostrel
