/*
 * Holds the from and to squares of a local human's move: GetNextMove copies the squares the game
 * holds into the player and returns their two names joined as one move string.
 */
#include "backend/ChessPlayer.hpp"

LocalHumanPlayer::LocalHumanPlayer() : from_pos(-1), to_pos(-1)
{
}

void LocalHumanPlayer::SetFromPos(ChessPosT from)
{
    from_pos = from;
}

void LocalHumanPlayer::SetToPos(ChessPosT to)
{
    to_pos = to;
}

ChessPosT LocalHumanPlayer::GetFromPos() const
{
    return from_pos;
}

ChessPosT LocalHumanPlayer::GetToPos() const
{
    return to_pos;
}

std::string LocalHumanPlayer::GetNextMove(const ChessGame* cgame)
{
    if (cgame == nullptr) {
        // A null game gives an empty move and leaves the stored squares unchanged.
        return "";
    }
    from_pos = cgame->GetHumanPlayerFromPos();
    to_pos = cgame->GetHumanPlayerToPos();
    return from_pos.ToString() + to_pos.ToString();
}

std::unique_ptr<ChessPlayer> LocalHumanPlayer::Clone() const
{
    return std::make_unique<LocalHumanPlayer>(*this);
}
