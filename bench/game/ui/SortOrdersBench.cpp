// The bag's by-name order over 999 stored pieces with French names that carry grammar
// tags: the list's comb sort through CompareItemsByName, side by side with the same
// comb sort over keys expanded once per sort. Argument 0 sorts without the name sort
// cache (both names expanded into fresh copies at every comparison), 1 with it, as the
// list sorts. Each step checks that both sides list the names in the same order. The
// goal: under 16 ms a sort (one frame).
#include "bench/SideBySide.h"
#include "game/data/ContainerSource.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/main/PackedContainer.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/list/SortOrders.h"
#include "source/system/BlockHeap.h"
#include "source/system/Collation.h"
#include "source/system/MathUtilBits.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TextSetWriter.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kPieces = 999;
constexpr std::uint32_t kNameBytes = 1536;

// French names for the 200 weapons, 50 guards and 100 accessories: an article-case tag,
// then two words with accented letters, so the order turns on letters past the first.
std::string FrenchTexts() {
    static const char* const kFirst[] = {"\xC3\x89p\xC3\xA9" "e", "Lame", "Hache", "Arc", "B\xC3\xA2ton", "Dague",
                                         "Masse", "Lance", "\xC3\x89" "cu", "Bouclier", "Anneau", "Charme"};
    static const char* const kSecond[] = {"de braise", "de lune", "\xC3\xA0 fl\xC3\xA8" "che", "du ch\xC3\xAAne",
                                          "forg\xC3\xA9" "e", "d'\xC3\xA9" "cume", "fran\xC3\xA7" "aise", "ail\xC3\xA9" "e"};
    std::string out;
    for (std::int32_t row = 605; row < 955; ++row) {
        const std::int32_t n = row * 7919 % 96;
        out += "main\t" + std::to_string(row) + "\t\x1B" "F" + std::to_string(row % 4) + kFirst[n % 12] + " " +
               kSecond[n / 12] + " " + std::to_string(row % 13) + "\n";
    }
    return out;
}

datagen::EntrySink& TextSink() {
    static datagen::EntrySink sink;
    return sink;
}

bool LoadBenchText(CPackedContainer& container, std::uint32_t resourceId) {
    const std::vector<std::uint8_t>* bytes = TextSink().Archive().RawEntry(resourceId);
    if (!bytes || bytes->empty()) return false;
    container.Attach(0, const_cast<std::uint8_t*>(bytes->data()), bytes->size());
    return true;
}

bool WriteTextsOnce() {
    char folder[] = "/tmp/ovt_sortbench_XXXXXX";
    if (mkdtemp(folder) == nullptr) return false;
    const std::string text = std::string(folder) + "/text";
    if (mkdir(text.c_str(), 0777) != 0) return false;
    for (const char* file : {"english.txt", "german.txt", "italian.txt", "korean.txt", "spanish.txt", "chinese_traditional.txt"})
        std::ofstream(text + "/" + file) << "";
    std::ofstream(text + "/french.txt") << FrenchTexts();
    const bool ok = datagen::WriteTextSet(folder, 0, TextSink());
    std::system((std::string("rm -rf ") + folder).c_str());
    return ok;
}

// The benchmark runs more than once; the text is written at its first run.
bool WriteTexts() {
    static const bool written = WriteTextsOnce();
    return written;
}

// The name's collation ranks after its tags are expanded: the key the peer sorts by.
std::vector<std::int32_t> ExpandedKey(const char* name) {
    ICollationText* text = GetCollationText();
    char work[kNameBytes];
    std::strncpy(work, name, kNameBytes - 1);
    work[kNameBytes - 1] = '\0';
    text->PreprocessTags(work, kNameBytes);
    std::vector<std::int32_t> key;
    for (const char* p = work; *p;) {
        std::uint64_t code = 0;
        bool decoded = false;
        const char* next = text->DecodeCharacter(p, &code, &decoded);
        p = next > p ? next : p + 1;
        const std::int32_t rank = decoded ? CollationRank(code) : -1;
        if (rank >= 0) key.push_back(rank);
    }
    return key;
}

// The list's comb sort as the list runs it, over a callback of two entries.
bool (*g_after)(const void*, const void*) = nullptr;
bool AfterTrampoline(void* a, void* b) { return g_after(a, b); }

// The peer's entries: the key and the piece it belongs to.
struct KeyedPiece {
    const std::vector<std::int32_t>* key;
    std::int32_t piece;
};
bool KeyAfter(void* a, void* b) {
    const std::vector<std::int32_t>& x = *static_cast<const KeyedPiece*>(a)->key;
    const std::vector<std::int32_t>& y = *static_cast<const KeyedPiece*>(b)->key;
    // As the text order: the first differing rank, else the shorter first.
    const std::size_t n = x.size() < y.size() ? x.size() : y.size();
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] > y[i];
    return x.size() > y.size();
}

void BM_SortStoredPiecesByName(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    constexpr std::size_t kHeap = 16 << 20;
    void* heap = std::aligned_alloc(64, kHeap);
    if (heap == nullptr || !SystemHeap::Instance().Initialize(heap, kHeap) || !WriteTexts()) {
        state.SkipWithError(("no heap or no text: " + TextSink().Error()).c_str());
        std::free(heap);
        return;
    }
    fixtures::SaveDataBuilder builder;
    builder.With([](CGameSaveData& s) { s.equipmentBag.SetUsableCapacity(999); });
    for (std::int32_t i = 0; i < kPieces; ++i) {
        const std::uint8_t kind = static_cast<std::uint8_t>(i % 3);
        builder.Equipment(kind, static_cast<std::int16_t>((i * 13) % (kind == 0 ? 200 : kind == 1 ? 50 : 100)));
    }
    std::unique_ptr<CGameSaveData> save = builder.Build();
    SetCurrentGameData(save.get());
    SetTextLanguage(kLanguageFrench);
    GameTextSet().Load(kLanguageFrench, LoadBenchText);
    if (!GameTextSet().IsLoaded() || CTextDrawer::Create() == nullptr) state.SkipWithError("no French text");

    // The bag's rows in a scrambled order; each step sorts a fresh copy of it.
    std::vector<ItemRef> rows;
    for (std::int32_t i = 0; i < kPieces; ++i)
        rows.push_back(ItemRef{kItemRefStoredPiece, kStoredPieceIdsPerBag + (i * 7919) % kPieces});
    std::vector<ItemRef> ours(rows);
    std::vector<void*> ourOrder(kPieces);
    std::vector<std::vector<std::int32_t>> keys(kPieces);
    std::vector<KeyedPiece> keyed(kPieces);
    std::vector<void*> peerOrder(kPieces);
    const auto pieceOf = [](const void* p) { return static_cast<const ItemRef*>(p)->id - kStoredPieceIdsPerBag; };

    auto ourSort = [&] {
        ours = rows;
        for (std::int32_t i = 0; i < kPieces; ++i) ourOrder[i] = &ours[i];
        g_after = CompareItemsByName;
        if (cached) OpenNameSortCache();
        const bool sorted = CombSortPointers(AfterTrampoline, ourOrder.data(), kPieces, false);
        if (cached) CloseNameSortCache();
        return sorted;
    };
    auto peerSort = [&] {
        for (std::int32_t i = 0; i < kPieces; ++i) {
            const ItemRef ref{kItemRefStoredPiece, kStoredPieceIdsPerBag + i};
            keys[i] = ExpandedKey(GetItemRefNameText(&ref));
        }
        for (std::int32_t i = 0; i < kPieces; ++i) {
            keyed[i] = KeyedPiece{&keys[pieceOf(&rows[i])], pieceOf(&rows[i])};
            peerOrder[i] = &keyed[i];
        }
        if (!CombSortPointers(KeyAfter, peerOrder.data(), kPieces, false)) return false;
        // Both orders name the same sequence of expanded names, and the names differ.
        for (std::int32_t i = 0; i < kPieces; ++i)
            if (keys[pieceOf(ourOrder[i])] != *static_cast<const KeyedPiece*>(peerOrder[i])->key) return false;
        return keys[pieceOf(ourOrder[0])] != keys[pieceOf(ourOrder[kPieces - 1])];
    };
    if (!state.error_occurred()) benchside::RunPair(state, "expanded_once", 1.0, ourSort, peerSort);

    CTextDrawer::Destroy();
    GameTextSet().Unload();
    SetTextLanguage(kLanguageEnglish);
    SetCurrentGameData(nullptr);
    SystemHeap::Reset();
    std::free(heap);
}
BENCHMARK(BM_SortStoredPiecesByName)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
