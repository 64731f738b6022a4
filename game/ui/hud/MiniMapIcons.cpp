// The mini-map's builders: the picture and its tiles, then every icon and marker group,
// rebuilt from the battle's answers each time the map is drawn, and the order in which
// the groups are queued.
#include "game/ui/hud/BattleCounters.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MiniMap.h"
#include "game/ui/hud/MiniMapWorld.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/battle/BattleEnv.h"
#include "engine/math/MathScalar.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using SUnit = IHudMiniMapWorld::SUnit;
constexpr float kIconPi = 3.14159265f;
constexpr float kIconTurn = 6.2831855f;
constexpr std::uint32_t kImportantFlags = (1u << 1) | (1u << 2) | (1u << 8);
// Scales the 40-pixel half size to 17.8 on the large map and, with the factor 0.5, to 8.9 on the
// small one, the same 8.9 that own-side dots use there.
constexpr float kSmallDotScale = 0.44444445f;
// Bounds the slot scan in ClassifyUnits. It equals kOtherIcons, so even if each slot held an
// opponent the pairs would suffice; the slot lists are sized by kNoUnit, so a larger value has to
// fit both.
constexpr std::uint32_t kMaxUnits = 536;
// The sizes of the marker sprites (ping ring 26, centre dot 40, lock-on cursors 28 and
// 27) as the map lays them out, whatever cell the loaded sheet gives them.
constexpr float kPingRingSize = 72.0f, kPingDotSize = 36.0f, kLargeCursorSize = 72.0f, kSmallCursorSize = 80.0f;

// Keeps the preset's red, green and blue but replaces its alpha, so the default 255 is opaque
// whatever the preset holds. The clamp comes before the cast because converting a float outside
// the byte range is undefined.
Rgba8 MapColour(std::uint32_t preset, float alpha = 255.0f) {
    Rgba8 c = GetUIColor(preset);
    c.a = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
    return c;
}
Rgba8 MapWhite(float alpha = 255.0f) {
    return GammaColor(255, 255, 255, static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 255.0f)));
}

// Corrects by a single turn, so the input must lie within three half turns of zero; the difference
// of two angles that are each within half a turn does. For example 4.0 becomes 4.0 - 6.283 =
// -2.283.
float WrapIconAngle(float a) {
    if (a > kIconPi) a -= kIconTurn;
    else if (a <= -kIconPi) a += kIconTurn;
    return a;
}

// hx and hy are half sizes measured from the centre c. The sprites are reused from one draw to the
// next, so the final SetHidden(false) is needed to bring back one that an earlier draw hid.
void PlaceMapSprite(CPrimSprt& s, const SpriteDef& def, const TextureList* sheet, PrimVec2 c, float hx, float hy,
                    Rgba8 colour) {
    s.SetSprite(&def, sheet);
    s.rect[0] = c.x - hx;
    s.rect[1] = c.y - hy;
    s.rect[2] = c.x + hx;
    s.rect[3] = c.y + hy;
    s.color = colour;
    s.SetHidden(false);
}
void PlaceHudSprite(CPrimSprt& s, std::int32_t def, PrimVec2 c, float hx, float hy, Rgba8 colour) {
    PlaceMapSprite(s, GetHudSheetSprite(def), HudSheet, c, hx, hy, colour);
}
void PlaceHudQuad(CPrimQuad& q, const SpriteDef& def, const TextureList* sheet, PrimVec2 c, float hx, float hy,
                  Rgba8 colour, float turn) {
    // Laid out upright from the half sizes first and turned afterwards about the same centre, so
    // the turn does not move the icon.
    q.SetSpriteRect(&def, sheet, {c.x - hx, c.y - hy}, {2.0f * hx, 2.0f * hy});
    for (Rgba8& corner : q.colors) corner = colour;
    if (turn != 0.0f) q.RotateAbout(turn, c);
    q.SetHidden(false);
}

// A spark's frame of HUD sprites 52-59 over its 30-frame life, drawn additive.
void DrawSparkSprite(CPrimSprt& sprite, PrimVec2 centre, std::int32_t timer) {
    // Integer division spreads the eight sprites over 30 ticks: timer 11 gives 88 / 30 = 2, which
    // is sprite 54.
    const std::int32_t frame = std::min((timer % 30) * 8 / 30, 7);
    PlaceHudSprite(sprite, 52 + frame, centre, 24.0f, 24.0f, MapWhite());
    sprite.SetBlendMode(1);
}

// The lock-on cursor fades in over ten frames of the same target; the second quad is
// an additive copy that brightens it.
void DrawTargetCursor(CBattleMiniMap::SQuadPair& quads, PrimVec2 centre, std::uint32_t frames, float alphaFactor,
                      float k, float r) {
    const bool large = k >= 1.0f;
    const SpriteDef& def = GetHudSheetSprite(large ? 28 : 27);
    // Half the cursor's side: 72 * 0.5 = 36 on the large map, and 80 * 0.444 * 0.5 = 17.8 on the
    // small one, as large as a small-class dot at full scale.
    const float size = (large ? kLargeCursorSize : kSmallCursorSize) * r * 0.5f;
    // Five frames on the same target give 0.5, an alpha of 127; from ten frames on the cursor is
    // fully opaque.
    const float alpha = std::clamp(static_cast<float>(frames) / 10.0f, 0.0f, 1.0f) * alphaFactor * 255.0f;
    PlaceHudQuad(quads.first, def, HudSheet, centre, size, size, MapWhite(alpha), 0.0f);
    // The copy has to follow the placement, since it takes over the corners and the faded colour;
    // only its blend mode differs.
    quads.second = quads.first;
    quads.second.SetBlendMode(1);
}

// Units that pass get a portrait on the large map and a breathing ring around their dot on the
// small one.
bool IsSpecialType(const SUnit& u) {
    return (u.kind == 1 || u.kind == 2) && (u.typeId == 24 || u.typeId == 44 || u.typeId == 54);
}
// Any class outside 0 to 2 counts as 0, so the result plus one is a valid index into the three
// opponent lists.
std::int32_t MapClass(const SUnit& u) { return u.roleClass >= 0 && u.roleClass <= 2 ? u.roleClass : 0; }

// The pulse of a field object whose level rose: shrink, grow past double, settle.
float ObjectPulseScale(std::int32_t t) {
    // An idle timer of -1 gives normal size. The pieces meet at their ends: 0.75 at t = 3 and 4,
    // 2.0 at 15 and 16, 1.5 at 28 and back to 1.0 at 40.
    if (t < 0 || t > 40) return 1.0f;
    const float f = static_cast<float>(t);
    if (t <= 3) return 1.0f - 0.25f * std::min(f / 3.0f, 1.0f);
    if (t <= 15) return 0.75f + 1.25f * std::clamp((f - 4.0f) / 11.0f, 0.0f, 1.0f);
    return 2.0f - std::clamp((f - 16.0f) / 24.0f, 0.0f, 1.0f);
}

// A ring that breathes around a point over `period` frames.
void LayoutMapBossRing(CBattleMiniMap::SQuadPair& ring, PrimVec2 c, std::uint32_t phase, std::uint32_t period,
                       float alphaFactor, float sizeFactor) {
    const float t = static_cast<float>(phase % period), half = static_cast<float>(period) / 2.0f;
    // Rises from 0 to 1 over the first half of the period and falls back over the second. With
    // period 180, size factor 0.5 and phase 45, f is 0.5: the outer ring's half size is 72 * 0.5 *
    // 1.125 / 2 = 20.25 and its alpha about 165.
    const float f = t < half ? t / half : (static_cast<float>(period) - t) / half;
    const SpriteDef& def = HudGaugeSpriteDef(4);
    const float outer = 72.0f * sizeFactor * (1.0f + 0.25f * f) / 2.0f;
    // The outer ring fades as it grows and makes exactly one turn per period, so it ends where it
    // began when the phase wraps.
    PlaceHudQuad(ring.first, def, HudGaugeSheet, c, outer, outer, MapWhite((255.0f - 179.0f * f) * alphaFactor),
                 t / static_cast<float>(period) * kIconTurn);
    ring.first.SetBlendMode(1);
    const float inner = 43.2f * sizeFactor / 2.0f;
    // The inner ring keeps its size and brightens from 64 to 255 while the outer one fades, so one
    // of the two stays prominent.
    PlaceHudQuad(ring.second, def, HudGaugeSheet, c, inner, inner, MapWhite(64.0f + 191.0f * f), 0.0f);
}

} // namespace

// Sets what stays fixed for a record: textures, texture coordinates, shader and blend modes. Setup
// calls it once, and PlaceMapImage adds corners, colours and visibility at each draw.
void CBattleMiniMap::BuildMapImage() {
    if (!record) return;
    // Row 0 is the whole picture and tile i uses row i + 1, hence the offset in each loop over the
    // tiles.
    const SpriteDef& whole = record->rows[0].sprite;
    picture.whole.SetSprite(&whole, record->textures);
    picture.whole.SetPixelShader(kPixelShaderTextured);
    picture.whole.SetHidden(false);
    for (std::uint32_t i = 0; i < SStageMapRecord::kTiles; ++i) {
        CPrimQuad& q = picture.tiles[i];
        const SStageMapRow& row = record->rows[i + 1];
        const SpriteDef& d = row.sprite;
        // Hidden before the checks, so a tile that the new record does not have cannot keep
        // showing the previous record's image.
        q.SetHidden(true);
        // A zero sheet size would be a divisor below. PlaceMapImage repeats this size test, so
        // such a tile is not shown later either.
        if (i >= record->tileCount || d.sheetWidth == 0 || d.sheetHeight == 0) continue;
        q.texture = TextureOfList(record->textures, d.textureIndex);
        const float u0 = static_cast<float>(d.x) / d.sheetWidth, v0 = static_cast<float>(d.y) / d.sheetHeight;
        const float u1 = static_cast<float>(d.x + d.w) / d.sheetWidth;
        const float v1 = static_cast<float>(d.y + d.h) / d.sheetHeight;
        // The order is top left, top right, bottom left, bottom right. The corners in
        // PlaceMapImage follow the same order and the two must change together.
        const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
        std::copy(std::begin(uv), std::end(uv), q.uv);
        q.SetPixelShader(kPixelShaderTextured);
        // Tiles that share a corner blend among themselves; a tile alone takes field 10.
        bool shared = false;
        // Compares each tile with the others, which costs time by the square of the tile count but
        // happens only at set-up.
        for (std::uint32_t j = 0; j < record->tileCount && !shared; ++j)
            shared = j != i && record->rows[j + 1].x == row.x && record->rows[j + 1].y == row.y;
        q.SetBlendMode(shared ? 0 : 10);
    }
}

void CBattleMiniMap::PlaceMapImage() {
    if (!record) return;
    const SLayout& l = CurrentLayout();
    const PrimVec2 centre{l.left + l.width / 2.0f, l.top + l.height / 2.0f};
    const Rgba8 colour = MapWhite(tileAlpha * 255.0f);
    CPrimQuad& whole = picture.whole;
    const float rect[8] = {l.left, l.top, l.left + l.width, l.top, l.left, l.top + l.height, l.left + l.width, l.top + l.height};
    std::copy(std::begin(rect), std::end(rect), whole.corners);
    for (Rgba8& c : whole.colors) c = colour;
    // The turn is about the middle of the layout, the screen position of centreX and centreZ, so
    // the picture and the icons from WorldToMap share one pivot.
    whole.RotateAbout(-angle, centre);
    PlaceMiniMapScissor(picture.clipOn, l);
    // Screen pixels per picture pixel: a layout 300 wide over a picture 600 wide gives 0.5, so a
    // tile at x 200 starts 100 pixels from the left edge. The same factor serves both axes.
    const float k = l.width / static_cast<float>(record->rows[0].sprite.w);
    for (std::uint32_t i = 0; i < record->tileCount; ++i) {
        CPrimQuad& q = picture.tiles[i];
        const SStageMapRow& row = record->rows[i + 1];
        // Bit i of the mask reveals tile i, so a mask of 5 shows tiles 0 and 2. The test i < 32
        // comes first because shifting a 32-bit value by 32 or more is undefined.
        const bool shown = i < 32 && (revealMask >> i & 1u) != 0 && row.sprite.sheetWidth != 0 &&
                           row.sprite.sheetHeight != 0;
        q.SetHidden(!shown);
        if (!shown) continue;
        const float x0 = l.left + row.x * k, y0 = l.top + row.y * k;
        const float x1 = x0 + row.sprite.w * k, y1 = y0 + row.sprite.h * k;
        const float corners[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
        std::copy(std::begin(corners), std::end(corners), q.corners);
        for (Rgba8& c : q.colors) c = colour;
        // Its centre turns with the field about the map's centre and the quad with it.
        q.RotateAbout(-angle, centre);
    }
}

// Starts each group again from zero and fills it from the front without gaps, because RecordIcons
// queues only the first count entries. Entries past the count may still hold an older draw's data
// and are not queued.
void CBattleMiniMap::BuildIcons() {
    const bool large = currentSize == kLarge;
    const float k = large ? 1.0f : 0.5f;
    const std::uint32_t step = GetFrameStep();
    IHudMiniMapWorld* world = GetHudMiniMapWorld();
    partyCount = otherCount = ownCount = ownBadgeCount = bossRingCount = crowdCount = memberCount = 0;
    objectCount = stagePointCount = 0;
    lockOnShown = playerShown = 0;
    // True about once per 64-frame cycle for a given slot. Slots 32 apart share a phase, so units
    // 1 and 33 come due together.
    const auto sparkDue = [this, step](std::uint32_t slot) { return sparkPhases[slot % kSparks] < step; };
    // The map itself is turned by angle, so that is taken off the facing to keep an arrow aligned
    // with the turned picture.
    const auto turnOf = [this](float facing) { return WrapIconAngle(facing - angle) + kIconPi; };

    if (world) {
        BuildFieldObjectIcons(*world);
        SIconLists lists;
        // Has to run before BuildSideMemberIcons, which reads the member slots, the valid flags
        // and the near-enemy marks it fills in.
        ClassifyUnits(*world, lists);
        BuildSideMemberIcons(*world, lists);
        const std::uint32_t player = world->GetPlayer0Unit();
        // Own side.
        for (std::uint32_t n = 0; n < lists.counts[0] && ownCount < kOwnIcons; ++n) {
            SUnit u;
            const std::uint32_t slot = lists.slots[0][n];
            // The lists hold slot numbers only, so the unit is fetched again here. Skipping before
            // the counter advances leaves no hole in the group.
            if (!world->GetUnit(slot, u)) continue;
            const PrimVec2 at = WorldToMap(u.position[0], u.position[2]);
            CPrimSprt& icon = own[ownCount++];
            if (!large) {
                // The small map ends here with a plain dot that blinks while the unit is engaged.
                // Sparks, arms icons and badges below are therefore for the large map.
                PlaceHudSprite(icon, 31, at, 8.9f, 8.9f, MapColour(blink && u.engaged ? 28 : 29));
                continue;
            }
            if (u.engaged && sparkDue(slot)) AddSpark(u.position[0], u.position[2]);
            if (u.armsKind) {
                PlaceHudSprite(icon, 36, at, 30.0f, 30.0f, MapColour(56));
                // Badges have their own count because few icons carry one; when the 32 are used
                // up, the icon appears without its badge.
                if (u.armsBadge && ownBadgeCount < kOwnBadges)
                    PlaceHudSprite(ownBadges[ownBadgeCount++], 38, {at.x + 10.0f, at.y + 10.0f}, 18.0f, 18.0f, MapWhite());
            } else if (u.allyMonster) {
                PlaceHudSprite(icon, 34, at, 24.0f, 24.0f, MapColour(26));
            } else {
                PlaceHudSprite(icon, 25, at, 20.0f, 20.0f, MapColour(26));
            }
        }

        // Other side, class by class.
        for (std::uint32_t c = 1; c <= 3; ++c) {
            for (std::uint32_t n = 0; n < lists.counts[c] && otherCount < kOtherIcons; ++n) {
                SUnit u;
                const std::uint32_t slot = lists.slots[c][n];
                if (!world->GetUnit(slot, u)) continue;
                const PrimVec2 at = WorldToMap(u.position[0], u.position[2]);
                SSpritePair& pair = others[otherCount++];
                // Both halves of a pair are queued together, so a face left over from an earlier
                // draw must be hidden before the branches decide whether this unit has one.
                pair.second.SetHidden(true);
                const bool important = (u.displayFlags & kImportantFlags) != 0;
                const bool special = IsSpecialType(u);
                const std::int32_t cls = MapClass(u);
                // Checked before the portrait case, so a unit with this flag gets the plain icon
                // even when it is also important or special.
                if (large && (u.displayFlags & (1u << 4))) {
                    PlaceHudSprite(pair.first, 36, at, 30.0f, 30.0f, MapColour(57));
                    continue;
                }
                if (large && (important || special)) {
                    // Important units take sprites 24, 26 and 28 for classes 0, 1 and 2; special
                    // ones take 23, 25 and 27.
                    const SpriteDef& rank = HudGaugeSpriteDef(
                        important ? 24u + 2u * static_cast<std::uint32_t>(cls) : cls == 1 ? 25u : cls == 2 ? 27u : 23u);
                    // Half the sprite's size, halved again to give a distance from the centre: a
                    // sprite 96 wide has hx 24 and covers 48 pixels.
                    const float hx = rank.w * 0.5f * 0.5f, hy = rank.h * 0.5f * 0.5f;
                    PlaceMapSprite(pair.first, rank, HudGaugeSheet, at, hx, hy, MapWhite());
                    const std::int32_t face = u.kind == 1 || u.kind == 2
                                                  ? FindMonsterIconOfClass(u.typeId, static_cast<std::uint32_t>(cls))
                                                  : -1;
                    // A face of -1, meaning no portrait, becomes a huge number through the cast
                    // and fails the range test, so the table is not indexed with it.
                    if (static_cast<std::uint32_t>(face) < kMonsterIconCount && MonsterIconSheet)
                        PlaceMapSprite(pair.second, MonsterIconSpriteTable()[face], MonsterIconSheet, at, hx, hy, MapWhite());
                    if (u.engaged && sparkDue(slot)) AddSpark(u.position[0], u.position[2]);
                    continue;
                }
                // Dots grow with the class: half sizes of 17.8, 26.7 and 40 pixels for classes 0,
                // 1 and 2 on the large map, and half of that on the small one.
                const float q = cls == 1 ? 0.6666667f : cls == 2 ? 1.0f : kSmallDotScale;
                PlaceHudSprite(pair.first, important ? 32 : 31, at, 40.0f * q * k, 40.0f * q * k,
                               MapColour(blink && u.targetLive ? 28 : 27));
                // Reached by special units on the small map, as the large one has already drawn
                // them with a portrait. Once 16 rings are in use, further units keep just their
                // dot.
                if (special && bossRingCount < kBossRings)
                    LayoutMapBossRing(bossRings[bossRingCount++], at, bossPhase, 180, 1.0f, 0.5f);
            }
        }

        // Crowds.
        const std::uint32_t crowds = world->GetCrowdCount();
        for (std::uint32_t i = 0; i < crowds && crowdCount < kCrowdDots; ++i) {
            float p[3];
            if (!world->GetCrowdPosition(i, p)) continue;
            // The same size as a class 0 opponent's dot, 17.8 or 8.9 pixels from the centre.
            const float h = 80.0f * 0.5f * kSmallDotScale * k;
            PlaceHudSprite(crowd[crowdCount++], 31, WorldToMap(p[0], p[2]), h, h, MapColour(27));
        }

        // The player.
        SUnit self;
        if (player < kNoUnit && world->GetUnit(player, self) && self.active) {
            const float h = 32.0f * k;
            PlaceHudQuad(playerArrow, GetHudSheetSprite(35), HudSheet, WorldToMap(self.position[0], self.position[2]),
                         h, h, MapColour(25), turnOf(self.facing));
            playerShown = 1;
        }

        // The party other than the player.
        for (std::uint32_t i = 0; i < kPartyIcons; ++i) {
            const std::uint32_t slot = world->GetPartyUnit(i);
            SUnit m;
            // The player is left out here because the arrow already stands for that unit. Empty
            // slots do not advance partyCount, so the group stays packed.
            if (slot >= kNoUnit || slot == player || !world->GetUnit(slot, m) || !m.active || m.side >= 2) continue;
            const PrimVec2 at = WorldToMap(m.position[0], m.position[2]);
            SPartyIcon& icon = party[partyCount++];
            const float h = 24.0f * k;
            // The badge is queued along with the icon, so one left from another draw has to be
            // hidden unless the branch below lays it out again.
            icon.badge.SetHidden(true);
            if (m.mainFlags & (1u << 5)) {
                PlaceHudQuad(icon.icon, GetHudSheetSprite(42), HudSheet, at, h, h, MapWhite(), 0.0f);
                if (m.kind == 0) LayoutCharacterMapIcon(icon.badge, {at.x + 24.0f, at.y - 32.0f}, m.characterId, 1.0f, 255);
            } else {
                PlaceHudQuad(icon.icon, GetHudSheetSprite(29), HudSheet, at, h, h,
                             MapColour(!large && blink && m.engaged ? 28 : 29), turnOf(m.facing));
            }
            if (large && m.engaged && sparkDue(slot)) AddSpark(m.position[0], m.position[2]);
        }

        BuildTargetMarker(*world);
        BuildStagePoints(*world);
    }
    // These four run without a world too, since their positions are stored in the map itself. The
    // sparks must come after the unit loops, so that one added during this draw appears at once.
    BuildMarkerPulses();
    BuildSymbols();
    BuildSparks();
    BuildDestination();
}

void CBattleMiniMap::BuildFieldObjectIcons(IHudMiniMapWorld& world) {
    const float k = currentSize == kLarge ? 1.0f : 0.5f;
    // Field objects.
    for (std::uint32_t i = 0; i < kFieldObjects; ++i) {
        IHudMiniMapWorld::SFieldObject o;
        // The same filter as in TrackFieldObjects, so an object is drawn only when its pulse state
        // is being kept up. The array has one quad per object slot and needs no capacity check.
        if (!world.GetFieldObject(i, o) || !o.inUse || !o.shown || o.state != 1) continue;
        const SFieldObjectPulse& p = objectPulses[i];
        std::uint32_t level = o.level;
        // While the pulse runs the icon still shows the level below the new one; the new colour
        // and spin appear when the pulse ends.
        if (p.timer >= 0 && level > 0) --level;
        std::uint32_t colour = 30;
        float spinAngle = 0.0f;
        // Level 1 makes a full turn in 180 frames and level 2 in 45, four times as fast. Level 0
        // and the levels above 2 stand still, the latter in colour 30.
        if (level == 0) colour = 31;
        else if (level == 1) colour = 32, spinAngle = static_cast<float>(spin % 180) / 180.0f * kIconTurn;
        else if (level == 2) colour = 33, spinAngle = static_cast<float>(spin % 45) / 45.0f * kIconTurn;
        const float h = 24.0f * ObjectPulseScale(p.timer) * k;
        PlaceHudQuad(objects[objectCount++], GetHudSheetSprite(33), HudSheet, WorldToMap(o.position[0], o.position[2]),
                     h, h, MapColour(colour), WrapIconAngle(o.facing - angle) - spinAngle + kIconPi);
    }
}

// Sorts the units into the lists BuildIcons draws from and works out which side members have an
// opponent within the engagement radius. Both come from one pass over the slots.
void CBattleMiniMap::ClassifyUnits(IHudMiniMapWorld& world, SIconLists& lists) {
    // The unit lists; other-side units mark the side members they stand near.
    const std::uint32_t playerSide = world.GetPlayer0Side();
    const std::uint32_t player = world.GetPlayer0Unit();
    std::fill(std::begin(lists.counts), std::end(lists.counts), 0u);
    std::uint32_t* memberSlots = lists.memberSlots;
    float memberAt[kSideMembers][2];
    bool* memberValid = lists.memberValid;
    std::fill(memberValid, memberValid + kSideMembers, false);
    for (std::uint32_t i = 0; i < kSideMembers; ++i) {
        memberSlots[i] = world.GetSideMember(i);
        memberNearEnemy[i] = 0;
        SUnit m;
        // The order of the tests matters: the slot is checked before the unit is fetched, and m is
        // read only after a successful fetch. memberAt is filled for valid members alone and is
        // read for them alone.
        memberValid[i] = memberSlots[i] < kNoUnit && memberSlots[i] != player && world.GetUnit(memberSlots[i], m) &&
                         m.active && !m.blocked;
        if (memberValid[i]) memberAt[i][0] = m.position[0], memberAt[i][1] = m.position[2];
    }
    const float radius = world.GetEngagementRadius();
    if (playerSide <= 1) {
        for (std::uint32_t slot = 0; slot < kMaxUnits; ++slot) {
            SUnit u;
            // The player and the party are excluded because BuildIcons draws them in their own
            // groups; listed here, they would appear twice.
            if (!world.GetUnit(slot, u) || !u.active || u.side > 1 || u.blocked || (u.mainFlags >> 22 & 1u) ||
                u.hp < 1 || u.stageBound || slot == player || u.partyMember)
                continue;
            if (world.IsPlayerSide(u.side)) {
                if (!(u.displayFlags & 1u)) lists.slots[0][lists.counts[0]++] = static_cast<std::uint16_t>(slot);
                continue;
            }
            const std::uint32_t c = static_cast<std::uint32_t>(MapClass(u)) + 1;
            // An opponent outside the active area is listed only with display flag 1 set. Unlisted
            // ones still go through the distance test below, so a member's ring can react to an
            // opponent that has no icon.
            if (u.inActiveArea || (u.displayFlags & 2u)) lists.slots[c][lists.counts[c]++] = static_cast<std::uint16_t>(slot);
            for (std::uint32_t i = 0; i < kSideMembers; ++i) {
                if (!memberValid[i]) continue;
                const float dx = u.position[0] - memberAt[i][0], dz = u.position[2] - memberAt[i][1];
                // Squares are compared to avoid a square root, and the edge counts as near: with
                // radius 1000, offsets of 600 and 800 give 360000 + 640000 = 1000000 and mark the
                // member.
                if (dx * dx + dz * dz <= radius * radius) memberNearEnemy[i] = 1;
            }
        }
    }
}

void CBattleMiniMap::BuildSideMemberIcons(IHudMiniMapWorld& world, const SIconLists& lists) {
    const bool large = currentSize == kLarge;
    const float k = large ? 1.0f : 0.5f;
    const float radius = world.GetEngagementRadius();
    const std::uint32_t* memberSlots = lists.memberSlots;
    const bool* memberValid = lists.memberValid;
    // Side members: the first six of the player's side that are not the player or
    // in the party.
    for (std::uint32_t i = 0; i < kSideMembers; ++i) {
        // Cleared for each member before the checks, so one that has left or joined the party does
        // not stay marked as drawn.
        memberDrawn[i] = 0;
        SUnit m;
        if (!memberValid[i] || !world.GetUnit(memberSlots[i], m) || m.partyMember) continue;
        memberDrawn[i] = 1;
        const PrimVec2 at = WorldToMap(m.position[0], m.position[2]);
        const std::uint32_t n = memberCount++;
        // i is the member's place on the side and n its place among the drawn ones. If only
        // members 1 and 4 are drawn, memberOrder starts 1, 4, and n indexes the sprites while i
        // indexes the per-member state.
        memberOrder[n] = static_cast<std::uint8_t>(i);
        const float h = 36.0f * k;
        PlaceHudSprite(members[n].icon, 30, at, h, h, MapColour(29));
        DrawPlateGauge(members[n].gauge, {at.x, at.y - h}, 0.0f, m.maxHp, m.hp, 255, 40.0f, 6.0f, 88);
        // Icon and gauge are queued as one block, so on the small map the gauge parts are hidden
        // one by one.
        if (!large) {
            members[n].gauge.border.SetHidden(true);
            members[n].gauge.background.SetHidden(true);
            members[n].gauge.fill.SetHidden(true);
        }
        // The radius is in field units and the scale turns it into pixels, so the ring shows the
        // true reach: 2000 units at 0.01 are 20 pixels.
        const float ring = radius * CurrentLayout().fieldScale;
        CPrimSprt& r = memberRings[n].first;
        PlaceHudSprite(r, 131, at, ring, ring, MapColour(memberNearEnemy[i] ? 44 : 46));
        CPrimSprt& pulse = memberRings[n].second;
        if (memberNearEnemy[i]) {
            // Copied after the ring is placed, so both have the same rect; only the colour and its
            // alpha are then replaced.
            pulse = r;
            // Starting a quarter turn back makes the sine begin at its lowest point: counter 0
            // gives alpha 0, 30 gives 255, and 60 is back at 0.
            const float c = static_cast<float>(memberCounters[i] % 60) / 60.0f * kIconTurn - kIconPi / 2.0f;
            pulse.color = MapColour(45, (std::sin(c) + 1.0f) * 0.5f * 255.0f);
        } else {
            pulse.SetHidden(true);
        }
    }
}

void CBattleMiniMap::BuildTargetMarker(IHudMiniMapWorld& world) {
    const bool large = currentSize == kLarge;
    const std::uint32_t step = GetFrameStep();
    // Lock-on target.
    const std::uint32_t target = world.GetLockOnTarget();
    // A new target starts at 0 frames, so its cursor begins invisible and fades in. The count
    // advances here rather than in UpdateState, so it grows only while icons are being built.
    if (target != lockOnTarget) lockOnFrames = 0;
    else lockOnFrames += step;
    // Stored even when the unit cannot be read; the fade then goes on counting and does not
    // restart when the unit becomes readable.
    lockOnTarget = target;
    SUnit t;
    if (target < kNoUnit && world.GetUnit(target, t)) {
        DrawTargetCursor(lockOn, WorldToMap(t.position[0], t.position[2]), lockOnFrames, 1.0f, large ? 1.0f : 0.5f,
                         large ? 1.0f : kSmallDotScale);
        lockOnShown = 1;
    }
}

void CBattleMiniMap::BuildStagePoints(IHudMiniMapWorld& world) {
    const bool large = currentSize == kLarge;
    // Stage points, on the large map only.
    if (large && world.AreStagePointsShown()) {
        // The world may report more points than there are sprites; those past 16 are ignored.
        const std::uint32_t points = std::min(world.GetStagePointCount(), kStagePoints);
        for (std::uint32_t i = 0; i < points; ++i) {
            float p[3];
            if (!world.GetStagePoint(i, p)) continue;
            PlaceHudSprite(stagePoints[stagePointCount++], 37, WorldToMap(p[0], p[2]), 24.0f, 24.0f, MapColour(58));
        }
    }
}

void CBattleMiniMap::BuildMarkerPulses() {
    const float k = currentSize == kLarge ? 1.0f : 0.5f;
    const IHudMiniMapWorld* world = GetHudMiniMapWorld();
    const auto place = [k, world, this](const SMarker& m, SSpritePair& pair) {
        // A marker needs either a position with both coordinates at 0 or more, or a unit to
        // follow; an empty slot has neither.
        if (!(m.x >= 0.0f && m.z >= 0.0f) && m.unit >= kNoUnit) return false;
        // A fresh marker at 180 is skipped until the next step has aged it, so the pulse starts at
        // age 1.
        if (m.timer < 1 || m.timer > 179) return false;
        float x = m.x, z = m.z;
        SUnit u;
        // A living unit's position replaces the stored one, so the marker moves along. If the unit
        // is gone, a ping falls back to the place where it was set.
        if (m.unit < kNoUnit && world && world->GetUnit(m.unit, u) && u.active && u.side < 2 && !u.blocked)
            x = u.position[0], z = u.position[2];
        const PrimVec2 at = WorldToMap(x, z);
        const std::int32_t age = kMarkerLife - m.timer;
        // The ring repeats every 45 frames and the dot every 30, so a life of 180 holds four rings
        // and six dots. Age 50 gives p = 5 and q = 20.
        const float p = static_cast<float>(age % 45), q = static_cast<float>(age % 30);
        // The ring shrinks from 1.5 to 0.1 of its size. At p = 5 the scale is 1.344, a half size
        // of 48.4 pixels on the large map.
        const float s = (1.0f - p / 45.0f) * 1.5f + (p / 45.0f) * 0.1f;
        // Brightens from 128 to 255 over 15 frames, holds for 15 and fades out over the last 15,
        // so the restart at full size is not seen as a jump. At p = 5 the alpha is about 170.
        const float ringAlpha = p < 15.0f   ? (1.0f - p / 15.0f) * 128.0f + (p / 15.0f) * 255.0f
                                : p < 30.0f ? 255.0f
                                            : (1.0f - (p - 30.0f) / 15.0f) * 255.0f;
        const float ring = kPingRingSize * 0.5f * k * s, dot = kPingDotSize * 0.5f * k;
        PlaceHudSprite(pair.first, 26, at, ring, ring, MapColour(74, ringAlpha));
        PlaceHudSprite(pair.second, 40, at, dot, dot, MapColour(74, (q < 15.0f ? q : 30.0f - q) * 255.0f / 15.0f));
        return true;
    };
    pingDrawn = areaDrawn = 0;
    // Goes from the oldest ping to the newest, so newer ones are queued later. The count rises
    // only when one was placed, and a refused marker's pair is reused for the next.
    for (std::int32_t i = 0; i < pingCount && pingDrawn < kMarkers; ++i)
        if (place(pings[(pingHead + i) % static_cast<std::int32_t>(kMarkers)], pingPulses[pingDrawn])) ++pingDrawn;
    for (std::uint32_t i = 0; i < kMarkers; ++i)
        if (place(areaMarkers[i], areaPulses[areaDrawn])) ++areaDrawn;
}

void CBattleMiniMap::BuildSymbols() {
    const float k = currentSize == kLarge ? 1.0f : 0.5f;
    symbolCount = 0;
    for (const SSymbol& s : symbols) {
        if (s.kind == 255) continue;
        const PrimVec2 at = WorldToMap(s.x, s.z);
        CPrimSprt& sprite = symbolSprites[symbolCount++];
        // Flags keep the same size on both maps, while points shrink to half on the small one.
        if (s.kind == 0) PlaceHudSprite(sprite, s.style != 0 ? 46 : 45, at, 30.0f, 30.0f, MapColour(s.style != 0 ? 64 : 65));
        else PlaceHudSprite(sprite, 44, at, 24.0f * k, 24.0f * k, MapWhite());
    }
}

void CBattleMiniMap::BuildSparks() {
    sparkCount = 0;
    // On the small map the count stays 0 and no sparks are queued, but UpdateState goes on ageing
    // them, so they may be over when the map grows again.
    if (currentSize != kLarge) return;
    for (const SSpark& spark : sparks) {
        if (spark.timer < 0) continue;
        DrawSparkSprite(sparkSprites[sparkCount++], WorldToMap(spark.x, spark.z), spark.timer);
    }
}

void CBattleMiniMap::BuildDestination() {
    // UpdateState reads this flag to decide whether the glow advances.
    destinationDrawn = destinationX >= 0.0f && destinationZ >= 0.0f ? 1 : 0;
    if (!destinationDrawn) return;
    const PrimVec2 at = WorldToMap(destinationX, destinationZ);
    // The centre is raised 30 pixels while the half height is 36, so the pin stands above its spot
    // and its lower edge lies 6 pixels below it.
    const PrimVec2 pin{at.x, at.y - 30.0f};
    PlaceHudSprite(destinationPin.first, 43, pin, 30.0f, 36.0f, MapColour(62));
    const float g = static_cast<float>(destinationGlow) / 50.0f * kIconTurn;
    // The glow is brightest at 0, gone at 25 and bright again at 50, where the counter starts
    // over.
    PlaceHudSprite(destinationPin.second, 43, pin, 30.0f, 36.0f, MapColour(62, (std::cos(g) * 0.5f + 0.5f) * 255.0f));
    destinationPin.second.SetBlendMode(1);
}

void CBattleMiniMap::BuildCameraMarker() {
    // Cleared first, so when the view cannot be read the marker of an earlier draw is not queued.
    cameraShown = 0;
    const IHudMiniMapWorld* world = GetHudMiniMapWorld();
    float eye[3], target[3];
    if (!world || !world->GetViewEyeTarget(eye, target)) return;
    // With x as the first argument, a view along positive z has heading 0 and one along positive x
    // a quarter turn. The map's own turn is taken off, as for the unit arrows.
    const float heading = std::atan2(target[0] - eye[0], target[2] - eye[2]) - angle;
    PlaceHudQuad(cameraMarker, GetHudSheetSprite(39), HudSheet, WorldToMap(eye[0], eye[2]), 48.0f, 36.0f,
                 MapColour(61), WrapIconAngle(heading));
    cameraMarker.SetBlendMode(1);
    cameraShown = 1;
}

// A separate step because RecordIcons calls it at one of two places depending on layerPhase. The
// list is used without a null test, since DrawMap has already returned when there is none.
void CBattleMiniMap::RecordOtherSide() const {
    CPrimDrawList* list = CPrimDrawList::Get();
    // Add takes a length in bytes, so the count is multiplied by the element size. This works only
    // because the builders pack each group from the front.
    list->Add(crowd, crowdCount * static_cast<std::uint32_t>(sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
    list->Add(others, otherCount * static_cast<std::uint32_t>(sizeof(SSpritePair)), CPrimDrawList::kNoLayer);
    list->Add(bossRings, bossRingCount * static_cast<std::uint32_t>(sizeof(SQuadPair)), CPrimDrawList::kNoLayer);
}

// The queue order is the stacking order: the member rings go lowest, the player's arrow above the
// unit icons, and the pings and the destination pin last so that other icons do not cover them.
void CBattleMiniMap::RecordIcons() const {
    CPrimDrawList* list = CPrimDrawList::Get();
    const std::uint32_t layer = CPrimDrawList::kNoLayer;
    const bool large = currentSize == kLarge;
    list->Add(memberRings, memberCount * static_cast<std::uint32_t>(sizeof(SSpritePair)), layer);
    if (large) list->Add(stagePoints, stagePointCount * static_cast<std::uint32_t>(sizeof(CPrimSprt)), layer);
    list->Add(objects, objectCount * static_cast<std::uint32_t>(sizeof(CPrimQuad)), layer);
    list->Add(symbolSprites, symbolCount * static_cast<std::uint32_t>(sizeof(CPrimSprt)), layer);
    // Exactly one of the two calls runs in a draw: here the other side goes beneath the own side
    // and the party, and with layerPhase set it is queued after them and after the lock-on cursor.
    if (!layerPhase) RecordOtherSide();
    list->Add(own, ownCount * static_cast<std::uint32_t>(sizeof(CPrimSprt)), layer);
    list->Add(ownBadges, ownBadgeCount * static_cast<std::uint32_t>(sizeof(CPrimSprt)), layer);
    list->Add(party, partyCount * static_cast<std::uint32_t>(sizeof(SPartyIcon)), layer);
    if (lockOnShown) list->Add(lockOn, layer);
    if (layerPhase) RecordOtherSide();
    list->Add(members, memberCount * static_cast<std::uint32_t>(sizeof(SMemberIcon)), layer);
    if (playerShown) list->Add(playerArrow, layer);
    if (large) list->Add(sparkSprites, sparkCount * static_cast<std::uint32_t>(sizeof(CPrimSprt)), layer);
    list->Add(areaPulses, areaDrawn * static_cast<std::uint32_t>(sizeof(SSpritePair)), layer);
    list->Add(pingPulses, pingDrawn * static_cast<std::uint32_t>(sizeof(SSpritePair)), layer);
    if (destinationDrawn) list->Add(destinationPin, layer);
}
