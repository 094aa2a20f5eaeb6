// The studio window at its smallest on the tests' X server, each page's notes in their longest
// real form: a sentence that says what happened is read whole without hovering, broken over the
// lines its place holds, only a file name shortened and with an ellipsis. The editor's side-file
// note of a take with a 60-character name (which the bar and the take's header shorten with an
// ellipsis), its note on a movie that is no plain file, an edit of two takes and an image as it
// exports and once exported, a transcription that fails (and the card while it runs), and the
// quick review's export refused by ffmpeg with words that are not UTF-8 (and its volume handle
// beside Mute). Take names there keep the date and time that tell a day's takes apart on the
// Library's cards, the header of the take it opens and the quick review's title, and only the rest
// of a long name is shortened. Each is kept as a screenshot of the window.
#include "StudioApplication.hpp"

#include "Capture/SourceBoard.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Home/LegacyPaths.hpp"
#include "Pages/Editor/EditorPage.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/Library/LibraryPage.hpp"
#include "Pages/Library/LibraryPlayerPane.hpp"
#include "Pages/Library/TakeCard.hpp"
#include "Kit/ElidedLine.hpp"
#include "Pages/Quick/QuickPage.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/TakeVolumeControls.hpp"
#include "Pages/Quick/QuickReviewPane.hpp"
#include "ShellView.hpp"
#include "ShellWindow.hpp"
#include "Support/FileManager.hpp"
#include "Takes/CompositorClip.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/TakeNames.hpp"
#include "Takes/TakePaths.hpp"

#include "NoPlainFile.hpp"
#include "QtTestApplication.hpp"
#include "ShownSentence.hpp"
#include "TakeFixtures.hpp"
#include "UnreadableMovie.hpp"
#include "QtWait.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool handled(const std::function<bool()>& condition, std::chrono::milliseconds within = 10s)
{
    return testing::untilHandled(condition, within);
}

// The shown note named `name` on the window's page, once there is one.
// (Its whole sentence is its tooltip.)
QLabel* shownNoteLabel(const ShellWindow& window, const char* name)
{
    QLabel* found = nullptr;
    (void)handled([&] {
        found = nullptr;
        for (QLabel* note : window.view().pageWidget()->findChildren<QLabel*>(QString::fromUtf8(name)))
            if (note->isVisible() && !note->toolTip().isEmpty())
                found = note;
        return found != nullptr;
    });
    return found;
}

void clickShown(ShellWindow& window, const char* name)
{
    QAbstractButton* found = nullptr;
    const bool shown = handled([&] {
        for (QAbstractButton* button : window.view().pageWidget()->findChildren<QAbstractButton*>(QString::fromUtf8(name)))
            if (button->isVisible() && button->isEnabled())
                found = button;
        return found != nullptr;
    });
    if (!shown)
        (void)testing::saveScreenshot(window.grab().toImage(), QStringLiteral("notes-smallest-no-%1").arg(name));
    ASSERT_TRUE(shown) << name;
    QTest::mouseClick(found, Qt::LeftButton);
}

// The window at its smallest size, as far as a person can drag it in.
void makeSmallest(ShellWindow& window)
{
    window.resize(1, 1);
    ASSERT_TRUE(handled([&] { return window.size() == window.minimumSize(); }));
    ASSERT_EQ(window.size(), QSize(960, 661));
}

// The first widget between `widget` and the window that cuts it short, by class and name; empty
// when it is drawn whole.
std::string cutBy(const QWidget& widget, const QWidget& window)
{
    for (const QWidget* above = widget.parentWidget(); above && above != &window; above = above->parentWidget()) {
        if (!QRect(QPoint(), above->size()).contains(QRect(widget.mapTo(above, QPoint()), widget.size())))
            return std::string(above->metaObject()->className()) + " " + above->objectName().toStdString();
    }
    return {};
}

// The note named `name` says `sentence` whole, its lines inside its place and its place inside the
// window; the window is kept as the screenshot `shot`.
void expectSaidWhole(ShellWindow& window, const char* name, const std::string& sentence, const char* shot)
{
    SCOPED_TRACE(name);
    QLabel* note = shownNoteLabel(window, name);
    ASSERT_NE(note, nullptr) << "no note says " << sentence;
    QApplication::processEvents();
    EXPECT_EQ(note->toolTip().toStdString(), sentence);
    EXPECT_EQ(testing::unsaidWord(note->text().toStdString(), sentence), "") << note->text().toStdString();
    EXPECT_LE(note->heightForWidth(note->width()), note->height()) << "a line below the note's place";
    const QRect placed(note->mapTo(&window, QPoint()), note->size());
    EXPECT_TRUE(window.rect().contains(placed)) << "the note leaves the window";
    EXPECT_EQ(cutBy(*note, window), "");
    (void)testing::saveScreenshot(window.grab().toImage(), QString::fromUtf8(shot));
}

// The editor's bar and its take's header give a long take name the room they have: each is drawn
// whole inside the window, the name shortened at its end with an ellipsis, and "Takes /" whole.
void expectNamesShortened(ShellWindow& window, const std::string& stem)
{
    QApplication::processEvents();
    const QWidget* page = window.view().pageWidget();
    const auto* menu = page->findChild<KitButton*>("editorTakeMenu");
    const auto* title = page->findChild<QLabel*>("editorTakeTitle");
    const auto* breadcrumb = page->findChild<QLabel*>("editorBreadcrumb");
    ASSERT_TRUE(menu && title && breadcrumb);
    const struct {
        const char* label;
        const QWidget* widget;
        QString shown;
    } names[] = {{"the bar's take", menu, menu->shownText()}, {"the take's header", title, title->text()}};
    for (const auto& name : names) {
        SCOPED_TRACE(name.label);
        EXPECT_EQ(cutBy(*name.widget, window), "");
        EXPECT_TRUE(window.rect().contains(QRect(name.widget->mapTo(&window, QPoint()), name.widget->size())));
        EXPECT_TRUE(name.shown.endsWith(QStringLiteral("\u2026"))) << name.shown.toStdString();
        EXPECT_TRUE(QString::fromStdString(stem).startsWith(name.shown.chopped(1))) << name.shown.toStdString();
        EXPECT_GE(name.shown.size(), 20) << "the take's date stays";
    }
    EXPECT_EQ(breadcrumb->text(), QStringLiteral("Takes /"));
    EXPECT_EQ(cutBy(*breadcrumb, window), "");
}

// `line` shows its name inside the window, whole or shortened at its end with an ellipsis, and
// either way keeps the date and time the name begins with, which tell the takes of a day apart.
void expectNameKeepsItsDate(const ShellWindow& window, const ElidedLine& line)
{
    const QString& name = line.fullText();
    SCOPED_TRACE(name.toStdString());
    const std::string text = name.toStdString();
    const QString dated = QString::fromStdString(text.substr(0, TakeNames::datedLength(text)));
    ASSERT_FALSE(dated.isEmpty()) << "a name that begins with no date";
    const QString shown = line.text();
    EXPECT_TRUE(shown == name || (shown.endsWith(QStringLiteral("\u2026")) && name.startsWith(shown.chopped(1))))
        << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(dated)) << shown.toStdString();
    EXPECT_EQ(cutBy(line, window), "");
    EXPECT_TRUE(window.rect().contains(QRect(line.mapTo(&window, QPoint()), line.size())));
}

TakeFile listedTake(EditorPageModel& model, const std::string& stem)
{
    (void)handled([&] { return !model.reloading(); });
    for (const auto& take : model.state().takes)
        if (take.url.stem() == stem)
            return take;
    ADD_FAILURE() << "no take " << stem;
    return {};
}

// A speech helper that fails after a moment, as one whose model will not load does.
void failingSpeechHelper(const fs::path& home)
{
    const fs::path helper = home / "bin" / "zephyl-parakeet";
    testing::writeText(helper, "#!/bin/sh\nsleep 2\necho 'the model could not be loaded' >&2\nexit 3\n");
    fs::permissions(helper, fs::perms::owner_all);
    for (const char* file : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
        testing::writeText(home / "model" / file, "x");
    ::setenv("OSTREL_PARAKEET_BIN", helper.c_str(), 1);
    ::setenv("OSTREL_PARAKEET_MODEL", (home / "model").c_str(), 1);
}

TEST(NotesInsideTheSmallestWindowIntegration, EveryNoteSaysItsWholeSentence)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const fs::path home = SourceBoard::defaultHome();
    const LegacyPaths paths {home};
    const std::string sideStem = "take-2026-12-29-0930-interview-with-the-launch-team-and-host";
    const std::string editStem = "take-2026-12-29-1015-product-walkthrough-for-the-sales-group";
    ASSERT_EQ(sideStem.size(), 60u);
    ASSERT_EQ(editStem.size(), 60u);
    testing::writeText(paths.dotOstrel() / "editor-mode.txt", "sequence");
    for (const std::string& stem : {sideStem, editStem, std::string("second"), std::string("unplayable")})
        testing::makeTake(paths.dotOstrel() / (stem + ".mp4"), 2, 320, 180);
    const fs::path logo = home / "logo.png";
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(QString::fromStdString(logo.string())));

    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    const std::string id = window.view().windowID();
    ASSERT_NO_FATAL_FAILURE(makeSmallest(window));

    studio.menu().open(ShellSection::editor, id);
    auto* editor = qobject_cast<EditorPage*>(window.view().pageWidget());
    ASSERT_NE(editor, nullptr);
    EditorPageModel& model = editor->model();
    model.reload();
    ASSERT_TRUE(handled([&] { return !model.reloading() && model.state().takes.size() == 4; }));

    // A history that is a named pipe, beside a take with a long name.
    {
        const TakeFile take = listedTake(model, sideStem);
        const fs::path undo = TakePaths::sibling(take.url, "edit-undo.json");
        const testing::PlantedEntries planted(testing::NoPlainFile::namedPipe, {undo});
        model.pick(take);
        expectSaidWhole(window, "editorDamage", undo.filename().string() + " is not a plain file; the next edit replaces it",
            "notes-smallest-editor-side-file");
        expectNamesShortened(window, sideStem);
        model.closeTake();
    }

    // A movie that is a named pipe.
    {
        const TakeFile take = listedTake(model, "unplayable");
        const testing::PlantedMovie planted(testing::UnreadableMovie::namedPipe, take.url);
        model.pick(take);
        expectSaidWhole(window, "editorMessage",
            take.url.filename().string() + " in " + take.url.parent_path().string() + " is not a plain file and was left as it is",
            "notes-smallest-editor-pipe-movie");
        model.closeTake();
    }

    // An edit of two takes and an image, exported with the Export button.
    const TakeFile edit = listedTake(model, editStem);
    model.pick(edit);
    model.addTake(listedTake(model, "second"));
    (void)EditSequence::placeClip(CompositorClip("logo", "image", 1, 0, 1000, logo.string(), 1.0), edit.url,
        FileManager::standard());
    model.pick(edit);
    ASSERT_TRUE(handled([&] { return !model.reloading(); }));
    clickShown(window, "editorExport");
    expectSaidWhole(window, "editorMessage", "Exporting 2 takes and an image.", "notes-smallest-editor-exporting");
    ASSERT_TRUE(handled([&] { return !model.state().exporting; }, 120s));
    expectSaidWhole(window, "editorExportDone", "Exported 2 takes and an image to " + editStem + "-export.mp4.",
        "notes-smallest-editor-exported");

    // A transcription whose helper fails: the card while it runs, then the failure.
    failingSpeechHelper(home);
    clickShown(window, "editorTranscribe");
    ASSERT_TRUE(handled([&] { return model.state().transcribing; }));
    QLabel* card = shownNoteLabel(window, "transcribeElapsed");
    ASSERT_NE(card, nullptr);
    expectSaidWhole(window, "transcribeElapsed", card->toolTip().toStdString(), "notes-smallest-editor-transcribing");
    EXPECT_TRUE(card->toolTip().startsWith("Transcribing on this ")) << card->toolTip().toStdString();
    ASSERT_TRUE(handled([&] { return !model.state().transcribing; }, 60s));
    ASSERT_FALSE(model.state().transcribeNote.empty());
    expectSaidWhole(window, "transcribeNote", model.state().transcribeNote, "notes-smallest-editor-transcription-failed");
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
    model.closeTake();

    // The quick review's export, refused by an ffmpeg that names a file in Latin-1.
    const fs::path bin = home / "bin";
    testing::writeText(bin / "ffmpeg",
        "#!/bin/sh\nprintf 'Error opening output file /tmp/caf\\351 export of the review.mp4: Permission denied\\n' >&2\nexit 1\n");
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    fs::create_symlink("/usr/bin/ffprobe", bin / "ffprobe");
    ::setenv("FFMPEG_PATH", (bin / "ffmpeg").c_str(), 1);
    const fs::path reviewed = listedTake(model, sideStem).url;
    studio.menu().open(ShellSection::quick, id);
    studio.menu().captures().setCapture(CapturePhases::Review {reviewed});
    clickShown(window, "exportTake");
    auto* quick = qobject_cast<QuickPage*>(window.view().pageWidget());
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(handled([&] { return !quick->review()->exportFailureText().isEmpty(); }, 60s));
    const std::string failure = quick->review()->exportFailureText().toStdString();
    EXPECT_NE(failure.find("caf\\xE9 export"), std::string::npos) << failure;
    expectSaidWhole(window, "exportFailure", failure, "notes-smallest-quick-export-refused");
    // At full volume the slider's handle, at its end, stays clear of the Mute chip beside it.
    QuickReviewPane& review = *quick->review();
    emit review.volume()->picked(1.0f);
    QApplication::processEvents();
    const auto* slider = review.volume()->findChild<QWidget*>("takeVolumeSlider");
    ASSERT_NE(slider, nullptr);
    const QRect handle(slider->mapTo(&window, QPoint()), slider->size());
    const QRect mute(review.muteButton()->mapTo(&window, QPoint()), review.muteButton()->size());
    EXPECT_EQ(cutBy(*slider, window), "") << "the volume's handle is cut";
    EXPECT_LT(handle.right(), mute.left()) << "the Mute chip covers the volume's handle";
    EXPECT_GE(slider->width(), slider->height());
    ::unsetenv("FFMPEG_PATH");
    StudioApplication::settleBackgroundWork();
}

// Takes of one day and two with long names in the smallest window: the Library's cards, the
// header of the take it opens and the quick review's title each keep the date and time of the
// take's name and shorten only what follows, with an ellipsis.
TEST(NotesInsideTheSmallestWindowIntegration, TakeNamesKeepTheirDateAndTime)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const LegacyPaths paths {SourceBoard::defaultHome()};
    const std::string longName = "take-2026-12-31-1045-the-launch-review-with-a-rather-long-name";
    const std::string longCopy = "take-2026-12-28-0800-2-bad-and-a-rather-long-name";
    for (const std::string& stem : {std::string("take-2026-12-31-0800"), std::string("take-2026-12-31-0930"), longName, longCopy})
        testing::makeTake(paths.dotOstrel() / (stem + ".mp4"), 2, 320, 180);

    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    const std::string id = window.view().windowID();
    ASSERT_NO_FATAL_FAILURE(makeSmallest(window));

    studio.menu().open(ShellSection::library, id);
    auto* library = qobject_cast<LibraryPage*>(window.view().pageWidget());
    ASSERT_NE(library, nullptr);
    QList<TakeCard*> cards;
    ASSERT_TRUE(handled([&] {
        cards = library->findChildren<TakeCard*>();
        return cards.size() == 4 && std::all_of(cards.begin(), cards.end(), [](const TakeCard* card) { return card->isVisible(); });
    })) << cards.size() << " cards";
    QApplication::processEvents();
    (void)testing::saveScreenshot(window.grab().toImage(), "names-smallest-library-cards");
    std::map<std::string, std::filesystem::path> movies;
    int shortened = 0;
    for (const TakeCard* card : cards) {
        movies[card->titleLabel()->fullText().toStdString()] = card->take().path;
        expectNameKeepsItsDate(window, *card->titleLabel());
        shortened += card->titleLabel()->text() != card->titleLabel()->fullText();
    }
    EXPECT_EQ(shortened, 2) << "the long names are shortened";

    for (const std::string& stem : {longName, longCopy}) {
        SCOPED_TRACE(stem);
        const auto card = std::find_if(cards.begin(), cards.end(),
            [&](const TakeCard* each) { return each->titleLabel()->fullText().startsWith(QString::fromStdString(stem)); });
        ASSERT_NE(card, cards.end());
        QTest::mouseClick((*card)->thumbnail(), Qt::LeftButton);
        ElidedLine* header = library->playerPane()->title();
        ASSERT_TRUE(handled([&] { return header->isVisible() && header->fullText().startsWith(QString::fromStdString(stem)); }));
        QApplication::processEvents();
        expectNameKeepsItsDate(window, *header);
        EXPECT_NE(header->text(), header->fullText()) << "shortened";
        (void)testing::saveScreenshot(window.grab().toImage(), QString::fromStdString("names-smallest-library-" + stem.substr(0, 22)));
        auto* back = library->playerPane()->findChild<QAbstractButton*>("backToLibrary");
        ASSERT_NE(back, nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
        ASSERT_TRUE(handled([&] { return !header->isVisible(); }));
    }

    // The quick review of the long-named take and of one of its day.
    studio.menu().open(ShellSection::quick, id);
    for (const std::string& stem : {longName, std::string("take-2026-12-31-0930")}) {
        SCOPED_TRACE(stem);
        const auto movie = std::find_if(movies.begin(), movies.end(), [&](const auto& each) { return each.first.starts_with(stem); });
        ASSERT_NE(movie, movies.end());
        studio.menu().captures().setCapture(CapturePhases::Review {movie->second});
        auto* quick = qobject_cast<QuickPage*>(window.view().pageWidget());
        ASSERT_NE(quick, nullptr);
        auto* title = quick->findChild<ElidedLine*>("reviewTitle");
        ASSERT_TRUE(title);
        ASSERT_TRUE(handled([&] { return title->isVisible() && title->fullText().startsWith(QString::fromStdString(stem)); }));
        QApplication::processEvents();
        expectNameKeepsItsDate(window, *title);
        EXPECT_EQ(title->text() != title->fullText(), stem == longName) << "only the long name is shortened";
        // The bar's buttons keep their words beside it.
        for (const char* name : {"revealTake", "copyTake", "shareTake", "exportTake", "saveReview"}) {
            const auto* button = quick->findChild<KitButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->shownText(), button->text()) << name;
            EXPECT_GE(button->width(), button->sizeHint().width()) << name << " squeezed";
            EXPECT_EQ(cutBy(*button, window), "") << name;
            EXPECT_FALSE(QRect(button->mapTo(&window, QPoint()), button->size())
                             .intersects(QRect(title->mapTo(&window, QPoint()), title->size())))
                << name;
        }
        (void)testing::saveScreenshot(window.grab().toImage(), QString::fromStdString("names-smallest-review-" + stem.substr(0, 22)));
    }
    StudioApplication::settleBackgroundWork();
}

} // namespace
} // namespace ostrel
