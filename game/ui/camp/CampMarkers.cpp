/*
 * Keeps one target point and a table of character notices, and turns both into sprites queued on
 * the primitive draw list. Update moves the target to its unit's current head and advances the
 * bob; the draw calls then project world points to the screen and skip those that fail.
 * RefreshNotices fills the table from shop, mail and progress queries, with a bit mask of the
 * rules already posted, and Reset empties table and mask together. The party panel stands apart:
 * its Update lists the ids and its Draw lays out their cards.
 */
#include "game/ui/camp/CampMarkers.h"

#include "game/action/core/ActorQueries.h"
#include "game/battle/Battle.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/CampScreens.h"
#include "game/ui/query/MailQueries.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/query/ProgressQueries.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/text/CommonSheet.h"
#include "source/system/FrameStep.h"

#include <cmath>

namespace {

constexpr float kCampHeadRise = 180.0f;
constexpr std::uint32_t kCampBobPeriod = 45;
constexpr float kCampBobHeight = 20.0f;
constexpr float kCampMarkerPi = 3.14159265f;
constexpr std::uint32_t kMarkerShader = 7;

// Cells of the common sheet's first texture the marker layer cuts its sprites from, in
// the order of CampMarkerSpriteTable. They lie below the common table's cells, on texels
// no other sprite owns: placed over the frames and plates other screens draw there
// (common sprites 6, 42, 56 and eight more), they showed pieces of those.
constexpr SpriteDef kCampSprites[kCampMarkerSprites] = {
    {0, 7, 720, 800, 72, 72, 1024, 1024}, // the marker over a unit
    {0, 10, 576, 800, 48, 60, 1024, 1024}, // the marker over a point
    {0, 8, 648, 800, 72, 72, 1024, 1024}, // the shop notice balloon
    {0, 9, 792, 800, 72, 72, 1024, 1024}, // the story notice balloon
};
constexpr const SpriteDef& kCampUnitMarker = kCampSprites[0];
constexpr const SpriteDef& kCampPointMarker = kCampSprites[1];
constexpr const SpriteDef& kCampShopBalloon = kCampSprites[2];
constexpr const SpriteDef& kCampStoryBalloon = kCampSprites[3];

// Keepers by their place in the camp's keeper table.
enum CampKeeper : std::uint32_t {
    kKeeperWeapon = 0, kKeeperGuard = 1, kKeeperChurch = 2, kKeeperPost = 3, kKeeperMedal = 4, kKeeperBar = 5,
    kKeeperQuest = 6, kKeeperCommendation = 7, kKeeperAlchemist = 8, kKeeperTheater = 10,
};

// Valid ids are 0 to 99. The cast makes -1 a huge number, so one compare rejects negatives too;
// the same test tells a taken notice slot from a free one.
bool IsCampCharacterId(std::int32_t id) { return static_cast<std::uint32_t>(id) <= 99u; }

// Null without a battle or for a slot at or past kNoUnit, so callers need one null check.
const CArmy* CampArmyOf(std::uint32_t unitSlot) {
    const CBattle* battle = CBattle::GetInstance();
    return battle != nullptr && unitSlot < CCampMarkerLayer::kNoUnit ? battle->GetArmyOrNull(unitSlot) : nullptr;
}

// Fails when there is no UI projection or the point cannot be projected. On success out holds the
// screen position, and its third value serves as the sprite's depth.
bool ProjectCampPoint(const float point[4], bool pullForward, float out[4]) {
    float matrix[16], bounds[4];
    return GetUIProjection(matrix, bounds) && ProjectToScreen(out, point, matrix, bounds, pullForward, false);
}

void QueueCampSprite(const CPrimSprt& sprite) {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list != nullptr) list->Add(sprite);
}

} // namespace

const SpriteDef* CampMarkerSpriteTable() { return kCampSprites; }

bool GetUnitHeadPosition(float out[4], std::uint32_t unitSlot) {
    const CArmy* army = CampArmyOf(unitSlot);
    if (army == nullptr) return false;
    const Vector4& at = army->IsActorBacked() ? GetActorPosition(army->GetActorId()) : army->GetPosition();
    out[0] = at.x;
    out[1] = at.y + kCampHeadRise;
    out[2] = at.z;
    out[3] = 1.0f;
    return true;
}

// The bob timer is not restarted, so the marker keeps its rhythm when the target changes.
void CCampMarkerLayer::SetTarget(std::uint32_t unit, const float point[4]) {
    m_targetUnit = unit;
    for (int i = 0; i < 4; ++i) m_targetPoint[i] = point[i];
    m_shown = 1;
}

void CCampMarkerLayer::ClearTarget() {
    static constexpr float kOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    SetTarget(kNoUnit, kOrigin);
    // Has to follow SetTarget, which switches the marker on.
    m_shown = 0;
}

// The constructor relies on this to fill the notice arrays, which have no initial values of their
// own.
void CCampMarkerLayer::Reset() {
    ClearTarget();
    m_bobTimer = 0;
    for (std::uint32_t i = 0; i < kNotices; ++i) {
        m_noticeCharacters[i] = -1;
        m_noticeKinds[i] = kShopNotice;
    }
    m_rulesDone = 0;
}

void CCampMarkerLayer::Update() {
    if (m_shown == 0) return;
    if (m_targetUnit < kNoUnit) {
        float head[4];
        // When the unit has no army any more, the last known point stays and the marker remains
        // there.
        if (GetUnitHeadPosition(head, m_targetUnit))
            for (int i = 0; i < 4; ++i) m_targetPoint[i] = head[i];
    }
    m_bobTimer += GetFrameStep();
}

void CCampMarkerLayer::DrawTarget() {
    float at[4];
    if (m_shown == 0 || !ProjectCampPoint(m_targetPoint, true, at)) return;
    const SpriteDef& def = m_targetUnit < kNoUnit ? kCampUnitMarker : kCampPointMarker;
    const float w = def.w, h = def.h;
    // Half a sine wave per 45 steps, so the marker rises and comes back without dipping below its
    // point: 0 at timer 0, about 17.3 at 15, nearly 20 at 22, and 0 again at 45.
    const float bob = kCampBobHeight * std::sin(kCampMarkerPi * static_cast<float>(m_bobTimer % kCampBobPeriod) /
                                                static_cast<float>(kCampBobPeriod));
    // Centred over the point with its lower edge on it, lifted by the bob. A 72 by 72 marker at
    // (500, 400) with a bob of 20 gets left 464 and top 308.
    const float left = at[0] - w * 0.5f, top = at[1] - h - bob;
    m_targetMarker.SetSpriteRect(&def, CommonSheet, {left, top}, {w, h});
    m_targetMarker.depth = at[2];
    m_targetMarker.SetPixelShader(kMarkerShader);
    m_targetMarker.SetHidden(false);
    QueueCampSprite(m_targetMarker);
}

void CCampMarkerLayer::DrawNotices() {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    for (std::uint32_t i = 0; i < kNotices; ++i) {
        const std::int32_t character = m_noticeCharacters[i];
        if (!IsCampCharacterId(character)) continue;
        // Notices hold character ids, so the unit is looked up at every draw and the balloon
        // follows the character into another slot.
        const std::uint32_t unit = battle->GetFamilyUnitSlot(static_cast<std::uint32_t>(character));
        // A unit that fails these tests just goes without its balloon for this draw; the notice
        // stays in the table and shows again once the unit qualifies.
        const CArmy* army = CampArmyOf(unit);
        if (army == nullptr || !army->IsActive() || army->GetSide() >= 2 || (army->GetFlags() & kBalloonBlockMask) != 0)
            continue;
        float head[4], at[4];
        if (!GetUnitHeadPosition(head, unit) || !ProjectCampPoint(head, false, at)) continue;
        const SpriteDef& def = m_noticeKinds[i] == kStoryNotice ? kCampStoryBalloon : kCampShopBalloon;
        CPrimSprt& balloon = m_balloons[i];
        balloon.SetSpriteRect(&def, CommonSheet, {at[0] + 32.0f, at[1] - def.h}, {static_cast<float>(def.w),
                                                                                  static_cast<float>(def.h)});
        balloon.depth = at[2];
        balloon.SetHidden(false);
        QueueCampSprite(balloon);
    }
}

std::int32_t CCampMarkerLayer::FindNotice(std::int32_t character) const {
    // Needed before the search: free slots hold -1, so looking for -1 would otherwise find one.
    if (!IsCampCharacterId(character)) return -1;
    for (std::uint32_t i = 0; i < kNotices; ++i)
        if (m_noticeCharacters[i] == character) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t CCampMarkerLayer::GetNoticeKind(std::int32_t character) const {
    const std::int32_t i = FindNotice(character);
    return i >= 0 ? m_noticeKinds[i] : -1;
}

// Keeps at most one entry per character. A new one takes the first free slot, and with all 64
// taken the notice is dropped.
void CCampMarkerLayer::AddNotice(std::int32_t character, std::uint8_t kind) {
    if (!IsCampCharacterId(character)) return;
    const std::int32_t found = FindNotice(character);
    if (found >= 0) {
        // A story conversation outranks a shop's news, never the other way round.
        if (kind == kStoryNotice && m_noticeKinds[found] == kShopNotice) m_noticeKinds[found] = kStoryNotice;
        return;
    }
    for (std::uint32_t i = 0; i < kNotices; ++i) {
        if (IsCampCharacterId(m_noticeCharacters[i])) continue;
        m_noticeCharacters[i] = character;
        m_noticeKinds[i] = kind;
        return;
    }
}

// Without force a story notice stays. The slot is freed in place and the others do not move, so
// AddNotice can fill the gap later.
void CCampMarkerLayer::RemoveNotice(std::int32_t character, bool force) {
    const std::int32_t i = FindNotice(character);
    if (i < 0 || (!force && m_noticeKinds[i] != kShopNotice)) return;
    m_noticeCharacters[i] = -1;
    m_noticeKinds[i] = kShopNotice;
}

void CCampMarkerLayer::SetRuleDone(std::int32_t rule, bool on) {
    // Keeps the shift within the five rule bits; rule 3, for example, is mask 8. Other numbers are
    // ignored, and IsRuleDone answers false for them.
    if (rule < 0 || rule >= static_cast<std::int32_t>(kOnceRules)) return;
    if (on) m_rulesDone |= 1u << rule;
    else m_rulesDone &= ~(1u << rule);
}

bool CCampMarkerLayer::IsRuleDone(std::int32_t rule) const {
    return rule >= 0 && rule < static_cast<std::int32_t>(kOnceRules) && (m_rulesDone & (1u << rule)) != 0;
}

void CCampMarkerLayer::ApplyFeatureRule(const CampKeeperTable& keepers, std::uint32_t keeper, bool wanted) {
    const std::int32_t id = GetCampKeeperFamilyId(keepers, keeper);
    if (!IsCampCharacterId(id)) return;
    if (wanted) AddNotice(id, kShopNotice);
    else RemoveNotice(id, false);
}

void CCampMarkerLayer::RefreshNotices(const CampKeeperTable& keepers) {
    // The first five post once per stay: the player is told once, then visiting the
    // shop takes the balloon away and it stays away until the camp is entered anew.
    struct OnceRule {
        std::uint32_t keeper;
        bool (*test)();
    };
    // A rule's place in this table is its bit in m_rulesDone and the number IsRuleDone takes, so
    // reordering the rows changes what those numbers mean.
    static constexpr OnceRule kRules[kOnceRules] = {
        {kKeeperWeapon, [] { return HasUnseenShopWeapon(); }},
        {kKeeperGuard, [] { return HasUnseenShopGuard(); }},
        {kKeeperPost, [] { return HasUnreadMail(); }},
        {kKeeperChurch, [] { return IsNoticeBit0Clear() || NeedsNotice7() || HasNewRecoverStone(); }},
        {kKeeperQuest, [] { return NeedsNotice5() || HasNewQuest(); }},
    };
    for (std::uint32_t r = 0; r < kOnceRules; ++r) {
        const std::int32_t id = GetCampKeeperFamilyId(keepers, kRules[r].keeper);
        // The test comes last, so it is not run for an absent keeper or a rule already posted. A
        // rule that does not pass stays open and can still post at a later refresh.
        if (!IsCampCharacterId(id) || IsRuleDone(static_cast<std::int32_t>(r)) || !kRules[r].test()) continue;
        AddNotice(id, kShopNotice);
        SetRuleDone(static_cast<std::int32_t>(r), true);
    }
    // These five have no done bit and follow their condition at each refresh: the balloon appears
    // while it holds and goes when it ends, unless it is a story notice.
    ApplyFeatureRule(keepers, kKeeperCommendation, NeedsNotice4());
    ApplyFeatureRule(keepers, kKeeperAlchemist, NeedsNotice3());
    ApplyFeatureRule(keepers, kKeeperMedal, NeedsNotice6());
    ApplyFeatureRule(keepers, kKeeperBar, NeedsNotice2());
    ApplyFeatureRule(keepers, kKeeperTheater, IsNoticeBit14Clear());
}

void CCampPartyPanel::Reset() {
    m_leaderId = -1;
    for (std::uint32_t r = 0; r < kMembers; ++r) {
        m_members[r].row = static_cast<std::int32_t>(r);
        m_members[r].characterId = -1;
    }
}

void CCampPartyPanel::Update() {
    std::int32_t ids[1 + kMembers];
    ListPartyFamilyIds(ids, 1 + kMembers, false);
    // The first listed id is the leader and the next three are the members, so ids[1] goes to row
    // 0.
    m_leaderId = ids[0];
    for (std::uint32_t r = 0; r < kMembers; ++r) m_members[r].characterId = ids[1 + r];
}

void CCampPartyPanel::Draw() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (IsCampCharacterId(m_leaderId)) {
        LayoutLargeCharacterCard(m_leaderPanel, m_leaderId, GetCharacterLevel(m_leaderId), {92.0f, 900.0f});
        if (list != nullptr) list->Add(m_leaderPanel);
    }
    for (SMemberPanel& member : m_members) {
        if (!IsCampCharacterId(member.characterId)) continue;
        // Members stack upwards from the leader's card at 900: row 0 at 812, row 1 at 732, row 2
        // at 652. A missing member leaves its row empty and the others stay in place.
        const float y = 652.0f + 80.0f * static_cast<float>(2 - member.row);
        LayoutSmallCharacterCard(member.panel, member.characterId, GetCharacterLevel(member.characterId), {92.0f, y});
        if (list != nullptr) list->Add(member.panel);
    }
}
