/*
 * Queues reward lines in a ring and plays them out one movement at a time. A reward is first
 * turned into a name, an arrival sound and a rare mark, then stored at the head as a waiting line.
 * Each update does one job: it advances the lines in motion, or else runs the clearing timer and
 * then either lets the oldest waiting line in, or scrolls the resting lines to free the bottom
 * row. The sound belongs to the end of the entrance, not to the posting. Drawing derives positions
 * from the row, slide and scroll left by the update.
 */
#include "game/ui/hud/RewardLog.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/ItemFixData.h"
#include "game/data/TextLanguage.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/HudText.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint32_t kLineText = 3112, kMoneyText = 2807, kFixedThingText = 2828, kTableThingText = 2963,
                        kSecondFixedText = 2916, kOtherRewardText = 2833, kOtherRewardTail = 2836;
constexpr std::uint32_t kLogJingleMusic = 52;
constexpr float kLogJingleVolume = 0.78875f;
constexpr std::int32_t kLogStripDef = 14;
// The colour escapes around a highlighted name.
constexpr char kHighlight[] = "\x1b" "C1";
constexpr char kPlain[] = "\x1b" "R";

void PlayArrivalSound(std::int32_t kind, std::int32_t id) {
    switch (kind) {
    case CRewardLog::ItemSound:
        // An item's arrival sound is system sound 2, played for every id of the item
        // table (the item records carry no field singled out as the sound's kind).
        if (static_cast<std::uint32_t>(id) <= 149) (void)PlaySystemSE2();
        break;
    case CRewardLog::SystemSound:
    case CRewardLog::PlainSound: (void)PlaySystemSE2(); break;
    case CRewardLog::Jingle: RequestBGM(kLogJingleMusic, kLogJingleVolume, false, false, false, nullptr); break;
    default: break;
    }
}

} // namespace

// Updating and drawing do nothing until this has run, because the log starts disabled. Timers,
// rows and offsets are not reset here since posting a line sets them.
void CRewardLog::Init() {
    enabled = 1;
    head = 0;
    timeout = 0;
    for (SLine& line : lines) {
        line.state = Free;
        line.text[0] = 0;
        line.soundKind = NoSound;
        line.soundId = -1;
        line.rare = line.inUse = 0;
    }
}

void CRewardLog::PostLine(const char* text, std::int32_t soundKind, std::int32_t soundId, bool rare) {
    // The entry at the head is taken whatever its state, so a line posted when all 16 are in use
    // replaces the oldest one. A null text becomes an empty line.
    SLine& line = lines[head];
    JoinWholeCharacters(line.text, sizeof line.text, text ? text : "", "", false);
    line.state = Waiting;
    line.timer = 0;
    line.slide = line.scroll = 0.0f;
    line.row = 0;
    line.soundKind = soundKind;
    line.soundId = soundId;
    line.rare = rare ? 1 : 0;
    line.inUse = 1;
    head = (head + 1) % kLines;
    // One timer serves the whole log, so a new line also extends the stay of the older ones.
    timeout = kTimeout;
}

bool CRewardLog::PostRewardLine(std::uint32_t kind, std::int32_t count, std::int32_t id) {
    char name[96] = {};
    std::int32_t sound = NoSound, soundId = -1;
    bool rare = false;
    // Only the item, weapon, guard and accessory cases read this; the last value, 4, is thus the
    // one for items. It is used after the id has passed its range check.
    const ItemRef ref{kind == 3 ? 1u : kind == 4 ? 2u : kind == 8 ? 3u : 4u, id};
    switch (kind) {
    case 0:
        // Money is the one kind that uses the count, held to 0..999999.
        std::snprintf(name, sizeof name, "%s%d%s%s", kHighlight, std::clamp(count, 0, 999999), kPlain, GetGameText(kMoneyText));
        sound = PlainSound;
        break;
    case 1: {
        // The unsigned cast makes a negative id very large, so one comparison rejects both ends.
        // The other tables are guarded the same way.
        if (static_cast<std::uint32_t>(id) >= 150) return false;
        FormatItemName(name, sizeof name, id);
        const CAllItemFixData* table = CAllItemFixData::GetInstance();
        const CItemFixData* item = table ? table->GetById(id) : nullptr;
        // A missing table or record falls back to the ordinary item sound. The id is kept only for
        // that sound, which checks it again when it plays.
        sound = item && item->bag == 1 ? Jingle : ItemSound;
        soundId = sound == ItemSound ? id : -1;
        rare = IsItemRefRare(&ref);
        break;
    }
    case 3: {
        if (static_cast<std::uint32_t>(id) > 199) return false;
        FormatWeaponName(name, sizeof name, id, 0);
        const CAllWeaponFixData* table = CAllWeaponFixData::GetInstance();
        const CWeaponFixData* w = table ? table->GetById(id) : nullptr;
        // The record's own flag picks the jingle, while the line's rare look comes from a separate
        // query. A weapon that is not flagged arrives silently; guards work the same way, and
        // accessories use a rank of 4 or more.
        sound = w && w->rare ? Jingle : NoSound;
        rare = IsItemRefRare(&ref);
        break;
    }
    case 4: {
        if (static_cast<std::uint32_t>(id) >= 50) return false;
        FormatGuardName(name, sizeof name, id, false);
        const CAllGuardFixData* table = CAllGuardFixData::GetInstance();
        const CGuardFixData* g = table ? table->GetById(id) : nullptr;
        sound = g && g->rare ? Jingle : NoSound;
        rare = IsItemRefRare(&ref);
        break;
    }
    case 5:
        std::snprintf(name, sizeof name, "%s%s%s", kHighlight, GetGameText(kFixedThingText), kPlain);
        sound = SystemSound;
        rare = true;
        break;
    case 8: {
        if (static_cast<std::uint32_t>(id) >= 100) return false;
        FormatAccessoryName(name, sizeof name, id);
        const CAllAccessoryFixData* table = CAllAccessoryFixData::GetInstance();
        const CAccessoryFixData* a = table ? table->GetById(id) : nullptr;
        sound = a && a->rank >= 4 ? Jingle : NoSound;
        rare = IsItemRefRare(&ref);
        break;
    }
    case 9:
        // The id is only range-checked: the text is the same for every entry of this table.
        if (static_cast<std::uint32_t>(id) >= 200) return false;
        std::snprintf(name, sizeof name, "%s%s%s", kHighlight, GetGameText(kTableThingText), kPlain);
        sound = PlainSound;
        break;
    case 15:
        JoinWholeCharacters(name, sizeof name, GetGameText(kSecondFixedText), "", false);
        sound = PlainSound;
        rare = true;
        break;
    default:
        // Refuses 2, 6, 7, 10 to 14, 16 and 17. Kinds from 18 up share one text and make no sound.
        if (kind <= 17) return false;
        JoinWholeCharacters(name, sizeof name, GetGameText(kOtherRewardText), GetGameText(kOtherRewardTail), false);
        break;
    }
    // The line's text is a row of the table: its conversions are checked before use.
    char text[128];
    FormatGameText(text, sizeof text, GetGameText(kLineText), {FormatArg::Text(name)});
    PostLine(text, sound, soundId, rare);
    return true;
}

bool CRewardLog::HasLines() const {
    for (const SLine& line : lines)
        if (line.inUse) return true;
    return false;
}

void CRewardLog::StepLine(SLine& line) {
    if (!line.inUse || line.state >= 4) return;
    // The cap keeps t at 1 when a frame step of more than one carries the timer past 12.
    const float t = static_cast<float>(std::min(line.timer, kMoveFrames)) / static_cast<float>(kMoveFrames);
    switch (line.state) {
    case Waiting:
        line.slide = 1.0f;
        line.timer = 0;
        return;
    case Entering:
        line.slide = 1.0f - t;
        // Leaving the entering state here makes the sound play once per line.
        if (line.timer >= kMoveFrames) {
            line.state = Resting;
            line.slide = 0.0f;
            PlayArrivalSound(line.soundKind, line.soundId);
        }
        break;
    case Scrolling:
        // A line already on the third row is dropped at the first step of a scroll, so the rows
        // below can move up without a fourth appearing.
        if (line.row >= 2) {
            line.state = Free;
            line.inUse = 0;
            return;
        }
        line.scroll = t;
        if (line.timer >= kMoveFrames) {
            // Clearing the scroll and raising the row together keeps the height unchanged: row 0
            // with scroll 1 and row 1 with scroll 0 both give 808.
            line.state = Resting;
            line.scroll = 0.0f;
            ++line.row;
        }
        break;
    default:
        line.slide = line.scroll = 0.0f;
        break;
    }
    line.timer += GetFrameStep();
}

void CRewardLog::Update() {
    if (!enabled) return;
    bool moving = false;
    for (const SLine& line : lines)
        moving = moving || (line.inUse && (line.state == Entering || line.state == Scrolling));
    // While anything moves, the clearing timer stands still and no waiting line is let in. The
    // timer therefore counts only the frames between movements.
    if (moving) {
        for (SLine& line : lines)
            if (line.inUse && (line.state == Entering || line.state == Scrolling)) StepLine(line);
        return;
    }
    if (timeout > 0) {
        timeout = std::max(timeout - static_cast<std::int32_t>(GetFrameStep()), 0);
        // Expiry empties the whole log at once, waiting lines included.
        if (timeout < 1) {
            for (SLine& line : lines) {
                line.inUse = 0;
                line.state = Free;
            }
            return;
        }
    }
    SLine* waiting = nullptr;
    for (std::uint32_t k = 0; k < kLines && !waiting; ++k) {
        // The search starts at the head because that is the oldest entry: with head 3 it goes 3 to
        // 15, then 0 to 2.
        SLine& line = lines[(head + k) % kLines];
        if (line.inUse && line.state == Waiting) waiting = &line;
    }
    if (!waiting) {
        for (SLine& line : lines) StepLine(line);
        return;
    }
    bool bottomTaken = false;
    // Only a resting line can hold row 0 here, since lines in motion returned earlier.
    for (const SLine& line : lines) bottomTaken = bottomTaken || (line.inUse && line.state == Resting && line.row == 0);
    if (!bottomTaken) {
        waiting->state = Entering;
        waiting->timer = 0;
        waiting->slide = 1.0f;
        return;
    }
    // All resting lines move up together. The waiting line stays as it is and enters on a later
    // update, once this scroll has ended and row 0 is empty.
    for (SLine& line : lines) {
        if (!line.inUse || line.state != Resting) continue;
        line.state = Scrolling;
        line.timer = 0;
    }
}

void CRewardLog::Draw() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!enabled || !list) return;
    const bool latin = IsLatinScriptLanguage();
    // Both layouts slide in from x = 1876, and both strips end at 1876 when at rest: 1244 + 172 +
    // 460 and 1308 + 172 + 396. Changing one of these numbers means adjusting the others.
    const float baseX = latin ? 1244.0f : 1308.0f, travel = latin ? 632.0f : 568.0f;
    const float stripWidth = latin ? 460.0f : 396.0f;
    CTextDrawer* drawer = CTextDrawer::Get();
    for (std::uint32_t k = 0; k < kLines; ++k) {
        SLine& line = lines[(head + k) % kLines];
        // This range test relies on the order of the state values: it passes entering, scrolling
        // and resting, and leaves out waiting and free.
        if (!line.inUse || line.state < Entering || line.state > Resting) continue;
        const float x = baseX + line.slide * travel;
        // Rows 0, 1 and 2 rest at 840, 808 and 776; half a scroll from row 0 gives 824.
        const float y = 840.0f - (static_cast<float>(line.row) + line.scroll) * 32.0f;
        const SpriteDef& def = HudGaugeSpriteDef(kLogStripDef);
        line.prims.strip.SetSpriteRect(&def, HudGaugeSheet, {x + 172.0f, y}, {stripWidth, 40.0f});
        line.prims.strip.SetHidden(false);
        // Entries are reused, so glyphs of an earlier, longer text must be hidden before the new
        // text is laid out.
        HideSprites(line.prims.glyphs, 144);
        if (drawer) {
            const float at[2] = {x + 196.0f, y + 8.0f}, glyph[2] = {24.0f, 24.0f};
            drawer->Begin(at, glyph, line.rare ? 34 : 33, 15);
            drawer->Draw(line.prims.glyphs, line.text, 144, false, latin ? 0.9f * 460.0f : 0.0f);
        }
        list->Add(line.prims);
    }
}
