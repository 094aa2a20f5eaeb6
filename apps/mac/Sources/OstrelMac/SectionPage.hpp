// The page frame a window shows for a section whose own page is not built yet: the bar with the
// page's title, and on the quick and studio pages the live program picture with the camera bubble,
// the count-down and the record status line, which follow the controller. Main thread.
#pragma once

#include "App/ShellModel.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;

namespace ostrel {

class BubblePicture;
class DisplayPreview;
class StudioMenu;

class SectionPage final : public QWidget {
    Q_OBJECT
public:
    SectionPage(ShellSection section, std::shared_ptr<DisplayPreview> preview, StudioMenu& menu,
        QWidget* parent = nullptr);

    [[nodiscard]] ShellSection section() const { return m_section; }
    // The picture on the record pages, none on the others.
    [[nodiscard]] BubblePicture* picture() const { return m_picture; }
    // "3", "2" or "1" while counting down, else empty.
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QString recordNoteText() const;

private:
    void refresh();

    ShellSection m_section;
    QPointer<StudioMenu> m_menu;
    BubblePicture* m_picture = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_recordNote = nullptr;
};

} // namespace ostrel
