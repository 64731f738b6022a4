// Downloadable-content packages from the user's folder: the input is written as a
// package file and opened the way the content job opens it. Whatever the bytes, the
// registered files stay sorted and inside their id ranges, every path fits, every
// text getter answers a terminated text and the collected entries name real records.
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzTouch.h"

#include "engine/core/Resource.h"
#include "engine/core/System.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/data/DlcMgr.h"
#include "tools/fixtures/DlcPackageWriter.h"
#include "tools/fixtures/DlcTables.h"
#include "tools/fixtures/ScratchFolder.h"
#include "tools/fixtures/StoredRecords.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The system object is built inside this block, so the vector must not be resized while the system
// lives.
std::vector<std::uint8_t> g_systemBlock;
fzgl::CDX11System* g_system = nullptr;
std::string g_folder;

// The file system's threads and events go with the system object at exit, and the
// scratch folder with them.
void DlcFuzzTeardown() {
    if (g_system) fzgl::ReleaseRefLocked(g_system);
    g_system = nullptr;
    if (!g_folder.empty()) {
        std::remove((g_folder + "/DLC/FUZZ.bin").c_str());
        rmdir((g_folder + "/DLC").c_str());
        rmdir(g_folder.c_str());
    }
}

// The static makes the work run once; a failure in any step is remembered as false and aborts.
void Setup() {
    static const bool ready = [] {
        EnsureFuzzSystemHeap(16u << 20);
        g_folder = fixtures::MakeScratchFolder("ovt_dlc_fuzz");
        // The working folder becomes the scratch folder, which is why the target can use the
        // relative path DLC/FUZZ.bin while the teardown builds full paths.
        if (g_folder.empty() || chdir(g_folder.c_str()) != 0 || mkdir("DLC", 0777) != 0) return false;
        g_systemBlock.assign(4 << 20, 0);
        const fzgl::S_SYSTEM_CREATE_PARAM param{{0x220007, 10, 64, 1, 0, 0}, nullptr};
        g_system = fzgl::CreateSystemInBlock(g_systemBlock.data(), g_systemBlock.size(), &param);
        if (!g_system) return false;
        std::atexit(DlcFuzzTeardown);
        fixtures::DlcTargetTables::Create();
        return CAllTextWordFixDataManager::GetInstance() != nullptr;
    }();
    if (!ready) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup();
    // Opening for writing truncates the file, so a short input keeps no tail of a longer one
    // before it. It is closed before the package is opened, so that buffered bytes have reached
    // it.
    FILE* f = std::fopen("DLC/FUZZ.bin", "wb");
    if (!f) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    DlcMgr& mgr = DlcMgr::Instance();
    if (!mgr.Initialize()) std::abort();
    const bool opened = mgr.OpenPackage("DLC", "FUZZ");
    // Any file with at least one byte must open, however broken its contents; only the empty file
    // must be refused, and the manager must then report no packages.
    if (opened != (size != 0) || mgr.HasPackages() != opened) std::abort();

    // Ids must not fall from one file to the next, but equal ones may follow each other: 260, 260,
    // 261 passes and 261, 260 aborts.
    std::int32_t previous = 0;
    for (auto it = mgr.GetFiles().Begin(); it != mgr.GetFiles().End(); ++it) {
        if (it->fileId < kFirstDlcFileId || it->fileId > kLastDlcFileId || it->fileId < previous) std::abort();
        if (it->unseen != 1 || it->package == nullptr) std::abort();
        previous = it->fileId;
        char path[32];
        if (!mgr.GetFilePath(path, sizeof path, it->fileId) || std::strncmp(path, "DLC/", 4) != 0) std::abort();
    }
    // Takes 60 ids, 0, 7, 14 and so on up to 413, whether or not the package holds them, so the
    // getters are also asked for missing records.
    for (std::int32_t id = 0; id < 420; id += 7) {
        for (std::uint32_t column = 0; column < 3; ++column) {
            OvtFuzzTouchText(mgr.GetCostumeText(id, column));
            OvtFuzzTouchText(mgr.GetWeaponText(id, column));
            OvtFuzzTouchText(mgr.GetBattleText(id, column));
            OvtFuzzTouchText(mgr.GetItemText(id, column));
        }
    }
    DlcDataList list;
    mgr.CollectDlcData(list);
    for (auto it = list.Begin(); it != list.End(); ++it) {
        // Each kind has its own id range with both ends included; an item entry with id 150 aborts
        // although 150 is a good weapon id.
        const bool known = (it->kind == DlcData::kCostume && it->dataId >= 30 && it->dataId <= 49) ||
                           (it->kind == DlcData::kWeapon && it->dataId >= 150 && it->dataId <= 199) ||
                           (it->kind == DlcData::kItem && it->dataId >= 120 && it->dataId <= 149);
        if (!known) std::abort();
    }
    // Ends what Initialize began, so the next input starts its own round with the same manager.
    mgr.Terminate();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::XlTableBuilder text({fixtures::kXlString, fixtures::kXlString});
    text.AddRow({"Coat", "A coat"}).AddRow({"Hat", ""});
    const fixtures::Bytes table = text.Build();
    CCostumeFixData costume;
    costume.Reset();
    costume.id = 30;
    costume.bodyModelId = 260;
    CWeaponFixData weapon;
    weapon.Reset();
    weapon.id = 150;
    weapon.modelIds[0] = 300;
    CItemFixData item;
    item.Reset();
    item.id = 120;
    item.battleScenarioId = 260;

    // The ids in each seed agree with each other: the costume's body model 260 is in the first
    // file group, as the weapon's model 300 is in its own, and the item's battle scenario 260
    // equals the battle number. Each record has the lowest id its range allows.
    fixtures::DlcPackageWriter costumes(1, 1);
    costumes.SetItem(2, table).SetItem(14, fixtures::WriteRecord(costume)).FileGroups({{260, 261}, {262}});
    seeds.push_back(costumes.Build());
    fixtures::DlcPackageWriter weapons(2, 3);
    weapons.SetItem(2, table).SetItem(14, fixtures::WriteRecord(weapon)).FileGroups({{300, 301}});
    seeds.push_back(weapons.Build());
    fixtures::DlcPackageWriter battles(3, 1);
    battles.SetItem(2, table).SetItem(14, table).SetItem(27, fixtures::WriteRecord(item)).BattleNumber(260);
    seeds.push_back(battles.Build());
    // The empty seed reaches the branch where the package is refused.
    seeds.push_back({});
}
