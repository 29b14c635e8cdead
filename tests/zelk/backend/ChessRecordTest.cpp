// Game records: saving a game's history, loading it back, and the lines a
// record may hold.

#include "backend/ChessModel.hpp"

#include "ChessTestSupport.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/Exception.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using chesstest::MoveNames;
using chesstest::Play;
using vorpatest::LinesOf;
using vorpatest::LogCapture;
using vorpatest::ReadWholeFile;
using vorpatest::RegexEscape;
using Strings = std::vector<std::string>;

namespace {

// Set while a test wants the disk to refuse a sync.
bool failing_fsync = false;

} // namespace

// Takes the place of the C library's fsync in this program: a failing disk
// cannot be had otherwise.
extern "C" int fsync(int fd)
{
    // While the flag is set, every fsync in the process fails with EIO. Otherwise the call goes
    // straight to the kernel through syscall, because calling fsync by name would land back in
    // this function.
    if (failing_fsync) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

// ChessGame::Move logs this line for a move it cannot find. The bad-line cases expect it before
// each illegal-move report whose squares could be read, such as "E2->E5", but not for "E2E4" or
// "e2->e4".
const char* const kMoveNotFound = "ChessGame::Move : move not found!";

// En passant, both castlings' worth of king moves, a capture and a promotion.
const Strings kGame = {"E2E4", "A7A6", "E4E5", "D7D5", "E5D6", "A6A5", "G1F3", "A5A4",
                       "F1C4", "B7B6", "E1G1", "B6B5", "D6C7", "B5C4", "C7B8", "A8B8"};

// Builds the text SaveGame is expected to write: each four-character move becomes "from->to" on
// its own line, so "E2E4" gives "E2->E4\n".
std::string RecordText(const Strings& moves)
{
    std::string text;
    for (const std::string& move : moves) {
        text += move.substr(0, 2) + "->" + move.substr(2, 2) + "\n";
    }
    return text;
}

int Turn(const ChessGame& game)
{
    // Turn counts the moves played. The round trip of the sixteen moves in kGame expects 16.
    return ChessGameTestAccess::Turn(game);
}

Strings History(const ChessGame& game)
{
    return MoveNames(ChessGameTestAccess::History(game));
}

std::vector<int> Squares(const ChessGame& game)
{
    // Reads all 64 squares by index. Two such vectors compare equal only when the same pieces
    // stand on the same squares.
    std::vector<int> squares;
    for (int index = 0; index < 64; ++index) {
        squares.push_back(game.GetBoard().GetPieceIndexAt(index));
    }
    return squares;
}

// Each test keeps its records in a folder of its own below the program's
// working directory.
class RecordTest : public testing::Test {
protected:
    // A record is the game name plus "_zelkgame.txt" inside the scratch folder, so "round" is
    // stored as "round_zelkgame.txt". The log lines of LoadGame and SaveGame quote this same path.
    std::string PathOf(const std::string& name) const { return scratch.Path(name + "_zelkgame.txt"); }

    void Write(const std::string& name, const std::string& content) const
    {
        // Binary mode keeps "\r" and "\r\n" bytes exactly as given, so the line-end cases reach
        // LoadGame unchanged.
        std::ofstream(PathOf(name), std::ios::binary) << content;
    }

    std::string Read(const std::string& name) const { return ReadWholeFile(PathOf(name)); }

    // Loads a record of the given text into a game that has played E2E4; the
    // log lines it wrote are kept in `logged`.
    bool LoadText(const std::string& content, ChessGame& game)
    {
        Write("text", content);
        // The capture lives only for this call, so logged holds just what this one LoadGame wrote.
        LogCapture log;
        const bool loaded = game.LoadGame(folder, "text");
        logged = LinesOf(log.Text());
        return loaded;
    }

    vorpatest::ScratchFolder scratch{vorpatest::CurrentTestFolder("records")};
    // Members are set up in declaration order, so scratch must come before folder, which reads its
    // name.
    const std::string folder = scratch.Name();
    Strings logged;
};

} // namespace

// ------------------------------------------------------------ round trip

TEST_F(RecordTest, ASavedGameLoadsBackTheSame)
{
    ChessGame played;
    Play(played, kGame);
    ASSERT_TRUE(played.SaveGame(folder, "round"));
    EXPECT_EQ(Read("round"), RecordText(kGame));

    ChessGame loaded;
    // The target has already played D2D4, which shows that loading replaces the history instead of
    // adding to it.
    Play(loaded, {"D2D4"});
    LogCapture log;
    ASSERT_TRUE(loaded.LoadGame(folder, "round"));
    // A clean load writes nothing to the log.
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(History(loaded), kGame);
    EXPECT_EQ(Turn(loaded), 16);
    EXPECT_EQ(Squares(loaded), Squares(played));
    EXPECT_EQ(MoveNames(loaded.GetLegalMoves()), MoveNames(played.GetLegalMoves()));
    // The record holds E1G1, so replaying sets the castling flag as well as the squares.
    EXPECT_TRUE(ChessGameTestAccess::Flags(loaded, WHITE).king_moved);
}

TEST_F(RecordTest, AGameWithoutMovesIsAnEmptyRecord)
{
    ChessGame fresh;
    ASSERT_TRUE(fresh.SaveGame(folder, "empty"));
    EXPECT_EQ(Read("empty"), "");
    ChessGame game;
    Play(game, {"E2E4"});
    // An empty record resets a game that has played E2E4 back to turn 0.
    ASSERT_TRUE(game.LoadGame(folder, "empty"));
    EXPECT_EQ(Turn(game), 0);
    EXPECT_TRUE(History(game).empty());
}

TEST_F(RecordTest, SavingWritesTheWholeHistoryAlsoAfterARewind)
{
    ChessGame game;
    Play(game, {"E2E4", "E7E5", "G1F3"});
    // After rewinding two moves the save still writes all three, because the record comes from the
    // whole history, not from the current turn.
    game.RewindHistory(2);
    ASSERT_TRUE(game.SaveGame(folder, "rewound"));
    EXPECT_EQ(Read("rewound"), "E2->E4\nE7->E5\nG1->F3\n");
}

TEST_F(RecordTest, TheFileNameJoinsFolderNameAndSuffixAndIsSanitised)
{
    ChessGame game;
    Play(game, {"E2E4"});
    fs::create_directories(fs::path(folder) / "deeper");
    // The folder name, with its backslashes, ".", "//" and "..", resolves back to the scratch
    // folder itself, and the name "a b" keeps its space. The record therefore lands beside
    // "deeper", not inside it.
    ASSERT_TRUE(game.SaveGame(folder + "\\deeper\\.//..", "a b"));
    EXPECT_EQ(Read("a b"), "E2->E4\n");
    EXPECT_TRUE(fs::is_empty(fs::path(folder) / "deeper"));
    // No trace of the partial record is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// ------------------------------------------------------------ lines

TEST_F(RecordTest, MoveLinesAreReadByTheirFirstWord)
{
    // The cases show that only the first word counts. Any two characters may stand between the
    // squares ("->" or ".."), anything after the to-square is ignored ("E4x"), "\n", "\r\n" and a
    // lone "\r" each end a line, and lines starting with "#" are skipped.
    const struct {
        const char* content;
        Strings history;
    } cases[] = {
        {"E2->E4\nE7->E5", {"E2E4", "E7E5"}},
        {"  E2->E4 and more words\n", {"E2E4"}},
        {"\tE2..E4\n", {"E2E4"}},
        {"E2->E4x\n", {"E2E4"}},
        {"E2->E4\r\nE7->E5\r\n", {"E2E4", "E7E5"}},
        {"E2->E4\rE7->E5\r", {"E2E4", "E7E5"}},
        {"# a record\nE2->E4\n#\n# E7->E5\n", {"E2E4"}},
        // Line ends at the end of a record are no lines.
        {"E2->E4\n\n\n", {"E2E4"}},
        {"", {}},
        {"\n", {}},
    };
    for (const auto& c : cases) {
        ChessGame game;
        EXPECT_TRUE(LoadText(c.content, game)) << c.content;
        EXPECT_EQ(History(game), c.history) << c.content;
        // The turn must equal the history length, so each accepted line plays exactly one move. A
        // good record logs nothing.
        EXPECT_EQ(Turn(game), static_cast<int>(c.history.size())) << c.content;
        EXPECT_EQ(logged, Strings{}) << c.content;
    }
}

TEST_F(RecordTest, BadLinesAreReportedAndTheGameStaysAsItWas)
{
    const std::string summary = "There were %d errors in this file (" + PathOf("text") + ")";
    const auto Summary = [&summary](int errors) {
        std::string line = summary;
        // Puts the error count in place of "%d"; three errors give "There were 3 errors in this
        // file (...)".
        return line.replace(line.find("%d"), 2, std::to_string(errors));
    };
    const struct {
        const char* content;
        Strings log;
    } cases[] = {
        {"E2E4\n", {"Line 0 contains an illegal move : \"E2E4\"", Summary(1)}},
        {"E2->E5\n", {kMoveNotFound, "Line 0 contains an illegal move : \"E2->E5\"", Summary(1)}},
        {"# comment\n\n   \nE2-E4\n",
         {"Couldn't read this line : \"\"", "Couldn't read this line : \"   \"",
          "Line 3 contains an illegal move : \"E2-E4\"", Summary(3)}},
        {"e2->e4\nE9->E4\nZ2->E4\n",
         {"Line 0 contains an illegal move : \"e2->e4\"", "Line 1 contains an illegal move : \"E9->E4\"",
          "Line 2 contains an illegal move : \"Z2->E4\"", Summary(3)}},
        // Replaying goes on: the later lines meet a position without the
        // refused move.
        {"E2->E5\nE7->E5\n",
         {kMoveNotFound, "Line 0 contains an illegal move : \"E2->E5\"", kMoveNotFound,
          "Line 1 contains an illegal move : \"E7->E5\"", Summary(2)}},
        {"E2->E4\n\nE7->E5\n", {"Couldn't read this line : \"\"", Summary(1)}},
        {"\xff\x01\n", {"Line 0 contains an illegal move : \"\xff\x01\"", Summary(1)}},
    };
    for (const auto& c : cases) {
        ChessGame game;
        // Each case starts from D2D4 D7D5. A failed load must leave the history, turn and squares
        // as they were, even when earlier lines were legal, as with "E2->E4" before a blank line.
        Play(game, {"D2D4", "D7D5"});
        const std::vector<int> before = Squares(game);
        EXPECT_FALSE(LoadText(c.content, game)) << c.content;
        EXPECT_EQ(logged, c.log) << c.content;
        EXPECT_EQ(History(game), (Strings{"D2D4", "D7D5"})) << c.content;
        EXPECT_EQ(Turn(game), 2) << c.content;
        EXPECT_EQ(Squares(game), before) << c.content;
    }
}

TEST_F(RecordTest, LongLinesAreQuotedByTheirStartAndReadByTheirFirstWord)
{
    // The quote keeps only the start of a line: "E2->E5 " (7 characters) plus 57 x's, 64
    // characters in all, whether the tail is 200, 2000 or 100000 long.
    const std::string summary = "There were 1 errors in this file (" + PathOf("text") + ")";
    const std::string start = "E2->E5 " + std::string(57, 'x');
    for (const std::size_t tail : {200, 2000, 100000}) {
        ChessGame game;
        EXPECT_FALSE(LoadText("E2->E5 " + std::string(tail, 'x') + "\n", game)) << tail;
        EXPECT_EQ(logged, (Strings{kMoveNotFound, "Line 0 contains an illegal move : \"" + start + "\"", summary}))
            << tail;
    }

    // However long the rest of the line, a legal first word is a move.
    ChessGame game;
    // A legal first word followed by 300 spaces, or by 100000 x's, still loads as a move.
    EXPECT_TRUE(LoadText("E2->E4" + std::string(300, ' ') + "\nE7->E5 " + std::string(100000, 'x') + "\n", game));
    EXPECT_EQ(logged, Strings{});
    EXPECT_EQ(History(game), (Strings{"E2E4", "E7E5"}));
}

TEST_F(RecordTest, OnlyTheFirstTenBadLinesAreLoggedThenTheirCount)
{
    const auto Repeated = [](const std::string& text, int times) {
        std::string repeated;
        for (int i = 0; i < times; ++i) {
            repeated += text;
        }
        return repeated;
    };
    const auto Summary = [this](int errors) {
        return "There were " + std::to_string(errors) + " errors in this file (" + PathOf("text") + ")";
    };
    // Twenty-five lines of a single space give ten logged lines and a summary of 25, so the
    // summary counts every bad line, logged or not.
    Strings unreadable(10, "Couldn't read this line : \" \"");
    Strings empty(10, "Couldn't read this line : \"\"");
    Strings illegal;
    // Each illegal line logs two lines, kMoveNotFound and then the report. The limit counts bad
    // lines, not log lines, so twenty log lines come before the summary.
    for (int line = 0; line < 10; ++line) {
        illegal.push_back(kMoveNotFound);
        illegal.push_back("Line " + std::to_string(line) + " contains an illegal move : \"E2->E5\"");
    }
    const struct {
        std::string content;
        Strings log;
    } cases[] = {
        {Repeated(" \n", 25), unreadable},
        {Repeated("\r", 30) + "E2->E4\n", empty},
        {Repeated("E2->E5\n", 12), illegal},
        {Repeated("E2->E5\n", 10) + Repeated("x\n", 3) + "\n\nE2->E4\n", illegal},
    };
    // Case 2: thirty "\r" end thirty empty lines, so the legal "E2->E4" after them does not save
    // the load. Case 4: ten illegal lines, three "x" and two empty lines make 15 errors, and only
    // the first ten bad lines appear in the log.
    const int errors[] = {25, 30, 12, 15};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ChessGame game;
        EXPECT_FALSE(LoadText(cases[i].content, game)) << i;
        Strings expected = cases[i].log;
        expected.push_back(Summary(errors[i]));
        EXPECT_EQ(logged, expected) << i;
        // The game was fresh, so a failed load leaves its history empty.
        EXPECT_EQ(History(game), Strings{}) << i;
    }
}

// ------------------------------------------------------------ files

TEST_F(RecordTest, ARecordThatDoesNotExistChangesNothing)
{
    ChessGame game;
    Play(game, {"E2E4"});
    LogCapture log;
    // A missing file, or a missing folder, fails without a log line. An existing record that
    // cannot be read is logged instead.
    EXPECT_FALSE(game.LoadGame(folder, "missing"));
    EXPECT_FALSE(game.LoadGame(folder + "/nowhere", "missing"));
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(History(game), Strings{"E2E4"});
}

TEST_F(RecordTest, ARecordThatCannotBeReadChangesNothing)
{
    // A folder stands under the record's name: it exists but cannot be read as a record.
    fs::create_directories(PathOf("folder"));
    ChessGame game;
    Play(game, {"E2E4"});
    LogCapture log;
    EXPECT_FALSE(game.LoadGame(folder, "folder"));
    EXPECT_EQ(LinesOf(log.Text()), Strings{"Couldn't read the game record (" + PathOf("folder") + ")"});
    EXPECT_EQ(History(game), Strings{"E2E4"});
}

TEST_F(RecordTest, ARecordThatIsNoGameSizedFileIsNotRead)
{
    // A sparse file: large without taking the disk.
    {
        std::ofstream(PathOf("huge"), std::ios::binary) << "E2->E4\n";
    }
    // Growing the file to 5 MiB leaves a sparse file. Together with the link to /dev/zero and the
    // FIFO, each gets the same log line as an unreadable record, and the game keeps E2E4.
    fs::resize_file(PathOf("huge"), 5 * 1024 * 1024);
    fs::create_symlink("/dev/zero", PathOf("zero"));
    ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
    ChessGame game;
    Play(game, {"E2E4"});
    for (const std::string name : {"huge", "zero", "pipe"}) {
        LogCapture log;
        EXPECT_FALSE(game.LoadGame(folder, name)) << name;
        EXPECT_EQ(LinesOf(log.Text()), Strings{"Couldn't read the game record (" + PathOf(name) + ")"});
        EXPECT_EQ(History(game), Strings{"E2E4"}) << name;
    }
}

TEST_F(RecordTest, ARecordThatCannotBeCreatedIsNotWritten)
{
    ChessGame game;
    Play(game, {"E2E4"});
    LogCapture log;
    // A save into a missing folder fails without logging and does not create the folder.
    EXPECT_FALSE(game.SaveGame(folder + "/nowhere", "game"));
    EXPECT_EQ(log.Text(), "");
    EXPECT_FALSE(fs::exists(fs::path(folder) / "nowhere"));
}

TEST_F(RecordTest, AFailedSaveKeepsTheOldRecord)
{
    ChessGame game;
    Play(game, {"E2E4"});
    ASSERT_TRUE(game.SaveGame(folder, "kept"));
    Play(game, {"E7E5"});
    // A child whose files may not grow: every write of the new record fails.
    // Its standard error is a file too, so the exit status tells the result.
    const std::string expected = "Couldn't write the game record (" + PathOf("kept") + ")\n";
    // EXPECT_EXIT runs the block in a child. With RLIMIT_FSIZE at 0 and SIGXFSZ ignored, writes
    // fail with an error instead of killing the child. Exit code 0 means the save failed and
    // logged exactly the expected line, 2 means it claimed success, and 3 means the log was
    // different.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &limit);
            LogCapture log;
            const bool saved = game.SaveGame(folder, "kept");
            std::_Exit(saved ? 2 : log.Text() == expected ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    // In the parent the old record is intact and no ".partial" name is left. symlink_status checks
    // the name itself, so even a dangling link would count.
    EXPECT_EQ(Read("kept"), "E2->E4\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(PathOf("kept") + ".partial")));

    // A record that would replace a folder is refused and leaves no trace.
    fs::create_directories(PathOf("taken"));
    // Saving over a folder fails, keeps the folder, and leaves no ".partial" beside it.
    EXPECT_FALSE(game.SaveGame(folder, "taken"));
    EXPECT_TRUE(fs::is_directory(PathOf("taken")));
    EXPECT_FALSE(fs::exists(PathOf("taken") + ".partial"));
}

TEST_F(RecordTest, ALeftoverPartialRecordIsReplacedNotFollowed)
{
    // An absolute target keeps the link pointing at other.txt no matter which directory the link
    // is read from.
    const std::string other = (fs::current_path() / folder / "other.txt").string();
    std::ofstream(other) << "someone else's\n";
    fs::create_symlink(other, PathOf("g") + ".partial");
    ChessGame game;
    Play(game, {"E2E4"});
    // The save succeeds, other.txt keeps its text, and the record is a plain file. The ".partial"
    // link was therefore replaced, not written through.
    EXPECT_TRUE(game.SaveGame(folder, "g"));
    EXPECT_EQ(ReadWholeFile(other), "someone else's\n");
    EXPECT_FALSE(fs::is_symlink(PathOf("g")));
    EXPECT_EQ(Read("g"), "E2->E4\n");
}

TEST_F(RecordTest, ASaveThatCannotReachTheDiskFails)
{
    ChessGame game;
    Play(game, {"E2E4"});
    ASSERT_TRUE(game.SaveGame(folder, "synced"));
    Play(game, {"E7E5"});
    // The flag is on only around this save and is cleared before the checks, so later syncs in the
    // test work normally.
    failing_fsync = true;
    LogCapture log;
    const bool saved = game.SaveGame(folder, "synced");
    failing_fsync = false;
    EXPECT_FALSE(saved);
    EXPECT_EQ(LinesOf(log.Text()), Strings{"Couldn't write the game record (" + PathOf("synced") + ")"});
    EXPECT_EQ(Read("synced"), "E2->E4\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(PathOf("synced") + ".partial")));
}

TEST_F(RecordTest, AnUnresolvablePathEndsTheProgramBeforeAnyFileIsOpened)
{
    // Runs only when a failed check ends the program. ".." above the root cannot be resolved, and
    // the fatal message names the joined path before anything is opened.
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    ChessGame game;
    VORPA_EXPECT_FATAL(game.LoadGame("/..", "x"),
                       RegexEscape("VORPA ERROR    : GetAbsolutePathComponents - cannot resolve path "
                                   "'/../x_zelkgame.txt'\n"));
    VORPA_EXPECT_FATAL(game.SaveGame("C:/..", "x"),
                       RegexEscape("cannot resolve path 'C:/../x_zelkgame.txt'"));
}

TEST_F(RecordTest, AnUnresolvablePathRaisesBeforeAnyFileIsOpened)
{
    // The counterpart for builds where a failed check throws VorpaException instead. Both calls
    // throw, the history stays, and the log still holds the message.
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    ChessGame game;
    Play(game, {"E2E4"});
    LogCapture log;
    EXPECT_THROW(game.LoadGame("/..", "x"), VorpaException);
    EXPECT_THROW(game.SaveGame("/..", "x"), VorpaException);
    EXPECT_EQ(History(game), Strings{"E2E4"});
    EXPECT_NE(log.Text().find("cannot resolve path '/../x_zelkgame.txt'"), std::string::npos);
}
