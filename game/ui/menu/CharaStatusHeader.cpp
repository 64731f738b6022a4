/*
 * Lays out the frame, name bar and two hint texts above a member's status view and queues them as
 * one block. SetMember stores whose name to show and counts the members that could be viewed. Draw
 * reads that count to pick the opacity of the switch hint, so SetMember has to run before the hint
 * can be right.
 */
#include "game/ui/menu/CharaStatusHeader.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/window/TextSteps.h"

namespace {

constexpr std::uint32_t kHeaderPageHint = 4305, kHeaderSwitchHint = 4304;

} // namespace

void CUICharaStatusHeader::SetMember(std::int32_t id, std::uint32_t slot) {
    familyId = id;
    unitSlot = slot;
    memberCount = 0;
    if (const CGameSaveData* data = GetCurrentGameData())
        for (std::int32_t pos = 0; pos < CPartyFormation::kPositions; ++pos) {
            const std::int32_t member = data->party.GetMemberFamilyId(pos);
            memberCount += member >= 0 && member <= 99 ? 1u : 0u;
        }
    // Just the returned count is used, and the ids written here are dropped. Three filled
    // positions and two reserves give 5.
    std::int32_t reserve[100];
    memberCount += static_cast<std::uint32_t>(ListPartyCharacters(reserve, 100));
}

void CUICharaStatusHeader::Draw() {
    const float x = position[0], y = position[1];
    const float frameSize[2] = {704.0f, 740.0f};
    frame.SetFrame(position, frameSize, 41, 1, 1.0f);
    const float barAt[2] = {x + 116.0f, y - 20.0f};
    nameBar.SetFrame(barAt, 432.0f, 57, 5, 1.0f);
    LayoutPaddedText(nameGlyphs, kNameGlyphs, familyId >= 0 && familyId <= 99 ? GetFamilyName(familyId) : "", x + 336.0f,
                     y - 4.0f, PlateStyle(32, 32, 25, 4), FitLatin(224.0f));
    const float hintAt[2] = {x + 16.0f, y + 48.0f}, hintSize[2] = {672.0f, 60.0f};
    hintBox.SetFrame(hintAt, hintSize, 144, 6, 1.0f);
    LayoutPaddedText(pageHintGlyphs, kPageHintGlyphs, GetGameText(kHeaderPageHint), x + 32.0f, y + 62.0f,
                     PlateStyle(28, 28, 25), FitLatin(230.0f));
    LayoutPaddedText(switchHintGlyphs, kSwitchHintGlyphs, GetGameText(kHeaderSwitchHint), x + 272.0f, y + 62.0f,
                     PlateStyle(28, 28, 25), FitLatin(390.0f));
    // Nobody else to switch to: the switch hint is dimmed.
    const std::uint8_t alpha = memberCount < 2 ? 0x66 : 0xFF;
    for (CPrimSprt& glyph : switchHintGlyphs) glyph.color.a = alpha;
    // The queued bytes run from frame up to memberCount, so the fields between them must stay
    // drawable primitives. A plain value placed there would be sent as drawing data.
    const auto* first = reinterpret_cast<const char*>(&frame);
    QueueBytes(first, static_cast<std::uint32_t>(reinterpret_cast<const char*>(&memberCount) - first));
}
