// CParagraphManager::Update over 256 sequential paragraphs whose 20-node start trees
// fail at their last node (one paragraph holds, counts and files itself again), against
// a loop that reads the same tree words in the same file (the floor).
#include "bench/SideBySide.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/scene/ParagraphManager.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/ParagraphFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Times one manager update against a plain read of the same data, checking both results on each
// call. BuildFile makes the paragraph file in memory and hands back where each failing tree
// starts; the manager loads those words, and ReadTrees walks them through the starts. The words
// must stay alive and unchanged through the run, since both sides are set up from them.
constexpr std::uint32_t kParagraphs = 256;
constexpr std::uint32_t kNodes = 20;
constexpr std::uint64_t kHeap = 8u << 20;

std::vector<std::int32_t> BuildFile(std::vector<std::uint32_t>* treeStarts) {
    fixtures::ParagraphFileWriter w;
    std::vector<fixtures::Words> failing;
    // Counter 0 stays 0: nineteen nodes hold, the last asks for 1.
    for (std::uint32_t n = 0; n + 1 < kNodes; ++n) failing.push_back(w.Node(20, {0, 0, 2}));
    failing.push_back(w.Node(20, {0, 1, 2}));
    const fixtures::Words tree = fixtures::ParagraphFileWriter::AllOf(failing);
    fixtures::Words tick;
    fixtures::ParagraphFileWriter::Append(tick, w.Command(230, {15, 0}));
    fixtures::ParagraphFileWriter::Append(tick, w.Command(270, {0}));
    // Added first, so it takes index 0 in the file's offset table and the failing paragraphs take
    // indexes 1 to 255.
    w.Add(5999, w.Node(40, {}), w.Node(40, {}), tick);
    // Counter 1 would move only if one of these trees passed, which is what the timed check
    // watches for.
    for (std::uint32_t p = 1; p < kParagraphs; ++p) w.Add(static_cast<std::int32_t>(p), tree, w.Node(40, {}), w.Command(230, {1, 0}));
    const fixtures::Bytes bytes = w.Build();
    std::vector<std::int32_t> words = fixtures::ParagraphFileWriter::ToWords(bytes);
    // Offsets in the file are in bytes, hence each division by 4. Word 1 + p locates paragraph p,
    // and that paragraph's word 5 locates its start tree.
    for (std::uint32_t p = 1; p < kParagraphs; ++p) treeStarts->push_back(static_cast<std::uint32_t>(words[static_cast<std::size_t>(words[1 + p] / 4) + 5] / 4));
    return words;
}

// The floor: every node word of every failing tree read once, as the evaluator must.
std::uint32_t ReadTrees(const std::vector<std::int32_t>& words, const std::vector<std::uint32_t>& starts) {
    std::uint32_t sum = 0;
    for (std::uint32_t start : starts) {
        const std::int32_t* group = words.data() + start;
        const std::int32_t* node = group + 4;
        // A group has four header words, the third being its node count, then five words per node:
        // 20 nodes make 100 words a tree.
        for (std::int32_t n = 0; n < group[2]; ++n, node += 5) sum += static_cast<std::uint32_t>(node[0] + node[1] + node[2] + node[3] + node[4]);
    }
    return sum;
}

void BM_ParagraphUpdate(benchmark::State& state) {
    void* heap = std::aligned_alloc(64, kHeap);
    SystemHeap::Instance().Initialize(heap, kHeap);
    {
        CBattleEnv env;
        CBattleEnv::SetInstance(&env);
        CParagraphManager::Create();
        CParagraphManager& manager = *CParagraphManager::GetInstance();
        std::vector<std::uint32_t> starts;
        std::vector<std::int32_t> words = BuildFile(&starts);
        const std::uint32_t filed = manager.LoadParagraphs(words.data(), words.size() * 4);
        const std::uint32_t expected = ReadTrees(words, starts);
        std::uint32_t steps = 0;
        if (filed != kParagraphs) state.SkipWithError("the file did not load whole");
        benchside::RunPair(
            state, "tree_word_loop", 1.0,
            [&] {
                manager.Update();
                // Counter 15 carries over between calls, so steps lives outside the lambda and
                // counts every update.
                ++steps;
                return manager.GetState().counters[15].value == steps && manager.GetState().counters[1].value == 0;
            },
            [&] {
                const std::uint32_t sum = ReadTrees(words, starts);
                benchmark::DoNotOptimize(sum);
                return sum == expected;
            });
        // The manager goes first, then the pointer to the local env is cleared before env leaves
        // scope; the heap is reset only after that.
        CParagraphManager::Destroy();
        CBattleEnv::SetInstance(nullptr);
    }
    SystemHeap::Reset();
    std::free(heap);
}
BENCHMARK(BM_ParagraphUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
