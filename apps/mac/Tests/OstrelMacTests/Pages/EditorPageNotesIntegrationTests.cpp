// What the editor page says of an export or a transcription belongs to the take it ran on: an
// outcome that lands while another take is open waits for its own take and is said there, never
// on the take shown meanwhile. Real takes made by ffmpeg in a temporary home; the export runs the
// real ffmpeg, the transcription a stand-in helper.
#include "Kit/WrappedNote.hpp"
#include "Pages/Editor/EditorPage.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Support/FileManager.hpp"
#include "Takes/CompositorClip.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/TakePaths.hpp"

#include "NoPlainFile.hpp"
#include "QtTestApplication.hpp"
#include "ShownSentence.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;

fs::path notesFolder()
{
    return TestHome::path() / ".ostrel";
}

// The page shown at the usual size once its first pass has listed the takes.
void showNotesPage(EditorPage& page, EditorPageModel& model)
{
    page.resize(1280, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.reloading(); }, 10000));
}

TakeFile listedTake(const EditorPageModel& model, const std::string& stem)
{
    for (const auto& take : model.state().takes) {
        if (take.url.stem() == stem)
            return take;
    }
    ADD_FAILURE() << "no take " << stem;
    return {};
}

// The text of a label of the page, empty when it is not shown.
std::string shownLabel(EditorPage& page, const char* name)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto* label = page.findChild<QLabel*>(name);
    return label && label->isVisibleTo(&page) ? label->toolTip().isEmpty() ? label->text().toStdString()
                                                                           : label->toolTip().toStdString()
                                              : std::string();
}

void keepNotesShot(EditorPage& page, const char* name)
{
    QCoreApplication::processEvents();
    testing::saveScreenshot(page.grab().toImage(), name);
}

TEST(EditorPageNotes, AnExportsOutcomeIsSaidOnItsOwnEditAndNamesWhatTheEditHolds)
{
    testing::writeText(notesFolder() / "editor-mode.txt", "sequence");
    for (const char* name : {"first", "second", "other"})
        testing::makeTake(notesFolder() / (std::string(name) + ".mp4"), 2, 320, 180);
    const fs::path logo = TestHome::path() / "logo.png";
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(QString::fromStdString(logo.string())));
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    ASSERT_NO_FATAL_FAILURE(showNotesPage(page, model));
    const TakeFile first = listedTake(model, "first");
    model.pick(first);
    model.addTake(listedTake(model, "second"));
    (void)EditSequence::placeClip(CompositorClip("logo", "image", 1, 0, 1000, logo.string(), 1.0), first.url,
        FileManager::standard());
    model.pick(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.reloading(); }, 10000));

    QSignalSpy finished(&model, &EditorPageModel::exportFinished);
    model.exportCut();
    EXPECT_EQ(model.state().message, "Exporting 2 takes and an image.");
    // Another take opened while the edit exports hears nothing of it.
    model.pick(listedTake(model, "other"));
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_EQ(model.state().exportFailure, "");
    EXPECT_EQ(shownLabel(page, "editorExportDone"), "");
    EXPECT_EQ(shownLabel(page, "editorExportFailure"), "");
    EXPECT_EQ(shownLabel(page, "editorMessage").find("Export"), std::string::npos) << shownLabel(page, "editorMessage");
    keepNotesShot(page, "editor-other-take-after-an-export");

    // Back on the edit, its outcome is said, and it is gone again on the next take.
    const std::string exported = "Exported 2 takes and an image to first-export.mp4.";
    model.pick(first);
    EXPECT_EQ(shownLabel(page, "editorExportDone"), exported);
    EXPECT_EQ(model.state().message, exported);
    keepNotesShot(page, "editor-edit-after-its-export");
    EXPECT_TRUE(fs::exists(first.url.parent_path() / "first-export.mp4"));
    model.pick(listedTake(model, "other"));
    EXPECT_EQ(shownLabel(page, "editorExportDone"), "");
}

// A side file that is no plain file is named when the take opens, with what becomes of it: a
// history the next edit writes over, a motion file left standing. At the usual size and in the
// smallest window a 60-character take name may be shortened in the note, never a word of the
// sentence, which breaks onto the lines the bar holds.
TEST(EditorPageNotes, NamesEverySideFileThatIsNoPlainFileWithItsWholeSentence)
{
    const std::string stem = "take-2026-12-29-0930-interview-with-the-launch-team-and-host";
    ASSERT_EQ(stem.size(), 60u);
    testing::makeTake(notesFolder() / (stem + ".mp4"), 2, 320, 180);
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    ASSERT_NO_FATAL_FAILURE(showNotesPage(page, model));
    // The take may have moved into a folder of its own.
    const TakeFile take = listedTake(model, stem);
    struct Case {
        const char* side;
        testing::NoPlainFile kind;
        const char* words;
    };
    for (const Case& each : {Case {"edit-undo.json", testing::NoPlainFile::namedPipe, " is not a plain file; the next edit replaces it"},
             Case {"edit-redo.json", testing::NoPlainFile::linkToZero, " is not a plain file; the next edit replaces it"},
             Case {"motion.json", testing::NoPlainFile::linkToZero, " is not a plain file and was left as it is"},
             Case {"editor.json", testing::NoPlainFile::namedPipe, " is not a plain file and was left as it is"}}) {
        SCOPED_TRACE(each.side);
        const fs::path side = TakePaths::sibling(take.url, each.side);
        {
            const testing::PlantedEntries planted(each.kind, {side});
            model.pick(take);
            const std::string sentence = side.filename().string() + each.words;
            EXPECT_EQ(shownLabel(page, "editorDamage"), sentence);
            const auto* shown = page.findChild<WrappedNote*>("editorDamage");
            ASSERT_NE(shown, nullptr);
            for (const QSize size : {QSize(1440 - 84, 900), QSize(960 - 84, 661)}) {
                page.resize(size);
                QCoreApplication::processEvents();
                EXPECT_EQ(testing::unsaidWord(shown->text().toStdString(), sentence), "")
                    << size.width() << ": " << shown->text().toStdString();
                EXPECT_LE(shown->heightForWidth(shown->width()), shown->height()) << size.width();
                keepNotesShot(page, (std::string("editor-side-file-") + each.side + (size.width() < 960 ? "-small" : "")).c_str());
            }
            model.closeTake();
            EXPECT_TRUE(planted.standAsPlanted());
        }
        fs::remove(side);
    }
}

// A stand-in speech helper that fails after a moment, as one whose model will not load does.
void failingSpeechHelper()
{
    const fs::path helper = TestHome::path() / "bin" / "zephyl-parakeet";
    testing::writeText(helper, "#!/bin/sh\nsleep 1\necho 'the model could not be loaded' >&2\nexit 3\n");
    fs::permissions(helper, fs::perms::owner_all);
    const fs::path model = TestHome::path() / "model";
    for (const char* file : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
        testing::writeText(model / file, "x");
    ::setenv("OSTREL_PARAKEET_BIN", helper.c_str(), 1);
    ::setenv("OSTREL_PARAKEET_MODEL", model.c_str(), 1);
}

// A transcription that fails says so on its take, whether the user stayed there or moved to
// another take and came back; the other take says nothing of it.
TEST(EditorPageNotes, ATranscriptionThatFailsIsSaidOnItsTakeAfterTheUserWasAway)
{
    struct Case {
        const char* label;
        bool helper; // a helper that fails; else no model at all
    };
    for (const Case& each : {Case {"a helper that fails", true}, Case {"no model", false}}) {
        SCOPED_TRACE(each.label);
        if (each.helper) {
            failingSpeechHelper();
        } else {
            ::setenv("OSTREL_PARAKEET_MODEL", (TestHome::path() / "no model").c_str(), 1);
            ::unsetenv("OSTREL_PARAKEET_BIN");
        }
        for (const char* name : {"spoken", "next"})
            testing::makeTake(notesFolder() / (std::string(name) + ".mp4"), 2, 320, 180);
        EditorPageModel model(TestHome::path(), FileManager::standard());
        EditorPage page(model);
        ASSERT_NO_FATAL_FAILURE(showNotesPage(page, model));

        // Stayed on: what the page says of the failure.
        model.pick(listedTake(model, "spoken"));
        model.transcribeTake();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.state().transcribing; }, 60000));
        const std::string failure = shownLabel(page, "transcribeNote");
        ASSERT_NE(failure, "");
        EXPECT_NE(model.state().transcribeProblem, SpeechDesk::Problem::none) << failure;
        model.dismissTranscribeNote();

        // Away while it runs: the next take says nothing; back, the failure is said.
        model.transcribeTake();
        model.pick(listedTake(model, "next"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.state().transcribing; }, 60000));
        EXPECT_EQ(shownLabel(page, "transcribeNote"), "");
        EXPECT_NE(shownLabel(page, "noTranscript"), "");
        model.pick(listedTake(model, "spoken"));
        EXPECT_EQ(shownLabel(page, "transcribeNote"), failure);
        EXPECT_EQ(model.state().message, failure);
        keepNotesShot(page, each.helper ? "editor-transcription-failed-away" : "editor-transcription-no-model-away");
        ::unsetenv("OSTREL_PARAKEET_BIN");
        ::unsetenv("OSTREL_PARAKEET_MODEL");
    }
}

// The bar's note is of the take it was said of: that a take was split or its cut undone is said
// on it, not on the next take picked, nor under the list of takes once the take is closed.
TEST(EditorPageNotes, ASplitOrAnUndoIsSaidOnlyOnItsTake)
{
    for (const char* name : {"cut", "other"})
        testing::makeTake(notesFolder() / (std::string(name) + ".mp4"), 2, 320, 180);
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    ASSERT_NO_FATAL_FAILURE(showNotesPage(page, model));
    const struct {
        const char* label;
        std::function<void()> act;
    } cases[] = {
        {"split", [&] { model.split(); }},
        {"undo", [&] { model.undo(); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        model.pick(listedTake(model, "cut"));
        model.setClock(1000, false);
        each.act();
        const std::string said = shownLabel(page, "editorMessage");
        ASSERT_NE(said, "") << model.state().message;
        keepNotesShot(page, (std::string("editor-") + each.label + "-said").c_str());

        model.pick(listedTake(model, "other"));
        EXPECT_EQ(shownLabel(page, "editorMessage"), "") << "said on another take";
        model.closeTake();
        EXPECT_EQ(shownLabel(page, "editorPickerNote"), "") << "said under the list of takes";
    }
}

} // namespace
} // namespace ostrel
