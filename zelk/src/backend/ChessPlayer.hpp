#ifndef ZELK_BACKEND_CHESSPLAYER_HPP
#define ZELK_BACKEND_CHESSPLAYER_HPP

// Who makes the moves of a side. Both sides are local human players on the
// same computer; the game itself holds the squares they choose.

#include "backend/ChessModel.hpp"

#include <memory>
#include <string>

class ChessPlayer {
public:
    virtual ~ChessPlayer() = default;

    // The next move as the names of its two squares, such as "E2E4".
    virtual std::string GetNextMove(const ChessGame* cgame) = 0;
    virtual std::unique_ptr<ChessPlayer> Clone() const = 0;

protected:
    ChessPlayer() = default;
    ChessPlayer(const ChessPlayer&) = default;
    ChessPlayer& operator=(const ChessPlayer&) = default;
};

class HumanPlayer : public ChessPlayer {
};

class LocalHumanPlayer : public HumanPlayer {
public:
    LocalHumanPlayer();
    LocalHumanPlayer(const LocalHumanPlayer& other) = default;
    LocalHumanPlayer& operator=(const LocalHumanPlayer& other) = default;

    void SetFromPos(ChessPosT from);
    void SetToPos(ChessPosT to);
    ChessPosT GetFromPos() const;
    ChessPosT GetToPos() const;

    std::string GetNextMove(const ChessGame* cgame) override;
    std::unique_ptr<ChessPlayer> Clone() const override;

private:
    ChessPosT from_pos;
    ChessPosT to_pos;
};

#endif // ZELK_BACKEND_CHESSPLAYER_HPP
