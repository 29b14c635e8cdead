/*
 * Tests how LocalHumanPlayer gets its move. GetNextMove copies the from and to squares that a
 * ChessGame holds for its human player into the player, then joins their names into the move text.
 * Without a game it returns an empty move. Clone carries both squares over to the new player.
 */
#include "backend/ChessPlayer.hpp"

#include "backend/ChessModel.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(LocalHumanPlayer, StartsWithSquaresMadeFromIndexMinusOne)
{
    // A player that has not yet asked a game has both squares print as "@1".
    const LocalHumanPlayer player;
    EXPECT_EQ(player.GetFromPos().ToString(), "@1");
    EXPECT_EQ(player.GetToPos().ToString(), "@1");
}

TEST(LocalHumanPlayer, WithoutAGameGivesNothingAndKeepsItsSquares)
{
    LocalHumanPlayer player;
    player.SetFromPos(ChessPosT(std::string("B1")));
    player.SetToPos(ChessPosT(std::string("C3")));
    // A null game gives an empty move and leaves the squares set just before untouched, so the
    // player never reads through the pointer.
    EXPECT_EQ(player.GetNextMove(nullptr), "");
    EXPECT_EQ(player.GetFromPos().ToString(), "B1");
    EXPECT_EQ(player.GetToPos().ToString(), "C3");
}

TEST(LocalHumanPlayer, TakesTheSquaresChosenInTheGame)
{
    ChessGame game;
    LocalHumanPlayer player;
    // A default game and a newly assigned ChessGame() give different texts, so the result comes
    // from the squares the game object holds.
    EXPECT_EQ(player.GetNextMove(&game), "@0@0");

    game = ChessGame();
    EXPECT_EQ(player.GetNextMove(&game), "@1@1");

    game.SetHumanPlayerFromPos(ChessPosT(std::string("E2")));
    game.SetHumanPlayerToPos(ChessPosT(std::string("E4")));
    // The move text is the from-square name directly followed by the to-square name, with no
    // separator: "E2" and "E4" give "E2E4".
    EXPECT_EQ(player.GetNextMove(&game), "E2E4");
    EXPECT_EQ(player.GetFromPos().ToString(), "E2");
}

TEST(LocalHumanPlayer, CloneCarriesBothSquares)
{
    ChessGame game;
    game.SetHumanPlayerFromPos(ChessPosT(std::string("G1")));
    game.SetHumanPlayerToPos(ChessPosT(std::string("F3")));
    LocalHumanPlayer player;
    player.GetNextMove(&game);

    // Clone returns a ChessPlayer pointer, so the dynamic_cast checks the concrete type before its
    // squares are read.
    const std::unique_ptr<ChessPlayer> clone = player.Clone();
    const auto* local = dynamic_cast<const LocalHumanPlayer*>(clone.get());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetFromPos().ToString(), "G1");
    EXPECT_EQ(local->GetToPos().ToString(), "F3");
}

} // namespace
