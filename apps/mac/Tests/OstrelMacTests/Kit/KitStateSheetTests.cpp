// Every kit control in each of its states (normal, under the pointer, pressed, with keyboard focus,
// disabled), side by side on one sheet kept as a screenshot at 1x and 2x. The pointer is moved
// there and the focus given with the keyboard's reason, one cell at a time, as a person would.
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitFocus.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/NavRail.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/PageNotes.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/ValueControls.hpp"
#include "QtTestApplication.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace ostrel {
namespace {

// The values double as column indexes into parts and cells, so states and stateNames below must
// keep this same order.
enum class State { normal, hover, pressed, focused, disabled };
constexpr std::array states{State::normal, State::hover, State::pressed, State::focused, State::disabled};
constexpr std::array stateNames{"Normal", "Hover", "Pressed", "Focused", "Disabled"};
constexpr QSize cellSize(210, 76);

// One line of the sheet. make runs once for each state, so every cell gets a control of its own
// and no state leaks into another cell.
struct Row {
    const char* name;
    std::function<QWidget*()> make;
    // The widget that takes the pointer, the press and the focus (the control itself, or a part of it).
    std::function<QWidget*(QWidget*)> part = [](QWidget* control) { return control; };
};

// The cast is unchecked and holds only because rows() pairs this function with the line that makes
// a PaperSegment. The line selects entry 1, so the part used here is an entry without the pill.
QWidget* segmentPart(QWidget* control)
{
    return static_cast<PaperSegment*>(control)->segment(0);
}

QWidget* firstTab(QWidget* control)
{
    return control->findChild<QAbstractButton*>("tab0");
}

// Builds a new table on each call. The sheet takes its controls from one call and the test its
// names from another, matching them by index, so the order must not depend on anything that
// changes between calls.
std::vector<Row> rows()
{
    // The returned maker holds copies of the title and the look, so it stays usable after rows()
    // has returned.
    const auto button = [](const QString& title, ButtonLook look) {
        return [title, look] { return static_cast<QWidget*>(new KitButton(title, look)); };
    };
    return {
        {"Outline", button("Choose folder", OutlineButtonStyle{})},
        {"Fill · signal", button("Record", FillButtonStyle::signal())},
        {"Fill · light", button("Export", FillButtonStyle::light())},
        {"Text", button("Cancel", TextButtonStyle{ZephylTheme::muted()})},
        {"Icon", button("⋯", IconButtonStyle{32, 7, Paper::track()})},
        {"Tag chip", button("Tutorial", TagChipStyle{false})},
        {"Filter pill", button("Starred", filterPillStyle(true))},
        {"Theme chip", button("Fill", ZephylChipStyle{false})},
        {"Switch", [] {
             auto* toggle = new KitToggle(KitToggle::Kind::switchTrack);
             toggle->setOn(true);
             return static_cast<QWidget*>(toggle);
         }},
        {"Check box", [] {
             auto* toggle = new KitToggle(KitToggle::Kind::checkBox, "Countdown");
             toggle->setOn(true);
             return static_cast<QWidget*>(toggle);
         }},
        {"Slider", [] {
             auto* slider = new PaperSlider(0.6, 0, 1, 0, ZephylTheme::signal(), "Volume");
             slider->setFixedWidth(170);
             return static_cast<QWidget*>(slider);
         }},
        {"Segment", [] {
             auto* segment = new PaperSegment({"Fit", "Fill", "Stretch"}, SegmentSize::medium, ZephylTheme::bg(), false);
             segment->setSelection(1);
             return static_cast<QWidget*>(segment);
         }, segmentPart},
        {"Tabs", [] {
             auto* tabs = new InspectorTabs({"Record", "Look"});
             tabs->setSelection(1);
             tabs->setFixedWidth(190);
             return static_cast<QWidget*>(tabs);
         }, firstTab},
        {"Paper field", [] {
             auto* field = new KitField(KitField::Kind::paper, "Stream key", true);
             field->setText("live_1234");
             field->setFixedWidth(180);
             return static_cast<QWidget*>(field);
         }},
        {"Theme field", [] {
             auto* field = new KitField(KitField::Kind::theme, "Search takes");
             field->setFixedWidth(180);
             return static_cast<QWidget*>(field);
         }},
        {"Rail row", [] { return static_cast<QWidget*>(new NavRailRow(ShellSection::library)); }},
        {"Page notes", [] { return static_cast<QWidget*>(new PageNotes("How the page works.")); },
            [](QWidget* control) { return control->findChild<QWidget*>("pageNotesHeader"); }},
        {"Combo box", [] {
             auto* combo = new QComboBox;
             combo->addItems({"30 frames per second", "60 frames per second"});
             return static_cast<QWidget*>(combo);
         }},
    };
}

// Tells whether the animations found at any depth below the window have finished. One with a loop
// count of -1 repeats for ever and is left out, since waiting for it would always end in a
// timeout.
bool settled(const QWidget& window)
{
    for (const QAbstractAnimation* animation : window.findChildren<QAbstractAnimation*>()) {
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1)
            return false;
    }
    return true;
}

// Owns the window with all the cells and brings them into their states. Some states last, such as
// disabled; hover and focus belong to one control at a time, so draw() has to picture those cells
// one after another.
struct Sheet {
    ZephylBackdrop window;
    // Both tables are indexed by line and then by State. The pointers are borrowed: the widgets
    // belong to the window and go with it.
    std::vector<std::array<QWidget*, states.size()>> parts;
    std::vector<std::array<QWidget*, states.size()>> cells;

    // Grid row 0 holds the headings and column 0 the names, so table line r in state s sits at
    // grid position (r + 1, s + 1).
    Sheet()
    {
        window.setObjectName("stateSheet");
        auto* grid = new QGridLayout(&window);
        grid->setContentsMargins(20, 16, 20, 16);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(0);
        for (std::size_t column = 0; column < states.size(); ++column)
            grid->addWidget(new Kicker(stateNames[column], ZephylTheme::muted()), 0, static_cast<int>(column) + 1, Qt::AlignCenter);
        int line = 1;
        for (const Row& row : rows()) {
            grid->addWidget(new QLabel(row.name), line, 0);
            // These references hold only until the next emplace_back, which may move the arrays;
            // that happens in the next pass of the loop.
            auto& rowParts = parts.emplace_back();
            auto& rowCells = cells.emplace_back();
            for (std::size_t column = 0; column < states.size(); ++column) {
                auto* cell = new QWidget;
                cell->setFixedSize(cellSize);
                auto* centre = new QGridLayout(cell);
                // The control is made without a parent; adding it to the cell's layout hands it to
                // the cell.
                QWidget* control = row.make();
                centre->addWidget(control, 0, 0, Qt::AlignCenter);
                grid->addWidget(cell, line, static_cast<int>(column) + 1);
                rowParts[column] = row.part(control);
                rowCells[column] = cell;
                // The whole control is disabled and not just its part, so its children go with it.
                if (states[column] == State::disabled)
                    control->setEnabled(false);
            }
            ++line;
        }
        testing::activate(window);
    }

    // Holds the pressed column's buttons down; a button that loses the focus lets go of itself.
    void press()
    {
        // setDown shows a button as pressed without emitting clicked, so nothing is triggered.
        // Parts that are not buttons, such as the slider, fail the cast and keep their normal
        // look.
        for (const auto& rowParts : parts) {
            if (auto* pressable = qobject_cast<QAbstractButton*>(rowParts[static_cast<std::size_t>(State::pressed)]))
                pressable->setDown(true);
        }
    }

    [[nodiscard]] QRect placeOf(const QWidget& widget) const
    {
        return QRect(widget.mapTo(&window, QPoint()), widget.size());
    }

    // Gives `part` the focus with the Tab key, from the control before it in the tab order.
    static void tabInto(QWidget& part)
    {
        // Walks back past widgets that Tab would skip: those without Tab focus, disabled or
        // hidden. The chain is a ring, so the test against part ends the walk when no other
        // candidate exists.
        QWidget* before = part.previousInFocusChain();
        while (before != &part && (!(before->focusPolicy() & Qt::TabFocus) || !before->isEnabled() || !before->isVisible()))
            before = before->previousInFocusChain();
        before->setFocus(Qt::OtherFocusReason);
        // A real Tab key makes Qt hand over the focus with the keyboard's reason, which the ring
        // depends on.
        QTest::keyClick(before, Qt::Key_Tab);
    }

    // Brings cell (row, column) into its state; only one control can be under the pointer or
    // hold the focus at a time.
    void enter(std::size_t row, State state)
    {
        // Only hover and focused need work here: normal is the untouched control, disabled is set
        // by the constructor and pressed by press().
        const std::size_t column = static_cast<std::size_t>(state);
        QWidget* part = parts[row][column];
        if (state == State::hover)
            QTest::mouseMove(&window, placeOf(*part).center());
        if (state == State::focused) {
            // (2, 2) lies in the sheet's margin of 20 by 16, so no control stays under the pointer
            // while another one shows its focus.
            QTest::mouseMove(&window, QPoint(2, 2));
            tabInto(*part);
        }
        EXPECT_TRUE(QTest::qWaitFor([this] { return settled(window); }));
    }

    // Draws the sheet at rest first, then brings each line into hover and focus in turn and paints
    // just that cell over the picture.
    QImage draw(double scale)
    {
        QTest::mouseMove(&window, QPoint(2, 2));
        window.setFocus(Qt::OtherFocusReason);
        // This must come after the window has taken the focus, because a button that loses the
        // focus would let go again. It is repeated for each picture, since the steps below move
        // the focus about.
        press();
        EXPECT_TRUE(QTest::qWaitFor([this] { return settled(window); }));
        QImage image = testing::renderAt(window, scale);
        QPainter painter(&image);
        for (std::size_t row = 0; row < parts.size(); ++row) {
            for (const State state : {State::hover, State::focused}) {
                enter(row, state);
                const QRect cell = placeOf(*cells[row][static_cast<std::size_t>(state)]);
                // The cell's corner is the target and its rectangle the source, so the new drawing
                // lands exactly on the old one.
                window.render(&painter, cell.topLeft(), QRegion(cell));
            }
        }
        painter.end();
        return image;
    }
};

TEST(KitStateSheetTests, EveryControlShowsEachStateAndItsRingOnlyForKeyboardFocus)
{
    Sheet sheet;
    // The pictures first: the clicks below change some controls (the notes open).
    for (const double scale : {1.0, 2.0})
        testing::saveScreenshot(sheet.draw(scale), QStringLiteral("control-states@%1x").arg(scale));
    const std::vector<Row> table = rows();
    for (std::size_t row = 0; row < table.size(); ++row) {
        // A std::string makes the comparisons below compare the text and not the pointers.
        const std::string name = table[row].name;
        SCOPED_TRACE(name);
        sheet.enter(row, State::focused);
        QWidget* focused = sheet.parts[row][static_cast<std::size_t>(State::focused)];
        ASSERT_TRUE(focused->hasFocus());
        // The stock combo box is the style's to draw, and the theme field shows its focus in its
        // own border.
        if (name == "Combo box" || name == "Theme field") {
            EXPECT_FALSE(KitFocus::showsRing(*focused));
            continue;
        }
        EXPECT_TRUE(KitFocus::showsRing(*focused));
        QWidget* normal = sheet.parts[row][static_cast<std::size_t>(State::normal)];
        // The click takes the focus from the focused column's control, so the checks below cover
        // both the new holder without a ring and the old one losing its own.
        QTest::mouseClick(normal, Qt::LeftButton, {}, normal->rect().center());
        EXPECT_TRUE(normal->hasFocus()) << "a click gives the focus";
        EXPECT_FALSE(KitFocus::showsRing(*normal)) << "but shows no ring";
        EXPECT_FALSE(KitFocus::showsRing(*focused));
    }
}

} // namespace
} // namespace ostrel
