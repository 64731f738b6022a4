#include "game/ui/camp/WorldMapMessage.h"

#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/ui/camp/WorldMapScene.h"
#include "source/system/CheckedFormat.h"

namespace {

constexpr std::uint32_t kLocationNameRow = 2230;
// A location's notice without an item that opens its battle.
constexpr std::uint32_t kLocationNoticeRow = 2999;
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

} // namespace

std::uint32_t FormatWorldMapMessage(const SWorldMapMessage& message, char* out, std::uint32_t capacity) {
    if (out == nullptr || capacity == 0) return 0;
    out[0] = '\0';
    if (message.textRow < 0) return 0;
    const char* format = OrEmpty(GameTextSet().GetGameText(static_cast<std::uint32_t>(message.textRow)));
    return FormatGameText(out, capacity, format,
                          {FormatArg::Text(NameOf(message.nameKind, message.names[0])),
                           FormatArg::Text(NameOf(message.nameKind, message.names[1]))});
}
