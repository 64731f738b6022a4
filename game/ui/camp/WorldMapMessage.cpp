#include "game/ui/camp/WorldMapMessage.h"

#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/camp/WorldMapScene.h"
#include "source/system/CheckedFormat.h"

namespace {

constexpr std::uint32_t kLocationNameRow = 2230;
// A location's notice without an item that opens its battle: a row of its own, as
// row 2999 names the bag's important-items pocket.
constexpr std::uint32_t kLocationNoticeRow = 3116;
const char kWorldMapEmptyText[] = "";

const char* OrEmpty(const char* text) { return text != nullptr ? text : kWorldMapEmptyText; }

const char* NameOf(std::int32_t kind, std::int32_t id) {
    if (id < 0) return kWorldMapEmptyText;
    switch (kind) {
    case 1: return OrEmpty(GetFamilyName(id));
    case 2: return OrEmpty(GameTextSet().GetGameText(kLocationNameRow + static_cast<std::uint32_t>(id)));
    case 3: return OrEmpty(GetBattleScenarioName(id));
    case 4: return OrEmpty(GameTextSet().GetGameText(kLocationNoticeRow));
    case 5: return id < 150 ? OrEmpty(GetItemName(id)) : kWorldMapEmptyText;
    default: return kWorldMapEmptyText;
    }
}

// The word tags a Latin-script row names its things by: a member's family (kind 4,
// slots 1 and 2), a location (14), a battle (13), the notice's item (kind 7 as an item);
// the notice's text itself, the item's name or the general notice, as text slot 1.
constexpr std::uint32_t kTagFamily = 4, kTagItem = 7, kTagBattle = 13, kTagLocation = 14;
constexpr std::int32_t kTagItemType = 3;

void FillWorldMapTags(const SWorldMapMessage& message, TagParams& params) {
    params.Clear();
    const std::int32_t id = message.names[0];
    switch (message.nameKind) {
    case 1:
        for (std::uint32_t i = 0; i < 2; ++i) {
            if (message.names[i] < 0) continue;
            params.ids[kTagFamily][i + 1] = static_cast<std::int16_t>(message.names[i]);
            params.nameSources[i + 1] = 0;
        }
        break;
    case 2:
        if (id >= 0 && id < 50) params.ids[kTagLocation][1] = static_cast<std::int16_t>(id);
        break;
    case 3:
        if (id >= 0 && id < 500) params.ids[kTagBattle][1] = static_cast<std::int16_t>(id);
        break;
    case 4: params.texts[1] = NameOf(4, id); break;
    case 5:
        if (id < 0 || id >= 150) break;
        params.ids[kTagItem][1] = static_cast<std::int16_t>(id);
        params.itemTypes[1] = kTagItemType;
        params.texts[1] = NameOf(5, id);
        break;
    default: break;
    }
}

} // namespace

std::uint32_t FormatWorldMapMessage(const SWorldMapMessage& message, char* out, std::uint32_t capacity) {
    if (out == nullptr || capacity == 0) return 0;
    out[0] = '\0';
    if (message.textRow < 0) return 0;
    const char* format = OrEmpty(GameTextSet().GetGameText(static_cast<std::uint32_t>(message.textRow)));
    // The Latin-script rows carry word tags, expanded with what the message names; the
    // tag passes work in place within the buffer.
    if (IsLatinScriptLanguage()) {
        const std::uint32_t written = FormatGameText(out, capacity, "%s", {FormatArg::Text(format)});
        CTextDrawer* drawer = CTextDrawer::Get();
        if (drawer == nullptr) return written;
        TagParams params;
        FillWorldMapTags(message, params);
        drawer->StripTags(out, capacity, &params);
        drawer->ResetTagState();
        drawer->CollectTagParams(out, capacity);
        drawer->ExpandTags(out, capacity, &params);
        std::uint32_t n = 0;
        while (n < capacity && out[n] != '\0') ++n;
        return n;
    }
    return FormatGameText(out, capacity, format,
                          {FormatArg::Text(NameOf(message.nameKind, message.names[0])),
                           FormatArg::Text(NameOf(message.nameKind, message.names[1]))});
}
