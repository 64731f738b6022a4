// Motion cartridge bytes through the motion resource manager: registered, built into
// one of its two cartridge records (a rejected file builds an empty one), every motion
// the cartridge names acquired from a counting source and the cartridge released again.
// Every record must come back free and every acquisition be given back exactly.
#include "fuzz/FuzzTarget.h"

#include "game/action/model/MotionResources.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/MotionCartridgeWriter.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace {

class CFuzzMotionSource final : public IVeskMotionSource {
public:
    const fzgl::CMotionData2* Acquire(std::uint32_t id, bool* counted) override {
        // Ids past 10000 are outside the main pack: nothing counted.
        *counted = id < 10000;
        if (!*counted) return nullptr;
        ++counts[id];
        return id % 3 == 0 ? nullptr : reinterpret_cast<const fzgl::CMotionData2*>(&slots[id % 8]);
    }
    void Release(std::uint32_t id) override {
        auto it = counts.find(id);
        if (it == counts.end() || it->second == 0) std::abort(); // a release never taken
        if (--it->second == 0) counts.erase(it);
    }
    std::map<std::uint32_t, std::uint32_t> counts;
    std::uint64_t slots[8] = {};
};

CVeskMotionRscMgr& FuzzMotionManager() {
    static CVeskMotionRscMgr* manager = [] {
        constexpr std::size_t kHeap = 64u << 20;
        static std::vector<std::uint8_t> memory(kHeap + 64);
        SystemHeap::Instance().Initialize(memory.data(), kHeap);
        static CVeskMotionRscMgr motion;
        motion.Initialize(2, 1 << 16);
        return &motion;
    }();
    return *manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CVeskMotionRscMgr& motion = FuzzMotionManager();
    std::vector<std::uint8_t> bytes(data, data + size);
    // The list copies nothing: the bytes live until the entry is built.
    if (!motion.AddCartridgeData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 4)) std::abort();
    if (!motion.Build()) std::abort();
    auto* cartridge = const_cast<CVeskMotionCartridgeData*>(motion.FindCartridge(4));
    if (cartridge == nullptr) std::abort();
    CFuzzMotionSource source;
    // The unit's flagging, twice: the second finds its variant done.
    cartridge->PrepareForUnit(CUnitKey::Make(0, CUnitKey::kFamilyMember));
    const std::uint32_t flagged = cartridge->GetFlaggedVariants();
    cartridge->PrepareForUnit(CUnitKey::Make(0, CUnitKey::kFamilyMember));
    if (cartridge->GetFlaggedVariants() != flagged) std::abort();
    for (std::uint32_t variant = 0; variant < 3; ++variant) {
        cartridge->FixTransitions(variant);
        cartridge->AcquireMotions(source, variant);
        for (std::uint32_t k = 0; k < cartridge->GetEntryCount(); ++k) {
            const CVeskMotionEntry* entry = cartridge->GetEntry(k);
            if (entry->motionNumber < 0 || cartridge->GetMotion(entry->motionNumber) == nullptr) std::abort();
            // Every run lies inside its list.
            if (entry->members.start + entry->members.count > cartridge->GetMemberCount() ||
                entry->pairs.start + entry->pairs.count > cartridge->GetPairCount() ||
                entry->cameraValues.start + entry->cameraValues.count > cartridge->GetCameraValueCount())
                std::abort();
        }
        cartridge->ReleaseMotions(source);
        if (!source.counts.empty()) std::abort();
    }
    motion.Release(4);
    if (motion.CountCartridgesInUse() != 0 || motion.GetArena().GetRegionCount() == 0) std::abort();
    while (motion.GetArena().Compact()) {
    }
    if (motion.GetArena().GetRegionCount() != 1) std::abort();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::MotionCartridgeWriter w;
    const std::size_t idle = w.AddNode({.motionNumber = 0, .length = 30});
    const std::size_t attack = w.AddNode({.motionNumber = 1, .length = 20, .variantRule = 4});
    const std::size_t hit = w.AddNode({.motionNumber = 2, .length = 15, .category = 1});
    w.MotionIds(idle, 0, 5).MotionIds(attack, 0, 9).MotionIds(attack, 1, 12).MotionIds(attack, 5, 4);
    w.MotionIds(hit, 0, 20000).MotionIds(idle, 10, 7).MotionIds(idle, 5, 8);
    w.AddLink(idle, {.target = 1});
    w.AddLink(attack, {.target = 2});
    w.AddEvent(attack, fixtures::Bytes(192, 0));
    fixtures::Bytes item4(48, 0xFF);
    for (std::size_t i = 0; i < 16; ++i) item4[i] = 0;
    item4[16] = 3, item4[17] = item4[18] = item4[19] = item4[20] = item4[21] = item4[22] = item4[23] = 0;
    w.AddItem4(attack, item4);
    w.AddGroup(idle, fixtures::Bytes(32, 1), {fixtures::Bytes(24, 2)});
    w.AddPair(attack, fixtures::Bytes(32, 3), fixtures::Bytes(34, 4));
    w.AddCameraValue(hit, 9);
    seeds.push_back(w.Build());
    seeds.push_back(fixtures::MotionCartridgeWriter().Build());
}
