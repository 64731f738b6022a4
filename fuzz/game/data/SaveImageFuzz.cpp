// The save image read from arbitrary bytes. Short inputs are refused as they stand;
// otherwise the input's head names an offset and the rest overlays an image of a played
// game there. An accepted image is written back identically but for the version word,
// then one slot the input picks is loaded and worked on: whatever the bytes, every
// operation stays inside the block.
#include "fuzz/FuzzTarget.h"

#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/data/HermeticManager.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kImageFuzzSize = CSaveDataManager::kImageSize;

CSaveDataManager& ImageFuzzManager() {
    static CSaveDataManager* manager = [] {
        EnsureFuzzSystemHeap(64u << 20);
        CSaveDataManager::Create();
        CSaveDataManager* m = CSaveDataManager::GetInstance();
        if (m == nullptr) std::abort();
        return m;
    }();
    return *manager;
}

std::vector<std::uint8_t> ImageFuzzWrite(CSaveDataManager& m) {
    std::vector<std::uint8_t> image(kImageFuzzSize);
    if (!m.WriteSaveImage(image.data(), kImageFuzzSize)) std::abort();
    return image;
}

// The two images a run works on, made once: a fresh pair of 640 KB blocks a run cost
// more in page faults and clearing than the checks they serve.
std::vector<std::uint8_t>& ImageFuzzBuffer(int which) {
    static std::vector<std::uint8_t> buffers[2] = {std::vector<std::uint8_t>(kImageFuzzSize),
                                                   std::vector<std::uint8_t>(kImageFuzzSize)};
    return buffers[which];
}

// A short play: three saved slots with mail, gold, names and equipment.
const std::vector<std::uint8_t>& ImageFuzzPlayedImage() {
    static const std::vector<std::uint8_t> image = [] {
        CSaveDataManager& m = ImageFuzzManager();
        m.Reset();
        const std::uint32_t slots[] = {0, 3, 9};
        for (std::uint32_t s : slots) {
            m.LoadSlot(s, false);
            CGameSaveData* g = GetCurrentGameData();
            g->gold = 1000 + s;
            g->mailBox.Add(7);
            g->characters[s].joined = 1;
            g->SetProtagonistNameA("Aster");
            g->AddWeaponById(3);
            g->AddAccessoryById(s);
            m.SaveSlot(s);
        }
        m.SaveExtraSlot();
        return ImageFuzzWrite(m);
    }();
    return image;
}

void ImageFuzzWorkOn(CGameSaveData& g) {
    (void)g.IsValid();
    if (std::strlen(g.GetProtagonistNameA()) > 32 || std::strlen(g.GetProtagonistNameB()) > 32) std::abort();
    g.SortSlotList();
    g.UpgradeSlotCount();
    g.UpgradeValue();
    g.SpendGold(-5);
    if (g.gold > CGameSaveData::kMaxGold) std::abort();
    g.mailBox.Add(1);
    g.mailBox.Remove(0);
    (void)g.CountJoined();
    g.AddWeaponById(1);
    for (std::int32_t i = 0; i < 999; i += 97) g.equipmentBag.RemoveCount(i, 1);
    (void)g.materialBag.CountFree(true);
    (void)g.equipmentBag.FindFirstFree(true);
    g.ClearSeenMarks();
    if (std::strlen(GetPersonalName(0)) > 32 || std::strlen(GetFamilyName(11)) > 32) std::abort();
    CHermeticManager alchemy;
    alchemy.TransferBonus(0, 5, 1, 0);
    alchemy.TransferBonus(1, 0, 2, 3);
    if (g.gold > CGameSaveData::kMaxGold) std::abort();
    g.DiscardEquipmentEntry(998);
    if (CountLearnedRecipes() > 200) std::abort();
    const std::uint32_t medals = g.medals;
    g.StartCarryOver();
    // Money is carried over as stored; only a medal credit is held to the bound.
    if (g.carriedOver != 1 || (g.medals != medals && g.medals > CGameSaveData::kMaxMedals)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CSaveDataManager& m = ImageFuzzManager();
    std::vector<std::uint8_t>& image = ImageFuzzBuffer(0);
    if (size < 4) {
        if (m.ReadSaveImage(data, static_cast<std::uint32_t>(size), 0)) std::abort();
        return 0;
    }
    if (size >= kImageFuzzSize) {
        std::memcpy(image.data(), data, kImageFuzzSize);
    } else {
        std::memcpy(image.data(), ImageFuzzPlayedImage().data(), kImageFuzzSize);
        const std::uint32_t at = (data[0] | data[1] << 8 | static_cast<std::uint32_t>(data[2]) << 16) % kImageFuzzSize;
        const std::size_t n = std::min<std::size_t>(size - 3, kImageFuzzSize - at);
        std::memcpy(image.data() + at, data + 3, n);
    }
    m.Reset();
    if (!m.ReadSaveImage(image.data(), kImageFuzzSize, 0)) {
        std::uint32_t version = 0;
        std::memcpy(&version, image.data(), 4);
        if (version <= CSaveDataManager::kVersion) std::abort();
        return 0;
    }
    std::vector<std::uint8_t>& again = ImageFuzzBuffer(1);
    if (!m.WriteSaveImage(again.data(), kImageFuzzSize)) std::abort();
    if (std::memcmp(again.data() + 4, image.data() + 4, kImageFuzzSize - 4) != 0) std::abort();
    // One slot a run, chosen by the input: loading and working on all eleven made a run
    // cost a third of a second, too slow for a useful number of runs.
    const std::uint32_t s = data[size - 1] % CSaveDataManager::kSlots;
    if (!m.LoadSlot(s, (s & 1) != 0)) std::abort();
    ImageFuzzWorkOn(*GetCurrentGameData());
    m.SetTemporaryGameData(true);
    ImageFuzzWorkOn(*GetCurrentGameData());
    m.SetTemporaryGameData(false);
    if (s <= 9) m.SaveSlot(s);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const std::vector<std::uint8_t>& image = ImageFuzzPlayedImage();
    seeds.push_back(OvtFuzzInput(image.begin(), image.end()));
    // Overlays at the first slot's names and at currentSlot.
    seeds.push_back(OvtFuzzInput{0x33, 0xE0, 0x00, 'x', 'x', 'x'});
    seeds.push_back(OvtFuzzInput{0xB4, 0xCC, 0x09, 0x05, 0x00, 0x00, 0x00});
    seeds.push_back(OvtFuzzInput{0x03, 0x19});
}
