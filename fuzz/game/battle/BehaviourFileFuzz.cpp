// Input: the bytes of one AI behaviour file. A file the slot accepts is walked from the
// root and every table is read back, the way the think and the motion side read it, so
// whatever passes the load's checks is proved to stay inside the file; then an army
// thinks with it three times, under raised events the file's first bytes choose, so the
// tree walk over any accepted file ends.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/battle/ai/behaviour/AlgBehaviourFile.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "tools/fixtures/AlgbWriter.h"

namespace {

volatile std::uint32_t g_behaviourFuzzSink;

std::int32_t TouchNode(CAlgBehaviourFile* slot, const std::uint8_t* node, void* argument) {
    auto* sum = static_cast<std::uint32_t*>(argument);
    const std::uint32_t entries = CAlgBehaviourFile::ChildCount(node) + CAlgBehaviourFile::LeafCount(node);
    for (std::uint32_t e = 0; e < entries; ++e) {
        const std::uint8_t* entry = CAlgBehaviourFile::Entry(node, e);
        *sum += entry[0] + entry[CAlgBehaviourFile::kEntryBytes - 1];
    }
    *sum += slot->GetNodeCount();
    return 1;
}

CAlgManager& FuzzManager() {
    static CAlgManager* manager = [] {
        auto* made = new CAlgManager;
        CAlgManager::SetInstance(made);
        return made;
    }();
    return *manager;
}

void ThinkWith(CAlgBehaviourFile& slot, const std::uint8_t* data, std::size_t size) {
    CAlgManager& ai = FuzzManager();
    CAlgArmy& army = ai.m_armies[0];
    army.Reset(0);
    army.MarkFlag(0);
    army.m_program = &slot;
    const std::uint32_t raised = size >= 8 ? static_cast<std::uint32_t>(data[4] | data[5] << 8 | data[6] << 16 | data[7] << 24) : 0;
    for (std::uint32_t pass = 0; pass < 3; ++pass) {
        army.m_thinkTimer = 0.0f;
        army.m_eventFlags = pass == 1 ? raised : 0u;
        army.m_elapsed = pass == 2 ? 1000.0f : 0.0f;
        ai.GetThinker().Run(&army, 0.1f);
    }
    army.Reset(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnsureFuzzSystemHeap(64u << 20);
    CAlgBehaviourFile& slot = FuzzManager().m_behaviourFiles[0];
    if (!slot.LoadImage(CAlgBehaviourFile::kFirstFileId, data, size)) return 0;
    std::uint32_t sum = 0;
    (void)slot.WalkTree(&TouchNode, &sum);
    for (std::int32_t l = 0; l < slot.GetActionListCount(); ++l) {
        const std::uint8_t* list = slot.GetActionList(l);
        const std::uint32_t actions = static_cast<std::uint32_t>(list[10] | (list[11] << 8));
        for (std::uint32_t a = 0; a < actions; ++a) {
            const std::uint8_t* action = list + CAlgBehaviourFile::kListHeadBytes + CAlgBehaviourFile::kActionBytes * a;
            const std::uint32_t record = static_cast<std::uint32_t>(action[4] | (action[5] << 8));
            sum += slot.GetRecord(static_cast<std::int32_t>(record))[CAlgBehaviourFile::kRecordBytes - 1];
        }
    }
    for (std::int32_t n = 0; n < slot.GetNodeCount(); ++n) {
        if (const std::uint8_t* parent = slot.GetParentNode(n)) sum += parent[0];
        if (const std::uint8_t* entry = slot.GetParentEntry(n)) sum += entry[0];
    }
    g_behaviourFuzzSink = g_behaviourFuzzSink + sum;
    ThinkWith(slot, data, size);
    slot.Free();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const char* trees[] = {
        "record\nlist\naction record=0\nnode\nleaf list=0\n",
        "record\nrecord\nlist cooldown=-1\naction record=1\nlist cooldown=0\nnode\nchild node=1\nchild node=2\n"
        "leaf list=0\nnode\nchild node=3\nnode\nleaf list=1\nnode\nleaf list=0\n",
        "record time=1 cmd=5,1\nlist flags=4\naction record=0 transition=1 start=75\naction record=0 flags=1\n"
        "node\nchild node=1 events=26:0 exit=74\nnode\nleaf list=0 events=9:1,26:1 transition=3 exit=74\n",
    };
    for (const char* text : trees) {
        fixtures::AlgbWriter file;
        std::string error;
        if (fixtures::ParseAlgbText(text, file, error)) seeds.push_back(file.Build());
    }
}
