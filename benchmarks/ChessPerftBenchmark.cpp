// Leaf count of the move tree from the start position, through the game's
// public interface only: copy the game, play a move, and at the last ply
// count the legal moves. perft(5) is 4865609 leaves (promotion to a queen
// only) and should take at most a second.

#include "ChessPerft.hpp"
#include "backend/ChessModel.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_PerftFromStart(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    const ChessGame start;
    long long leaves = 0;
    for (auto _ : state) {
        leaves = chesstest::Perft(start, depth);
        benchmark::DoNotOptimize(leaves);
    }
    if (depth == 5 && leaves != 4865609) {
        state.SkipWithError("perft(5) does not count 4865609 leaves");
    }
    state.counters["leaves"] = static_cast<double>(leaves);
    state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerftFromStart)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace
