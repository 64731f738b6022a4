// The name check against full Korean lists (4,096 exact, 512 prefix and 512 contains
// words of 2 to 32 characters), side by side with the plain byte-string check of the
// same words (equal, starts with, find). Every word begins with a character the names
// use and ends with one they never hold, so an accepted name is compared with every
// list entry to the end; one name in 16 carries a contains word. Each step checks 256
// names of 32 characters and both sides must refuse exactly the planted ones. The
// goal: under 1 ms a check on one core.
#include "bench/SideBySide.h"
#include "game/ui/flow/NameChecker.h"
#include "source/system/BlockHeap.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint32_t kCheckedNames = 256;
constexpr std::uint32_t kNameChars = 32;
constexpr std::uint32_t kPlantEvery = 16;

// Hangul syllables of code page 949: leads 0xB0..0xC8 and, here, trails of 0xD0 and
// above only, so no byte-wise find can match across a character boundary.
std::string Syllable(std::uint32_t lead, std::uint32_t trail) {
    return std::string{static_cast<char>(0xB0 + lead % 25), static_cast<char>(0xD0 + trail % 40)};
}

struct BenchLists {
    std::vector<std::string> exact, prefix, contains, names;
};

// Names draw their characters from trails 0..19, words end on trails 20..39.
BenchLists MakeLists() {
    BenchLists lists;
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const auto word = [&](std::uint32_t length) {
        std::string w;
        for (std::uint32_t i = 0; i + 1 < length; ++i) w += Syllable(next() % 4, next() % 20);
        return w + Syllable(next(), 20 + next() % 20);
    };
    for (std::uint32_t i = 0; i < 4096; ++i) lists.exact.push_back(word(2 + i % 31));
    for (std::uint32_t i = 0; i < 512; ++i) lists.prefix.push_back(word(2 + i % 31));
    for (std::uint32_t i = 0; i < 512; ++i) lists.contains.push_back(word(2 + i % 4));
    for (std::uint32_t n = 0; n < kCheckedNames; ++n) {
        std::string name;
        for (std::uint32_t i = 0; i < kNameChars; ++i) name += Syllable(next() % 4, next() % 20);
        if (n % kPlantEvery == 0) name.replace(name.size() - lists.contains[n].size(), lists.contains[n].size(), lists.contains[n]);
        lists.names.push_back(name);
    }
    return lists;
}

bool PeerRejects(const BenchLists& lists, std::string_view name) {
    for (const std::string& w : lists.exact)
        if (name == w) return true;
    for (const std::string& w : lists.prefix)
        if (name.starts_with(w)) return true;
    for (const std::string& w : lists.contains)
        if (name.find(w) != std::string_view::npos) return true;
    return false;
}

void BM_IsNameRejectedFullKoreanLists(benchmark::State& state) {
    constexpr std::size_t kHeap = 8 << 20;
    void* heap = std::aligned_alloc(64, kHeap);
    if (heap == nullptr || !SystemHeap::Instance().Initialize(heap, kHeap)) {
        state.SkipWithError("no heap");
        std::free(heap);
        return;
    }
    SetTextLanguage(4);
    CUINameChecker* checker = CUINameChecker::Create();
    const BenchLists lists = MakeLists();
    bool filled = checker != nullptr;
    for (const std::string& w : lists.exact) filled = filled && checker->AddWord(CUINameChecker::kExact, w.c_str());
    for (const std::string& w : lists.prefix) filled = filled && checker->AddWord(CUINameChecker::kPrefix, w.c_str());
    for (const std::string& w : lists.contains) filled = filled && checker->AddWord(CUINameChecker::kContains, w.c_str());
    if (!filled || checker->exactCount != 4096 || checker->prefixCount != 512 || checker->containsCount != 512) {
        state.SkipWithError("the lists did not fill");
    } else {
        const std::uint32_t planted = kCheckedNames / kPlantEvery;
        auto ours = [&] {
            std::uint32_t refused = 0;
            for (const std::string& name : lists.names) refused += checker->IsNameRejected(name.c_str()) ? 1 : 0;
            return refused == planted;
        };
        auto peer = [&] {
            std::uint32_t refused = 0;
            for (const std::string& name : lists.names) refused += PeerRejects(lists, name) ? 1 : 0;
            return refused == planted;
        };
        benchside::RunPair(state, "byte_strings", kCheckedNames, ours, peer);
    }
    CUINameChecker::Destroy();
    SetTextLanguage(0);
    SystemHeap::Reset();
    std::free(heap);
}
BENCHMARK(BM_IsNameRejectedFullKoreanLists)->Unit(benchmark::kMillisecond);

} // namespace
