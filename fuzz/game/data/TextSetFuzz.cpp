// The game text set over arbitrary entries: the input is a packed container whose
// items stand for the nine group entries and the ally-monster entry. Whatever the
// bytes, every getter answers a terminated text inside them and mail paging stays
// within its text and its buffer.
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzTouch.h"

#include "game/data/GameTextSet.h"
#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Global because LoadEntry receives only a container and an id. Containers are attached to these
// vectors' bytes, so the map must not change while a text set is loaded; it is cleared only at the
// start of the next run.
std::map<std::uint32_t, std::vector<std::uint8_t>> g_entries;

bool LoadEntry(CPackedContainer& container, std::uint32_t id) {
    auto it = g_entries.find(id);
    // An empty item is reported like a missing one, so nothing is attached for it.
    if (it == g_entries.end() || it->second.empty()) return false;
    container.Attach(0, it->second.data(), it->second.size());
    return true;
}

// Runs its work once per process: the mail table filled here is kept for every input, and only the
// texts vary. A failure at any step aborts instead of letting runs go on without the tables.
void Setup() {
    static const bool ready = [] {
        EnsureFuzzSystemHeap(16u << 20);
        CAllMailFixData::Create();
        CAllAllyMonsterData::Create();
        if (CAllMailFixData::GetInstance() == nullptr || CAllAllyMonsterData::GetInstance() == nullptr) return false;
        // Mails 0..3 at rows 0..3.
        fixtures::ByteWriter mails;
        for (std::uint16_t id = 0; id < 4; ++id) mails.U16(id).U16(0).I16(-1).I8(-1).U8(0);
        std::vector<std::uint8_t> bytes = mails.Take();
        CArchive ar;
        ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.data());
        return CAllMailFixData::GetInstance()->ReadAll(ar, false);
    }();
    if (!ready) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup();
    std::vector<std::uint8_t> bytes(data, data + size);
    CPackedContainer outer;
    outer.Attach(0, bytes.data(), bytes.size());
    g_entries.clear();
    // Groups count from 1 and container items from 0, so item 0 becomes group 1 and item 8 group
    // 9; item 9 is the ally entry. Each item is copied into its own vector, so a read past its end
    // does not simply land in the next item.
    for (std::uint32_t k = 1; k <= CGameTextSet::kGroups; ++k) {
        const std::uint8_t* item = outer.GetItem(k - 1);
        if (item != nullptr) g_entries[CGameTextSet::GroupEntry(0, k)].assign(item, item + outer.GetItemSize(k - 1));
    }
    if (const std::uint8_t* item = outer.GetItem(9)) g_entries[CGameTextSet::AllyEntry(0)].assign(item, item + outer.GetItemSize(9));

    CGameTextSet set;
    set.Load(0, LoadEntry);
    set.LoadAllyMonsterText(0, static_cast<std::uint32_t>(CAllAllyMonsterData::GetInstance()->GetCount()), LoadEntry);
    // The rows include neighbouring pairs such as 99 and 100 or 4500 and 4501, and a last one that
    // turns into -1 where a getter takes a signed row.
    for (std::uint32_t row : {0u, 1u, 2u, 99u, 100u, 149u, 249u, 255u, 4500u, 4501u, 0xFFFFFFFFu}) {
        OvtFuzzTouchText(set.GetGameText(row));
        OvtFuzzTouchText(set.GetGameTextColumn2(row));
        for (std::uint32_t t = 0; t < 5; ++t) OvtFuzzTouchText(set.GetExtraText(t, static_cast<std::int32_t>(row)));
        OvtFuzzTouchText(set.GetText3(row));
        OvtFuzzTouchText(set.GetText3Alt(row));
        OvtFuzzTouchText(set.GetText4(row, row & 1));
        OvtFuzzTouchText(set.GetText4Column(row, row % 4));
        // The second argument runs from -1 to 3: row 100 gives -1 and row 99 gives 3.
        OvtFuzzTouchText(set.GetText5(row, static_cast<std::int32_t>(row % 5) - 1));
        OvtFuzzTouchText(set.GetText6(row));
        OvtFuzzTouchText(set.GetText6Alt(row));
        OvtFuzzTouchText(set.GetText6Column2(row));
        OvtFuzzTouchText(set.GetText7(row));
        OvtFuzzTouchText(set.GetText9(row));
    }
    char buffer[64];
    // Setup stores mails 0 to 3, so mail 4 asks for one without a record.
    for (std::uint32_t mail = 0; mail < 5; ++mail) {
        OvtFuzzTouchText(set.GetMailText(mail));
        OvtFuzzTouchText(set.GetMailTextColumn2(mail));
        const std::uint32_t pages = set.GetMailPageCount(mail);
        // The page equal to the count is asked for too, one past the last: with 3 pages, pages 0
        // to 3 are copied. The limit of 8 bounds the run when a text claims many pages.
        for (std::uint32_t page = 0; page <= pages && page < 8; ++page) {
            for (std::uint32_t capacity : {0u, 1u, 5u, 64u}) {
                const std::uint32_t n = set.CopyMailPage(buffer, capacity, mail, page);
                // With capacity 0 the answer must be 0 and the buffer is not looked at. Otherwise
                // the terminator has to fit as well: capacity 5 allows at most 4 characters, with
                // the zero at buffer[n].
                if (capacity == 0 ? n != 0 : (n >= capacity || buffer[n] != '\0')) std::abort();
            }
        }
    }
    for (std::uint32_t line : {0u, 45u, 779u, 780u}) {
        set.FormatAllyMonsterText(buffer, sizeof buffer, 0, line);
        OvtFuzzTouchText(buffer);
    }
    // The set lets go of its texts before the next run clears the entries they came from.
    set.Unload();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::XlTableBuilder table({fixtures::kXlString, fixtures::kXlString, fixtures::kXlString});
    // The second column has runs of three and five line breaks in one row and an empty text in the
    // other, giving the mail paging uneven text to start from.
    table.AddRow({"one", "A\n\n\nB\n\n\n\n\nC", "x"}).AddRow({"two", "", "y"});
    const std::vector<std::uint8_t> t = table.Build();
    fixtures::PackedContainerWriter single(0);
    single.Add(t);
    fixtures::PackedContainerWriter extra(0);
    extra.Add(t).Add(t).Add(t).Add(t);
    fixtures::PackedContainerWriter all(0);
    // Every item is itself a packed container, since LoadEntry attaches it as one. Only group 2
    // gets four tables; the others hold a single one.
    for (std::uint32_t k = 1; k <= 9; ++k) all.Add(k == 2 ? extra : single);
    all.Add(fixtures::PackedContainerWriter(0).Add(t));
    seeds.push_back(all.Build());
    seeds.push_back({});
}
