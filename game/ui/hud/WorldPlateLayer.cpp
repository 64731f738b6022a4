/*
 * Draws name plates over battle units and destination points once per frame. Draw clears both pool
 * counts, walks the units of sides 0 and 1 through the installed world, then the destination
 * points, and turns every anchor into a screen point with PlatePoint. For units, ChoosePlate
 * settles whether there is a plate, a gauge and which icon. AddGauge and AddLabel fill the next
 * free pool entries, and only the used front of each pool goes to the draw list. Without a world
 * from SetHudPlateWorld, nothing is drawn.
 */
#include "game/ui/hud/WorldPlateLayer.h"

#include "game/battle/BattleEnv.h"
#include "game/data/NameText.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/HudText.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"

#include <initializer_list>

namespace {

IHudPlateWorld* g_plateWorld = nullptr;

constexpr std::uint32_t kNoPlateUnit = 536;
constexpr std::uint32_t kBorderColour = 86, kBackgroundColour = 87;
constexpr std::uint32_t kGaugeShader = 12, kPlateShader = 7;
// kGaugeByValue lies above kBackgroundColour, which makes DrawPlateGauge pick the colour from
// value and maximum instead of a preset.
constexpr std::uint32_t kNameColour = 14, kNameShade = 15, kEnemyGaugeColour = 39, kGaugeByValue = 0xFFFFFFFFu;
constexpr float kGlyph = 28.0f, kIcon = 40.0f, kPlateGaugeWidth = 84.0f, kPlateGaugeHeight = 6.0f;
constexpr float kUnitRise = 250.0f, kUnitToCamera = 200.0f, kPointToCamera = 75.0f;
constexpr std::uint32_t kNameBytes = 64;
constexpr std::uint32_t kDestinationFlags[] = {22, 23, 24};
// Not a preset index. SetColour turns it into literal white, but AddLabel, given it as the text
// colour, sees a number above 56 and chooses the colour itself.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

struct SKindIcon {
    std::int32_t sprite;
    std::uint32_t colour;
};
// Kinds 0..5: ally monster, flagged friend, arms unit, enemy leader, flagged enemy,
// destination point.
constexpr SKindIcon kKindIcons[CWorldPlateLayer::kNoIcon] = {{34, 26}, {132, kWhite}, {36, 56},
                                                             {41, kWhite}, {36, 57}, {37, 58}};

// Projects a world point to screen x, y and depth. ProjectToScreen runs only when GetUIProjection
// succeeds, so the uninitialised matrix and bounds are not read after a failure.
bool PlateOnScreen(const float p[3], float out[4]) {
    float matrix[16], bounds[4];
    const float point[4] = {p[0], p[1], p[2], 1.0f};
    return GetUIProjection(matrix, bounds) && ProjectToScreen(out, point, matrix, bounds, false, false);
}

// The plate's point: the anchor's projection with the depth of the anchor moved toward
// the camera; false when either falls off screen.
bool PlatePoint(const float anchor[3], float toCamera, float out[3]) {
    float at[4], moved[4];
    if (!PlateOnScreen(anchor, at)) return false;
    const float a[4] = {anchor[0], anchor[1], anchor[2], 1.0f};
    float dir[4];
    GetDirectionFromCamera(a, dir);
    const float near[3] = {anchor[0] - dir[0] * toCamera, anchor[1] - dir[1] * toCamera, anchor[2] - dir[2] * toCamera};
    if (!PlateOnScreen(near, moved)) return false;
    // Only the depth comes from the moved point. Taking x and y from it as well would let the
    // plate drift away from its anchor on screen.
    out[0] = at[0], out[1] = at[1], out[2] = moved[2];
    return true;
}

void SetColour(CPrimSprt& s, std::uint32_t preset) { s.color = preset == kWhite ? Rgba8{255, 255, 255, 255} : GetUIColor(preset); }

// kind defaults to 0, which is itself a valid icon, so it means something only when plate is true.
struct SPlateChoice {
    bool plate = false, gauge = false;
    std::uint32_t kind = 0;
};

// The order of the tests decides the plate. Side 0 returns before the enemy tests, and an empty
// choice means no plate at all.
SPlateChoice ChoosePlate(const IHudPlateWorld::SPlateUnit& u) {
    SPlateChoice c;
    if (u.side == 0) {
        if (u.partyMember) return c;
        if ((u.displayFlags & 1u) == 0) {
            if (u.arms) {
                // An arms unit with armsFlag set gets no plate; it does not go on to the ally
                // monster test.
                if (!u.armsFlag) c = {true, false, 2};
            } else if (u.allyMonster) {
                // The plate is shown for any parameter, the gauge only for values other than 0 and
                // 1.
                c = {true, u.allyMonsterParam != 0 && u.allyMonsterParam != 1, 0};
            }
        } else if (!(u.keyKind == 0 && u.typeId == 52 && u.kindNone)) {
            c = {true, false, 1};
        }
        return c;
    }
    // Tested before the character check, so these bits give a plate to non-characters too. They
    // also win over bit 4: flags 20 (bits 2 and 4) give kind 3, not 4.
    if (u.displayFlags & (1u << 2 | 1u << 8)) return {true, true, 3};
    if (!u.character) return c;
    if (u.displayFlags & (1u << 4)) return {true, true, 4};
    if ((u.keyKind == 1 || u.keyKind == 2) && (u.typeId == 24 || u.typeId == 44 || u.typeId == 54)) return {true, false, 3};
    return c;
}

} // namespace

// Keeps only the pointer, so the world must stay alive while installed. Null switches the plates
// off.
void SetHudPlateWorld(IHudPlateWorld* world) { g_plateWorld = world; }
IHudPlateWorld* GetHudPlateWorld() { return g_plateWorld; }

// Writes position, depth, alpha and visibility of all three sprites, but the colour of the fill
// alone. The border and background colours and the shaders must already have been set by Reset.
void DrawPlateGauge(SPlateGauge& gauge, PrimVec2 at, float depth, std::int32_t maximum, std::int32_t value,
                    std::uint8_t alpha, float width, float height, std::uint32_t colour) {
    if (colour > kBackgroundColour) {
        const float ratio = maximum > 0 ? static_cast<float>(value) / static_cast<float>(maximum) : 0.0f;
        colour = static_cast<std::uint32_t>(GetGaugeColor(ratio, value));
    }
    // Not clamped: a value over the maximum runs past the gauge.
    const float fill = maximum != 0 ? static_cast<float>(value) * width / static_cast<float>(maximum) : width;
    // With at.x 100, width 84 and height 6, left is 58 and the border spans x 57 to 143. A value
    // of 50 out of 200 fills 21, so the fill ends at 79.
    const float left = at.x - width / 2.0f;
    auto place = [&](CPrimSprt& s, float x0, float y0, float x1, float y1) {
        s.rect[0] = x0, s.rect[1] = y0, s.rect[2] = x1, s.rect[3] = y1;
        s.depth = depth;
        s.color.a = alpha;
        s.SetHidden(false);
    };
    place(gauge.border, left - 1.0f, at.y - 1.0f, left - 1.0f + width + 2.0f, at.y - 1.0f + height + 2.0f);
    place(gauge.background, left, at.y, at.x + width / 2.0f, at.y + height);
    // Set before place, which then overwrites the alpha. In the other order the preset's alpha
    // would replace the caller's.
    gauge.fill.color = GetUIColor(colour);
    place(gauge.fill, left, at.y, left + fill, at.y + height);
}

void CWorldPlateLayer::Reset() {
    gaugeCount = 0;
    spriteCount = 0;
    for (SPlateGauge& g : gauges) {
        g.border.color = GetUIColor(kBorderColour);
        g.background.color = GetUIColor(kBackgroundColour);
        for (CPrimSprt* s : {&g.border, &g.background, &g.fill}) s->SetPixelShader(kGaugeShader);
    }
}

void CWorldPlateLayer::AddGauge(const float point[3], std::int32_t maximum, std::int32_t value, std::uint8_t alpha,
                                std::uint32_t colour) {
    // The label is added separately, so a unit whose gauge finds no room can still get its name.
    if (gaugeCount >= kGauges) return;
    DrawPlateGauge(gauges[gaugeCount++], {point[0], point[1]}, point[2], maximum, value, alpha, kPlateGaugeWidth,
                   kPlateGaugeHeight, colour);
}

// Lays out icon and name as one row centred on the point. ratio and value matter only when colour
// is above 56 and valueColourOff is false.
void CWorldPlateLayer::AddLabel(const float point[3], const char* text, std::uint8_t alpha, float ratio,
                                std::int32_t value, bool valueColourOff, std::uint32_t colour, const float* glyphSize,
                                std::uint32_t kind) {
    CTextDrawer* drawer = CTextDrawer::Get();
    const float size[2] = {glyphSize ? glyphSize[0] : kGlyph, glyphSize ? glyphSize[1] : kGlyph};
    float extent[2] = {0.0f, 0.0f};
    // Null text or a missing drawer counts as zero glyphs, which leaves a plate of the icon alone.
    std::uint32_t glyphs = text && drawer ? drawer->Measure(text, size, 0.0f, extent, 1920.0f) : 0;
    if (glyphs > kNameGlyphs) glyphs = kNameGlyphs;
    const bool icon = kind < kNoIcon;
    const float iconWidth = icon ? kIcon : 0.0f;
    const std::uint32_t needed = glyphs + (icon ? 1 : 0);
    // All or nothing, so no name is cut short by a full pool. The sum must stay below 1280: with
    // 1270 used, a plate of 10 is refused.
    if (needed == 0 || spriteCount + needed >= kSprites) return;
    // For x 960, a text 100 wide and an icon, left is 890, the text starts at 930 and the row ends
    // at 1030.
    const float left = point[0] - (extent[0] + iconWidth) / 2.0f, top = point[1] - 33.0f;
    std::uint32_t textColour = colour;
    if (colour > 56) textColour = valueColourOff ? kNameColour : static_cast<std::uint32_t>(GetGaugeColor(ratio, value));
    CPrimSprt* first = sprites + spriteCount;
    if (glyphs > 0) {
        const float at[2] = {left + iconWidth, top};
        drawer->Begin(at, size, static_cast<std::int32_t>(textColour), static_cast<std::int32_t>(kNameShade));
        drawer->Draw(first, text, glyphs);
    }
    if (icon) {
        // The icon stands left of the name but takes the sprite after the glyphs: with 5 glyphs it
        // is first[5].
        CPrimSprt& s = first[glyphs];
        const SKindIcon& k = kKindIcons[kind];
        s.SetSprite(&GetHudSheetSprite(k.sprite), HudSheet);
        // Kind 1 is 48 high, the others 40; all are 40 wide.
        const float y0 = kind == 1 ? top - 10.0f : top - 6.0f, y1 = kind == 1 ? top + 38.0f : top - 6.0f + kIcon;
        s.rect[0] = left, s.rect[1] = y0, s.rect[2] = left + kIcon, s.rect[3] = y1;
        SetColour(s, k.colour);
        s.SetOutlineMode(0);
        s.SetHidden(!HudSheet);
    }
    // Runs last because SetColour replaces the whole colour, alpha included. Glyphs and icon then
    // share one alpha, depth and shader.
    for (std::uint32_t i = 0; i < needed; ++i) {
        first[i].color.a = alpha;
        first[i].depth = point[2];
        first[i].SetPixelShader(kPlateShader);
    }
    spriteCount += needed;
}

void CWorldPlateLayer::Draw() {
    // Cleared ahead of the early returns, so a frame without plates also leaves both counts at
    // zero.
    gaugeCount = 0;
    spriteCount = 0;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (!env || !env->IsCombatScene()) return;
    // One set bit is enough to hide the unit plates as well as the destination points.
    for (std::uint32_t bit : kDestinationFlags)
        if ((env->GetFlags() >> bit) & 1u) return;
    const IHudPlateWorld* world = g_plateWorld;
    if (!world) return;
    const std::uint32_t player = world->GetPlayer0Unit();
    for (std::uint32_t side = 0; side < 2; ++side) {
        const std::uint32_t count = world->GetSideUnitCount(side);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t slot = world->GetSideUnit(side, i);
            IHudPlateWorld::SPlateUnit u;
            // The range test also covers player 0 being absent: its answer of 536 equals no slot
            // that gets this far.
            if (slot >= kNoPlateUnit || slot == player || !world->GetPlateUnit(slot, u)) continue;
            float anchor[3];
            if (!u.stageBound) {
                if (!u.hasActor) continue;
                anchor[0] = u.anchor[0], anchor[1] = u.anchor[1], anchor[2] = u.anchor[2];
            } else {
                // Stage-bound units need bit 0 and use their position raised by 250; the others
                // need an actor and use its anchor unchanged.
                if ((u.displayFlags & 1u) == 0) continue;
                anchor[0] = u.position[0], anchor[1] = u.position[1] + kUnitRise, anchor[2] = u.position[2];
            }
            const SPlateChoice c = ChoosePlate(u);
            float at[3];
            if (!c.plate || !PlatePoint(anchor, kUnitToCamera, at)) continue;
            const float ratio = u.maxHp >= 1 ? static_cast<float>(u.hp) / static_cast<float>(u.maxHp) : 0.0f;
            if (c.gauge) AddGauge(at, u.maxHp, u.hp, 255, u.side == 1 ? kEnemyGaugeColour : kGaugeByValue);
            char name[kNameBytes];
            // A side 1 character is named from the monster table; with a negative id the name is
            // empty and only the icon remains.
            const char* source = u.side == 1 && u.character ? (u.monsterId >= 0 ? GetMonsterName(u.monsterId) : nullptr)
                                                             : u.displayName;
            JoinWholeCharacters(name, kNameBytes, source ? source : "", "", false);
            // Only a side 0 unit with a gauge gets its name in the gauge colour; the others use
            // the fixed name colour.
            AddLabel(at, name, 255, ratio, u.hp, !(u.side == 0 && c.gauge), kWhite, nullptr, c.kind);
        }
    }
    for (std::uint32_t i = 0; i < kDestinationPoints; ++i) {
        float position[3], at[3];
        const char* name = nullptr;
        if (!world->GetDestinationPoint(i, position, &name)) continue;
        const float anchor[3] = {position[0], position[1] + kUnitRise, position[2]};
        if (!PlatePoint(anchor, kPointToCamera, at)) continue;
        AddLabel(at, name ? name : "", 255, 1.0f, 0, true, kWhite, nullptr, 5);
    }
    if (CPrimDrawList* list = CPrimDrawList::Get()) {
        // Add is given a size in bytes, not a count.
        if (gaugeCount > 0) list->Add(gauges, gaugeCount * static_cast<std::uint32_t>(sizeof(SPlateGauge)), CPrimDrawList::kNoLayer);
        if (spriteCount > 0) list->Add(sprites, spriteCount * static_cast<std::uint32_t>(sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
    }
}
