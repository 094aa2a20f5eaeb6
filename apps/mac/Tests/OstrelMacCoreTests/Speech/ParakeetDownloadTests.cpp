// Downloading the speech model from a model hub on loopback: the catalog, the HEAD answers whose
// tags are the only source of the expected digests, resumption of a cut download, and every way
// a download can break without leaving a damaged model behind.
#include "Speech/ParakeetDownload.hpp"
#include "Speech/ParakeetDownloadRun.hpp"
#include "Speech/ParakeetDownloads.hpp"
#include "Speech/ParakeetError.hpp"
#include "Speech/ParakeetHub.hpp"
#include "Speech/ParakeetModel.hpp"
#include "Speech/ParakeetTransfer.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FakeMainExecutor.hpp"

#include "ErrorMatchers.hpp"
#include "LoopbackModelHub.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "Support/StoredFile.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::LoopbackModelHub;
using testing::readText;
using testing::TestHome;
using testing::ThrowsError;
using testing::until;
using testing::writeText;

using ParakeetModel::Piece;

// Repeatable bytes that differ along the file. With i * 7 alone they would repeat every 256 bytes,
// and a piece resumed at an offset wrong by 256 would still look right; the i / 251 term breaks
// that cycle.
std::string pattern(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

// A model of the right shape: the networks are only bytes here, the download never reads them.
std::map<std::string, std::string> modelFiles()
{
    // The three networks add up to 330000 bytes, the total in the progress checks below. The map
    // sorts by name, so files are handled as decoder, encoder, joiner, tokens.
    return {{"encoder.int8.onnx", pattern(300000, 'e')}, {"decoder.int8.onnx", pattern(20000, 'd')},
        {"joiner.int8.onnx", pattern(10000, 'j')}, {"tokens.txt", "\u2581Hel 0\nlo 1\n\u2581world 2\n<blk> 3\n"}};
}

fs::path home()
{
    return TestHome::path() / "user";
}

// Also used with ".partial" and ".previous" added, for the files that install keeps beside the
// finished ones.
fs::path installed(const std::string& file)
{
    return ParakeetModel::modelsFolder(home()) / file;
}

// No extra certificate authority, and an idle limit of 60 seconds, longer than the 20-second
// stalls used below, so that those end by cancelling and not by the limit.
ParakeetHub hubOf(const LoopbackModelHub& server)
{
    return {server.base(), LoopbackModelHub::repo, std::nullopt, std::chrono::seconds(60)};
}

// Outcome of one download: the folder on success or the error's sentence on failure, with the
// progress reports in the order they came.
struct Attempt {
    std::optional<fs::path> folder;
    std::optional<std::string> error;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
};

// Catches ParakeetError alone. An exception of another type leaves this function and fails the
// test, so it also checks that failures arrive as ParakeetError.
Attempt download(const ParakeetHub& hub, ParakeetTransfer& transfer, FileManager& files)
{
    Attempt run;
    try {
        run.folder = ParakeetModel::download(home(), transfer, files,
            [&run](std::int64_t done, std::int64_t total) { run.progress.emplace_back(done, total); }, hub);
    } catch (const ParakeetError& error) {
        run.error = error.what();
    }
    return run;
}

Attempt download(const LoopbackModelHub& server)
{
    // A new transfer for each attempt, since one that has been cancelled would end the next
    // download before it asks for anything.
    ParakeetTransfer transfer;
    FileManager& files = FileManager::standard();
    return download(hubOf(server), transfer, files);
}

// Checks the leftovers too: a file that was installed must no longer have its partial beside it.
void expectInstalled(const std::map<std::string, std::string>& files)
{
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readText(installed(name)), bytes);
        EXPECT_FALSE(fs::exists(installed(name + ".partial")));
    }
}

TEST(ParakeetDownload, ProgressLinesAndDigests)
{
    // No percentage is shown without a positive total, and the rest is cut to whole numbers within
    // 0 to 100. The largest values guard the arithmetic: done * 100 would overflow, and rounding
    // through a double would give 100 instead of 99.
    const struct {
        std::int64_t done, total;
        std::string line;
    } lines[] = {
        {0, 0, "Downloading the transcription model."},
        {5, -1, "Downloading the transcription model."},
        {512, 2048, "Downloading the transcription model. 25%"},
        {1, 3, "Downloading the transcription model. 33%"},
        {5, 4, "Downloading the transcription model. 100%"},
        {-7, 10, "Downloading the transcription model. 0%"},
        {std::numeric_limits<std::int64_t>::max() - 1, std::numeric_limits<std::int64_t>::max(),
            "Downloading the transcription model. 99%"},
    };
    for (const auto& c : lines) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParakeetModel::progressLine(c.done, c.total), c.line);
    }

    writeText(TestHome::path() / "hello", "hello\n");
    // Git hashes a header holding the size ahead of the contents, which is why the size is passed
    // in.
    EXPECT_EQ(ParakeetModel::gitBlob(TestHome::path() / "hello", 6), "ce013625030ba8dba906f756967f9e9ca394464a");
    EXPECT_EQ(ParakeetModel::sha256File(TestHome::path() / "hello"), ParakeetModel::sha256Hex("hello\n"));
    EXPECT_EQ(ParakeetModel::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ParakeetModel::sha256File(TestHome::path() / "absent"), std::nullopt);
    // More than one 1 MiB read.
    const std::string large = pattern(3 * 1024 * 1024 + 17, 'x');
    writeText(TestHome::path() / "large", large);
    EXPECT_EQ(ParakeetModel::sha256File(TestHome::path() / "large"), LoopbackModelHub::sha256(large));
    EXPECT_EQ(ParakeetModel::gitBlob(TestHome::path() / "large", static_cast<std::int64_t>(large.size())), LoopbackModelHub::gitBlob(large));
}

TEST(ParakeetDownload, PiecesComeOnlyFromDigestTags)
{
    const std::string sha(64, 'A');
    const std::string blob = "ce013625030ba8dba906f756967f9e9ca394464a";
    // The length of the tag picks the digest: 64 hexadecimal digits are a SHA-256, 40 a Git blob.
    // Quotes, a weak mark and spaces are stripped and letters lowered first. A size of 0 is
    // accepted as not stated, a negative one refuses the piece.
    const struct {
        const char* label;
        std::string tag;
        std::int64_t bytes;
        std::optional<Piece> expected;
    } cases[] = {
        {"an upper-case SHA-256 in quotes", "\"" + sha + "\"\n", 9, Piece {"f", std::string(64, 'a'), "", 9}},
        {"a weak Git blob tag", "W/\"" + blob + "\"", 0, Piece {"f", "", blob, 0}},
        {"a weak tag written in lower case", " w/\"" + blob + "\" ", 3, Piece {"f", "", blob, 3}},
        {"39 digits", blob.substr(1), 0, std::nullopt},
        {"not hexadecimal", std::string(64, 'g'), 0, std::nullopt},
        {"a negative size", sha, -1, std::nullopt},
        {"empty", "\"\"", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ParakeetModel::piece("f", c.tag, c.bytes), c.expected);
    }

    const std::string catalog = R"({"siblings": [{"rfilename": "tokens.txt"}, {"rfilename": "joiner.int8.onnx"},
        {"rfilename": "README.md"}, {"rfilename": "sub/tokens.txt"}, {"rfilename": 7}, "decoder.int8.onnx",
        {"rfilename": "encoder.int8.onnx"}]})";
    // Names come back sorted, not in catalog order. The decoder is missing because its entry is a
    // bare string and not an object with rfilename; the file in a subfolder and the number are
    // passed over as well.
    EXPECT_EQ(ParakeetModel::wantedNames(catalog), (std::vector<std::string> {"encoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"}));
    // An unusable catalog gives an empty list and does not throw, leaving the caller to report it.
    EXPECT_TRUE(ParakeetModel::wantedNames("not json").empty());
    EXPECT_TRUE(ParakeetModel::wantedNames(R"({"siblings": {}})").empty());
}

// Pieces for files of known bytes, installed with a fetch that writes what `served` holds.
struct Installer {
    // What the digests are computed from, while served is what the fetch delivers. Making the two
    // differ imitates a damaged download.
    std::map<std::string, std::string> files = modelFiles();
    // Copied from files at construction, so it must be declared after it, and a test that changes
    // files later has to update this too.
    std::map<std::string, std::string> served = files;
    // File name and starting offset of each fetch. An offset above 0 is a resumed partial, and a
    // file that does not appear was not fetched.
    std::vector<std::pair<std::string, std::int64_t>> fetched;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    FakeFileManager fileManager;

    // Uses both kinds of digest: SHA-256 with a size for the networks, a Git blob without one for
    // the token list. Passing false drops the sizes of the networks as well.
    std::vector<Piece> pieces(bool statedSizes = true) const
    {
        std::vector<Piece> list;
        for (const auto& [name, bytes] : files) {
            list.push_back(name.ends_with(".onnx") ? Piece {name, LoopbackModelHub::sha256(bytes), "", statedSizes ? std::int64_t(bytes.size()) : 0}
                                                   : Piece {name, "", LoopbackModelHub::gitBlob(bytes), 0});
        }
        return list;
    }

    fs::path run(const std::vector<Piece>& list)
    {
        return ParakeetModel::install(list, ParakeetModel::modelsFolder(home()),
            [this](const Piece& piece, const fs::path& partial, std::int64_t already) {
                fetched.emplace_back(piece.relativePath, already);
                // Appends to the partial, as a resumed download must. This relies on install
                // removing a partial it rejects before it asks for offset 0; otherwise the new
                // bytes would land behind the old ones.
                std::ofstream out(partial, std::ios::binary | std::ios::app);
                out << served.at(piece.relativePath).substr(static_cast<std::size_t>(already));
            },
            [] { return false; }, [this](std::int64_t done, std::int64_t total) { progress.emplace_back(done, total); }, fileManager);
    }
};

TEST(ParakeetDownload, InstallResumesKeepsAndReplacesFilesByTheirDigests)
{
    Installer installer;
    const std::string encoder = installer.files.at("encoder.int8.onnx");
    const std::string decoder = installer.files.at("decoder.int8.onnx");
    // Half an encoder to resume; a decoder partial longer than stated; a joiner partial of the
    // stated size but other bytes; a complete, matching token list already in place.
    writeText(installed("encoder.int8.onnx.partial"), encoder.substr(0, 1000));
    // Eight bytes longer than stated, so it cannot be the start of the file and is fetched again
    // from 0.
    writeText(installed("decoder.int8.onnx.partial"), decoder + "trailing");
    // The length is right, so the digest alone can show that this partial is not the joiner.
    writeText(installed("joiner.int8.onnx.partial"), std::string(10000, 'z'));
    writeText(installed("tokens.txt"), installer.files.at("tokens.txt"));

    EXPECT_EQ(installer.run(installer.pieces()), ParakeetModel::modelsFolder(home()));
    expectInstalled(installer.files);
    // The token list is absent because the file in place already matches its digest.
    EXPECT_EQ(installer.fetched, (std::vector<std::pair<std::string, std::int64_t>> {
        {"decoder.int8.onnx", 0}, {"encoder.int8.onnx", 1000}, {"joiner.int8.onnx", 0}}));
    const std::int64_t total = 300000 + 20000 + 10000;
    // One report at the start and one after each piece. The encoder counts in full although 1000
    // of its bytes were there before, and the token list repeats 330000 because it states no size.
    EXPECT_EQ(installer.progress, (std::vector<std::pair<std::int64_t, std::int64_t>> {
        {0, total}, {20000, total}, {320000, total}, {330000, total}, {330000, total}}));

    // A partial of the stated size that matches is promoted without a fetch; a different file in
    // place is kept beside the new one.
    Installer again;
    again.files["tokens.txt"] = "\u2581Hello 0\n<blk> 1\n";
    // The served bytes must follow the changed list, or the fetch would deliver the old tokens and
    // fail the new digest.
    again.served = again.files;
    writeText(installed("joiner.int8.onnx.partial"), again.files.at("joiner.int8.onnx"));
    // With the finished joiner gone, the partial written above is the one source it can come from.
    fs::remove(installed("joiner.int8.onnx"));
    again.run(again.pieces());
    EXPECT_EQ(again.fetched, (std::vector<std::pair<std::string, std::int64_t>> {{"tokens.txt", 0}}));
    EXPECT_EQ(readText(installed("tokens.txt")), "\u2581Hello 0\n<blk> 1\n");
    EXPECT_EQ(readText(installed("tokens.txt.previous")), installer.files.at("tokens.txt"));
    EXPECT_EQ(readText(installed("joiner.int8.onnx")), again.files.at("joiner.int8.onnx"));
}

TEST(ParakeetDownload, InstallRefusesBadNamesDigestsAndIncompleteModels)
{
    {
        Installer installer;
        auto pieces = installer.pieces();
        // Second in the list, so one proper piece comes before it. Names are checked as their turn
        // comes, not all ahead of the first fetch.
        pieces.insert(pieces.begin() + 1, Piece {"../escape.onnx", std::string(64, 'a'), "", 5});
        EXPECT_THAT([&] { installer.run(pieces); }, ThrowsError<ParakeetError>("The model file name is not valid"));
        EXPECT_EQ(installer.fetched.size(), 1u) << "the pieces before it were installed, nothing of it";
        // The name would lead one level above the models folder, so that is where a stray partial
        // would show up.
        EXPECT_FALSE(fs::exists(ParakeetModel::modelsFolder(home()).parent_path() / "escape.onnx.partial"));
        // An absolute path, a blank name and a ".." inside a path are refused in the same way.
        for (const std::string name : {"/abs/tokens.txt", "  ", "a/../b"}) {
            SCOPED_TRACE(name);
            EXPECT_THAT([&] { installer.run({Piece {name, std::string(64, 'a'), "", 5}}); },
                ThrowsError<ParakeetError>("The model file name is not valid"));
        }
    }
    {
        // Files installed by the block above would otherwise count as already in place.
        fs::remove_all(ParakeetModel::modelsFolder(home()));
        Installer installer;
        // Same length as the real joiner, so a comparison of sizes would let it through.
        installer.served["joiner.int8.onnx"] = std::string(10000, 'x');
        EXPECT_THAT([&] { installer.run(installer.pieces()); }, ThrowsError<ParakeetError>("The download did not match its checksum"));
        // The bad partial is deleted too. Kept, it would only fail again on the next attempt.
        EXPECT_FALSE(fs::exists(installed("joiner.int8.onnx.partial")));
        EXPECT_FALSE(fs::exists(installed("joiner.int8.onnx")));
    }
    {
        // Without stated sizes the digest alone decides, and a partial file is resumed whatever its length.
        fs::remove_all(ParakeetModel::modelsFolder(home()));
        Installer installer;
        writeText(installed("encoder.int8.onnx.partial"), installer.files.at("encoder.int8.onnx").substr(0, 5));
        installer.run(installer.pieces(/*statedSizes=*/false));
        EXPECT_EQ(installer.fetched.front(), (std::pair<std::string, std::int64_t> {"decoder.int8.onnx", 0}));
        EXPECT_EQ(installer.fetched[1], (std::pair<std::string, std::int64_t> {"encoder.int8.onnx", 5}));
        // With no sizes the total stays 0, and so does the amount done, even though files were
        // fetched.
        EXPECT_EQ(installer.progress.back(), (std::pair<std::int64_t, std::int64_t> {0, 0}));
    }
    {
        Installer installer;
        // The remaining files match their digests, so the refusal comes from checking the set as a
        // whole.
        installer.files.erase("tokens.txt");
        fs::remove_all(ParakeetModel::modelsFolder(home()));
        EXPECT_THAT([&] { installer.run(installer.pieces()); }, ThrowsError<ParakeetError>("The download is not a complete Parakeet model"));
    }
    {
        // A fetch that fails with a file-system error keeps its partial file for the next attempt.
        Installer installer;
        fs::remove_all(ParakeetModel::modelsFolder(home()));
        auto failing = [](const Piece&, const fs::path& partial, std::int64_t) {
            writeText(partial, "half");
            // Thrown after some bytes were written, like a disk that fills up halfway. The decoder
            // is the first piece, so its partial is the one named in the error.
            throw fs::filesystem_error("cannot write", partial, std::make_error_code(std::errc::no_space_on_device));
        };
        EXPECT_THAT([&] {
            ParakeetModel::install(installer.pieces(), ParakeetModel::modelsFolder(home()), failing, [] { return false; },
                [](std::int64_t, std::int64_t) {}, installer.fileManager);
        }, ThrowsError<ParakeetError>(StoredFile::named(installed("decoder.int8.onnx.partial"))
            + " could not be written: No space left on device."));
        EXPECT_EQ(readText(installed("decoder.int8.onnx.partial")), "half");
    }
}

TEST(ParakeetDownload, DownloadsFromTheHubAndVerifiesEveryFile)
{
    const auto files = modelFiles();
    LoopbackModelHub server(files);
    const Attempt run = download(server);
    ASSERT_EQ(run.error, std::nullopt);
    EXPECT_EQ(run.folder, ParakeetModel::modelsFolder(home()));
    expectInstalled(files);
    // The chosen folder is remembered in this file, which later checks use as the sign of a
    // completed download.
    EXPECT_EQ(readText(home() / ".ostrel/parakeet-model.json"), R"({"path":")" + run.folder->string() + R"("})");
    // The token list states no size, so it adds nothing to the total.
    EXPECT_EQ(run.progress.front(), (std::pair<std::int64_t, std::int64_t> {0, 330000}));
    EXPECT_EQ(run.progress.back(), (std::pair<std::int64_t, std::int64_t> {330000, 330000}));

    // One HEAD per wanted file, none for the catalog's other files, all before the first file is
    // fetched; every file is fetched once (the large ones through the store's redirect).
    const std::string resolve = std::string("/") + LoopbackModelHub::repo + "/resolve/main/";
    // Keeps the requests under the hub's resolve path. The catalog and the store's address behind
    // the redirect lie outside it, so a redirected file shows one GET here.
    std::vector<std::string> order;
    for (const auto& request : server.requests()) {
        if (request.path.starts_with(resolve))
            order.push_back(request.method + " " + request.path.substr(resolve.size()));
    }
    EXPECT_EQ(order, (std::vector<std::string> {"HEAD decoder.int8.onnx", "HEAD encoder.int8.onnx", "HEAD joiner.int8.onnx",
        "HEAD tokens.txt", "GET decoder.int8.onnx", "GET encoder.int8.onnx", "GET joiner.int8.onnx", "GET tokens.txt"}));
    // A network takes two GETs, one at the hub and one at the store it redirects to; the token
    // list is answered by the hub directly.
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(server.requestsFor("GET", name).size(), name.ends_with(".onnx") ? 2u : 1u) << name;

    // Again: the catalog and the HEADs, nothing fetched, and the folder remembered again.
    fs::remove(home() / ".ostrel/parakeet-model.json");
    const Attempt again = download(server);
    ASSERT_EQ(again.error, std::nullopt);
    // The counts cover both runs, so the same numbers as before mean the second run fetched
    // nothing.
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(server.requestsFor("GET", name).size(), name.ends_with(".onnx") ? 2u : 1u) << name;
    EXPECT_EQ(server.requestsFor("HEAD", "tokens.txt").size(), 2u);
    EXPECT_EQ(again.progress.front().first, 0);
    EXPECT_EQ(again.progress.back(), (std::pair<std::int64_t, std::int64_t> {330000, 330000}));
    EXPECT_TRUE(fs::exists(home() / ".ostrel/parakeet-model.json"));
}

TEST(ParakeetDownload, ACutDownloadResumesWithARangeOnEveryHop)
{
    const auto files = modelFiles();
    LoopbackModelHub server(files);
    // The connection breaks halfway through the encoder's 300000 bytes.
    server.cutNextBody("encoder.int8.onnx", 150000);
    const Attempt cut = download(server);
    ASSERT_TRUE(cut.error);
    // A lost connection must not be reported as if the user had stopped the download.
    EXPECT_NE(*cut.error, "Download cancelled");
    EXPECT_EQ(fs::file_size(installed("encoder.int8.onnx.partial")), 150000u);
    // The folder is remembered only after a complete model, so a cut run leaves no record.
    EXPECT_FALSE(fs::exists(home() / ".ostrel/parakeet-model.json"));

    const Attempt resumed = download(server);
    ASSERT_EQ(resumed.error, std::nullopt);
    expectInstalled(files);
    const auto gets = server.requestsFor("GET", "encoder.int8.onnx");
    // Two hops for each of two attempts. The last two entries belong to the resumed one.
    ASSERT_EQ(gets.size(), 4u);
    EXPECT_EQ(gets[2].header("Range"), "bytes=150000-") << "the hub's own answer";
    EXPECT_EQ(gets[3].header("Range"), "bytes=150000-") << "the store behind its redirect";
}

TEST(ParakeetDownload, AServerThatIgnoresTheRangeStartsTheFileOver)
{
    const auto files = modelFiles();
    LoopbackModelHub server(files);
    server.ignoreRanges();
    // The server answers with the full body although 70000 bytes are in place. Appending it would
    // give 370000 bytes and a wrong digest, so the partial has to be emptied first.
    writeText(installed("encoder.int8.onnx.partial"), files.at("encoder.int8.onnx").substr(0, 70000));
    const Attempt run = download(server);
    ASSERT_EQ(run.error, std::nullopt);
    expectInstalled(files);
    EXPECT_EQ(server.requestsFor("GET", "encoder.int8.onnx").back().header("Range"), "bytes=70000-");
}

TEST(ParakeetDownload, BrokenAnswersEndTheDownloadWithTheirSentence)
{
    const auto files = modelFiles();
    const fs::path folder = ParakeetModel::modelsFolder(home());
    {
        // The store sends other bytes of the same size than the hub's tags describe.
        LoopbackModelHub server(files);
        server.serveInstead("decoder.int8.onnx", pattern(20000, 'q'));
        // The size agrees with the hub's answer, which leaves the digest to catch the wrong bytes.
        EXPECT_EQ(download(server).error, "The download did not match its checksum");
        EXPECT_FALSE(fs::exists(installed("decoder.int8.onnx.partial")));
        EXPECT_FALSE(fs::exists(home() / ".ostrel/parakeet-model.json"));
        // ... or fewer bytes than it states.
        server.serveInstead("decoder.int8.onnx", pattern(19999, 'd'));
        // These bytes are a true beginning of the decoder, yet the partial is removed, unlike
        // after a cut connection: the answer ended normally, so the file counts as finished and
        // wrong.
        EXPECT_EQ(download(server).error, "The download did not match its checksum");
        EXPECT_FALSE(fs::exists(installed("decoder.int8.onnx.partial")));
    }
    {
        // A partial file whose bytes were damaged is resumed, fails its digest and is deleted, so
        // the next attempt starts the file over.
        fs::remove_all(folder);
        LoopbackModelHub server(files);
        // Shorter than the stated 300000 bytes, so it looks like an ordinary partial until the
        // digest is taken over the whole file.
        writeText(installed("encoder.int8.onnx.partial"), pattern(120000, 'z'));
        EXPECT_EQ(download(server).error, "The download did not match its checksum");
        EXPECT_EQ(server.requestsFor("GET", "encoder.int8.onnx").back().header("Range"), "bytes=120000-");
        EXPECT_FALSE(fs::exists(installed("encoder.int8.onnx.partial")));
        EXPECT_EQ(download(server).error, std::nullopt);
        // No Range header this time: with the damaged partial gone, the file is fetched from its
        // first byte.
        EXPECT_EQ(server.requestsFor("GET", "encoder.int8.onnx").back().header("Range"), std::nullopt);
        expectInstalled(files);
    }
    {
        fs::remove_all(folder);
        LoopbackModelHub server(files);
        server.catalogBody(R"({"siblings": [{"rfilename": "encoder.int8.onnx"}, {"rfilename": "decoder.int8.onnx"}]})");
        EXPECT_EQ(download(server).error, "The model catalog did not list the Parakeet files");
        server.catalogBody("<html>busy</html>");
        EXPECT_EQ(download(server).error, "The model catalog did not list the Parakeet files");
        // The HEAD requests come after the catalog is accepted, so seeing GET alone shows that the
        // run stopped there.
        for (const auto& request : server.requests())
            EXPECT_EQ(request.method, "GET") << request.path;
    }
    {
        // A wanted file the hub has no answer for carries no tag.
        fs::remove_all(folder);
        auto partial = files;
        partial.erase("joiner.int8.onnx");
        LoopbackModelHub server(partial);
        // This list is accepted, unlike the one above, so the run gets as far as asking for the
        // joiner's tag.
        server.catalogBody(R"({"siblings": [{"rfilename": "joiner.int8.onnx"}, {"rfilename": "tokens.txt"}]})");
        EXPECT_EQ(download(server).error, "The model file did not include a checksum");
    }
    {
        // A range past the end of a file without a stated size is refused by the server.
        fs::remove_all(folder);
        LoopbackModelHub server(files);
        // Eight bytes too long. With no stated size this cannot be noticed before asking, so the
        // range starts past the end of the file.
        writeText(installed("tokens.txt.partial"), files.at("tokens.txt") + "and more");
        EXPECT_EQ(download(server).error, "The model download was refused");
    }
    {
        // The partial file cannot be opened for writing.
        fs::remove_all(folder);
        LoopbackModelHub server(files);
        // A folder in place of the partial file makes opening it for writing fail, for root as
        // well, which a permission bit would not do.
        fs::create_directories(installed("decoder.int8.onnx.partial"));
        EXPECT_EQ(download(server).error, "The download could not be saved");
    }
}

TEST(ParakeetDownload, OnlyTheRealHubIsAskedOverVerifiedTLS)
{
    const auto files = modelFiles();
    // The certificate signs itself, so it verifies only where it is given as an authority.
    const auto certificate = fakes::LoopbackWebSocketServer::selfSigned("127.0.0.1");
    const fs::path authority = TestHome::path() / "authority.pem";
    writeText(authority, certificate.certificatePEM);
    LoopbackModelHub secure(files, certificate);
    ParakeetHub hub = hubOf(secure);
    ASSERT_TRUE(hub.base.starts_with("https://127.0.0.1:"));
    ParakeetTransfer transfer;
    FileManager& fileManager = FileManager::standard();

    // The hub's authority is still unset, so the TLS handshake fails before a request can be sent.
    const Attempt unverified = download(hub, transfer, fileManager);
    ASSERT_TRUE(unverified.error);
    EXPECT_TRUE(secure.requests().empty()) << "no request reaches a peer whose certificate does not verify";

    hub.authority = authority;
    // A redirect to plain http on another host is not followed.
    secure.redirectTo("encoder.int8.onnx", "http://models.example/store/encoder.int8.onnx");
    // The address is checked when the redirect arrives, before the partial file is made.
    EXPECT_EQ(download(hub, transfer, fileManager).error, "The model hub sent the download to an address that is not secure");
    EXPECT_FALSE(fs::exists(installed("encoder.int8.onnx.partial")));

    // Another address on the same verified server, so this redirect may be followed.
    secure.redirectTo("encoder.int8.onnx", secure.base() + "/store/encoder.int8.onnx");
    const Attempt verified = download(hub, transfer, fileManager);
    ASSERT_EQ(verified.error, std::nullopt);
    expectInstalled(files);

    // Plain http is for loopback hosts alone, and the host must match as a whole:
    // "127.0.0.1.example" merely begins like one.
    const struct {
        const char* url;
        bool allowed;
    } addresses[] = {
        {"https://hub.example/a", true}, {"http://127.0.0.1:8080/a", true}, {"http://localhost/a", true},
        {"http://[::1]:9/a", true}, {"http://hub.example/a", false}, {"http://127.0.0.1.example/a", false},
        {"ftp://127.0.0.1/a", false}, {"/relative", false},
    };
    for (const auto& address : addresses) {
        SCOPED_TRACE(address.url);
        EXPECT_EQ(ParakeetHub::isAllowedAddress(address.url), address.allowed);
    }
    // A base that is not allowed gives no URL at all, so there is nothing a caller could request
    // by mistake.
    EXPECT_EQ((ParakeetHub {"http://hub.example", "a/b"}).catalogURL(), std::nullopt);
    // Empty path parts are dropped, the space is escaped and the plus sign stays as it is.
    EXPECT_EQ((ParakeetHub {"https://hub.example", "a/b"}).fileURL("/dir//a file+.txt"),
        "https://hub.example/a/b/resolve/main/dir/a%20file+.txt");
}

TEST(ParakeetDownload, CancellingStopsAtOnceAndKeepsWhatWasFetched)
{
    const auto files = modelFiles();
    FileManager& fileManager = FileManager::standard();
    {
        // During a HEAD: nothing is fetched.
        LoopbackModelHub server(files);
        // The stall lasts twice the time allowed below, so the test passes only if cancelling
        // breaks into a waiting request.
        server.stallHeads(std::chrono::seconds(20));
        ParakeetTransfer transfer;
        std::thread canceller([&] {
            // Waits until the HEAD has reached the server. Cancelling earlier would test the case
            // of a transfer stopped before it began.
            EXPECT_TRUE(until([&] { return !server.requestsFor("HEAD", "decoder.int8.onnx").empty(); }, std::chrono::seconds(10)));
            transfer.cancel();
        });
        const auto started = std::chrono::steady_clock::now();
        const Attempt run = download(hubOf(server), transfer, fileManager);
        // The thread uses the transfer and the server by reference, so it must end before they go
        // out of scope.
        canceller.join();
        EXPECT_EQ(run.error, "Download cancelled");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_TRUE(server.requestsFor("GET", "decoder.int8.onnx").empty());
        // The models folder is made after the HEAD answers are in, so cancelling here leaves no
        // trace on disk.
        EXPECT_FALSE(fs::exists(ParakeetModel::modelsFolder(home())));
    }
    {
        // Mid-file, after a cut left half of it: the half stays for the next attempt.
        LoopbackModelHub server(files);
        server.cutNextBody("encoder.int8.onnx", 100000);
        ASSERT_TRUE(download(server).error);
        server.stallBody("encoder.int8.onnx", std::chrono::seconds(20));
        ParakeetTransfer transfer;
        std::thread canceller([&] {
            // Two GETs came from the cut attempt and two from this one. The fourth is the store's
            // answer, the one whose body stalls.
            EXPECT_TRUE(until([&] { return server.requestsFor("GET", "encoder.int8.onnx").size() == 4; }, std::chrono::seconds(10)));
            transfer.cancel();
        });
        const Attempt run = download(hubOf(server), transfer, fileManager);
        canceller.join();
        EXPECT_EQ(run.error, "Download cancelled");
        EXPECT_EQ(fs::file_size(installed("encoder.int8.onnx.partial")), 100000u);

        // A stall with nobody cancelling ends once the hub's idle limit passes, the partial kept.
        ParakeetHub impatient = hubOf(server);
        // Shorter than the 20-second stall, so here the limit ends the transfer.
        impatient.idleLimit = std::chrono::seconds(1);
        ParakeetTransfer patient;
        const Attempt stalled = download(impatient, patient, fileManager);
        ASSERT_TRUE(stalled.error);
        EXPECT_NE(*stalled.error, "Download cancelled");
        EXPECT_EQ(fs::file_size(installed("encoder.int8.onnx.partial")), 100000u);
    }
    {
        // A transfer stopped before the download begins asks nothing.
        LoopbackModelHub server(files);
        ParakeetTransfer transfer;
        // The cancelled state stays on the transfer: starting a download does not reset it, and
        // even the catalog is not requested.
        transfer.cancel();
        EXPECT_EQ(download(hubOf(server), transfer, fileManager).error, "Download cancelled");
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST(ParakeetDownload, TheSharedStateFollowsARunOffTheMainThread)
{
    const auto files = modelFiles();
    LoopbackModelHub server(files);
    const auto downloads = std::make_shared<ParakeetDownloads>();
    // Background work waits for runAll and main-thread work for drain, so the test decides when
    // either side moves and can look at the state in between.
    FakeBackgroundTasks background;
    FakeMainExecutor main;
    const ParakeetDownloadContext context {home(), std::nullopt, {}, FileManager::standard(), background, main};
    std::vector<std::string> lines;
    // Collects the progress text at each change, as the final state no longer holds it.
    downloads->onChange([&lines](const ParakeetDownloadState& state) { lines.push_back(state.progress); });

    server.cutNextBody("encoder.int8.onnx", 1000);
    ASSERT_TRUE(ParakeetDownloadRun::start(downloads, context, hubOf(server)));
    EXPECT_FALSE(ParakeetDownloadRun::start(downloads, context, hubOf(server))) << "one download at a time";
    // Leaves no task behind while a download is running, which the pending count of 1 confirms.
    ParakeetDownloadRun::refresh(downloads, context);
    EXPECT_EQ(background.pending(), 1u) << "nothing ran on the calling thread, and no refresh while busy";
    EXPECT_TRUE(server.requests().empty());
    background.runAll();
    main.drain();
    const ParakeetDownloadState failed = downloads->state();
    EXPECT_FALSE(failed.busy);
    // A failed run still ends with a known model status, and the reason for the failure is kept in
    // the note.
    EXPECT_TRUE(failed.checked);
    EXPECT_EQ(failed.progress, "");
    EXPECT_FALSE(failed.note.empty());
    EXPECT_EQ(failed.status, ParakeetModel::Status::missing());

    // The failure cleared busy, so a new run may start. It picks up the encoder after the 1000
    // bytes that were kept.
    ASSERT_TRUE(ParakeetDownloadRun::start(downloads, context, hubOf(server)));
    background.runAll();
    main.drain();
    const std::string folder = ParakeetModel::modelsFolder(home()).string();
    EXPECT_EQ(downloads->state(), (ParakeetDownloadState {false, "", "", {true, folder, ""}, true}));
    // The decoder's 20000 of 330000 bytes are 6.06 percent, shown as 6.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Downloading the transcription model. 6%"), lines.end());

    ParakeetDownloadRun::choose(downloads, TestHome::path(), context);
    background.runAll();
    main.drain();
    EXPECT_EQ(downloads->state().note, "That folder is not a Parakeet model");
    // The folder above the model is accepted too, and the status then names the model folder
    // itself and not the one chosen.
    ParakeetDownloadRun::choose(downloads, ParakeetModel::modelsFolder(home()).parent_path(), context);
    background.runAll();
    main.drain();
    EXPECT_EQ(downloads->state().note, "");
    EXPECT_EQ(downloads->state().status, (ParakeetModel::Status {true, folder, ""}));
}

} // namespace
} // namespace ostrel
