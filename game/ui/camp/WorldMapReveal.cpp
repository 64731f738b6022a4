// The world map's reveals and checks: opening locations, the reveal queue with its
// scroll, new-battle notices, location markers, the battle start check, the map
// effects, the 3D marker and the release of what the map holds in the scene.
#include "game/ui/camp/WorldMapShow.h"

#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/PartyFormation.h"
#include "game/ui/camp/WorldMapProgress.h"
#include "game/ui/camp/WorldMapTables.h"
#include "game/ui/query/ProgressQueries.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kWorldMapPlaneHeight = 3000.0f;
// The battle whose party rule CheckBattleStart holds in code instead of taking it from the record.
constexpr std::int32_t kPartyRuleBattle = 192;
constexpr std::uint32_t kRevealEffect = 2583;
// The notice of a location whose battle no item of the bags opens: a row of its own,
// as row 2999 names the bag's important-items pocket.
constexpr std::int32_t kGeneralNoticeRow = 3116;

// The icon point plus the dungeon record's offsets, in map pixels at zoom 1.0.
bool WorldMapPointOf(std::int32_t location, float out[2]) {
    // On false, out is left unwritten, so callers must test the answer before using the point.
    if (!worldmap::HasIconPoint(location)) return false;
    const SWorldMapLocationPoint& p = worldmap::GetLocationPoint(location);
    out[0] = p.iconX;
    out[1] = p.iconY;
    const CAllDungeonFixData* dungeons = CAllDungeonFixData::GetInstance();
    if (const CDungeonFixData* r = dungeons != nullptr ? dungeons->GetById(location) : nullptr) {
        if (static_cast<std::uint8_t>(r->id) < 50u) {
            // The offsets are read as signed 16-bit values: a stored 0xFFF6 is -10 and moves an
            // icon at 1200 to 1190.
            out[0] += static_cast<float>(static_cast<std::int16_t>(r->mapX));
            out[1] += static_cast<float>(static_cast<std::int16_t>(r->mapY));
        }
    }
    return true;
}

// Splits the locations between the two passes of OpenLocations. Without the dungeon table each one
// belongs to the pass that is not for events.
bool IsRevealedByEvent(std::int32_t location) {
    const CAllDungeonFixData* dungeons = CAllDungeonFixData::GetInstance();
    return dungeons != nullptr && dungeons->HasDungeonScenario(location);
}

bool PartyHasFamily(const CGameSaveData& data, std::int32_t family) {
    for (std::int32_t pos = 0; pos < 4; ++pos) {
        if (data.party.GetMemberFamilyId(pos) == family) return true;
    }
    return false;
}

} // namespace

// Opens the locations that have become reachable. The event pass takes those with a dungeon
// scenario and queues them for a reveal with a notice; the other pass opens the rest without
// either. Opened locations are skipped, so repeated calls add nothing twice.
void CUIWorldMapShow::OpenLocations(bool eventPass) {
    CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr) return;
    for (std::int32_t l = 0; l < worldmap::kLocations; ++l) {
        if (worldmap::IsOpened(*data, l) || IsRevealedByEvent(l) != eventPass) continue;
        // The whole list: its first battle is the first by sort key, not by table order.
        std::int32_t offered[128];
        const bool offers = ListWorldMapScenarios(offered, 128, l, true) > 0;
        const std::int32_t first = offered[0];
        // Locations 0 and 1 open even without a battle to offer.
        if (l > 1 && !offers) continue;
        worldmap::SetOpened(*data, l);
        m_revealedThisVisit[l] = 1;
        if (!eventPass) continue;
        QueueRevealedLocation(l);
        if (offers) {
            // The reveal's own notice announces this battle, so it is marked as shown and
            // PrepareBattleNotice will not announce it a second time.
            worldmap::SetNoticeShown(*data, first);
            PrepareNoticeItemText(l, first);
        }
    }
    // Wide and tall are judged apart: a map wide by one location may still be tall by
    // another, so that every opened location can be scrolled to.
    for (std::int32_t l = 0; l < worldmap::kLocations; ++l) {
        float at[2];
        if (!worldmap::IsOpened(*data, l) || !WorldMapPointOf(l, at)) continue;
        // At zoom 1.0 a point from 1920 or 1080 on lies beyond the first screen. A location at
        // (2100, 600) sets mapWide alone. The flags are only raised here, and ClampScrollTarget
        // reads them for its limits.
        if (at[0] >= 1920.0f) data->mapWide = 1;
        if (at[1] >= 1080.0f) data->mapTall = 1;
    }
}

// Handles location 12 alone. The flag is cleared before the early return, so RunState sees 1 only
// if this very call opened the location.
void CUIWorldMapShow::OpenAnyLocation() {
    CGameSaveData* data = GetCurrentGameData();
    m_location12Opened = 0;
    if (data == nullptr || worldmap::IsOpened(*data, 12) || !OffersBattle(12, true)) return;
    worldmap::SetOpened(*data, 12);
    m_location12Opened = 1;
    m_revealedThisVisit[12] = 1;
    QueueRevealedLocation(12);
}

void CUIWorldMapShow::ClampScrollTarget(const float point[2], float out[2]) const {
    // The scroll limits at zoom 1.0, where every reveal runs.
    const CGameSaveData* data = GetCurrentGameData();
    // The result is a screen centre in map pixels, not a scroll offset; ScrollTowardsTarget
    // subtracts 960 and 540. On a map that is wide but not tall, the point (2900, 300) becomes
    // (2880, 540), which is a scroll of (1920, 0).
    const float maxX = data != nullptr && data->mapWide >= 1 ? 1920.0f : 0.0f;
    const float maxY = data != nullptr && data->mapTall >= 1 ? 1080.0f : 0.0f;
    out[0] = std::clamp(point[0], 960.0f, maxX + 960.0f);
    out[1] = std::clamp(point[1], 540.0f, maxY + 540.0f);
}

// Meant to be called repeatedly. One call moves a running scroll on, starts a new one, or reveals
// the front of the queue and answers its location. kNone means either that the reveal is still to
// come or that the queue is empty, so callers look at m_queueCount to tell them apart.
std::int32_t CUIWorldMapShow::RevealNextLocation() {
    if (m_scrollTarget[0] >= 0.0f) {
        ScrollTowardsTarget();
        return kNone;
    }
    // Entries without an icon point cannot be shown and are dropped in place, with the order of
    // the others kept. This can empty the queue without any reveal.
    std::uint32_t keep = 0;
    for (std::uint32_t i = 0; i < m_queueCount; ++i) {
        if (worldmap::HasIconPoint(m_queue[i])) m_queue[keep++] = m_queue[i];
    }
    m_queueCount = keep;
    if (m_queueCount == 0) return kNone;
    const std::int32_t location = m_queue[0];
    float icon[2], centre[2];
    WorldMapPointOf(location, icon);
    ClampScrollTarget(icon, centre);
    const float limit[2] = {GetMaxScrollX(), GetMaxScrollY()};
    float need[2];
    for (int a = 0; a < 2; ++a) {
        need[a] = centre[a] - (m_scroll[a] + (a == 0 ? 960.0f : 540.0f));
        // An axis already at its limit in the wanted direction counts as arrived. Otherwise the
        // distance could stay above 50 and the same scroll would start again without end.
        if ((need[a] > 0.0f && m_scroll[a] >= limit[a]) || (need[a] < 0.0f && m_scroll[a] <= 0.0f)) need[a] = 0.0f;
    }
    // Up to 50 pixels off centre is close enough to reveal at once. The scroll aims at the clamped
    // centre, while the destination keeps the icon itself for placing the cursor.
    if (std::hypot(need[0], need[1]) > 50.0f) {
        m_scrollTarget[0] = centre[0];
        m_scrollTarget[1] = centre[1];
        m_scrollDestination[0] = icon[0];
        m_scrollDestination[1] = icon[1];
        return kNone;
    }
    float screen[2], world[3];
    // A failed projection costs the effect only: the location still counts as revealed.
    if (GetLocationScreenPosition(location, screen) && m_scene->ProjectScreenToPlane(screen[0], screen[1], kWorldMapPlaneHeight, world)) {
        m_scene->PlayEffect(kRevealEffect, world, 0.0f, m_zoom);
        m_scene->PlaySoundEffect(13);
    }
    for (std::uint32_t i = 1; i < m_queueCount; ++i) m_queue[i - 1] = m_queue[i];
    // The count drops first, so the slot cleared is the last one, freed by the shift above.
    m_queue[--m_queueCount] = kNone;
    m_revealedThisVisit[location] = 0;
    return location;
}

bool CUIWorldMapShow::ScrollTowardsTarget() {
    // Having no target counts as arrived, so callers can wait on this method without starting a
    // scroll.
    if (m_scrollTarget[0] < 0.0f) return true;
    const float goal[2] = {m_scrollTarget[0] - 960.0f, m_scrollTarget[1] - 540.0f};
    const float dx = goal[0] - m_scroll[0], dy = goal[1] - m_scroll[1];
    const float d = std::hypot(dx, dy);
    // The speed is 20 pixels per frame step. At a step of 2 the limit is 40: a way of (300, 400)
    // is 500 long and moves by (24, 32). A rest no longer than the limit is covered at once, which
    // avoids overshooting.
    const float most = 20.0f * static_cast<float>(GetFrameStep());
    if (d > most) {
        m_scroll[0] += dx / d * most;
        m_scroll[1] += dy / d * most;
        ClampScroll();
        return false;
    }
    m_scroll[0] = goal[0];
    m_scroll[1] = goal[1];
    ClampScroll();
    // Computed after ClampScroll, so the cursor lands on the destination even if the scroll was
    // cut short. Clearing the target afterwards marks the scroll as finished.
    m_cursor[0] = m_scrollDestination[0] - m_scroll[0];
    m_cursor[1] = m_scrollDestination[1] - m_scroll[1];
    m_scrollTarget[0] = m_scrollTarget[1] = -1.0f;
    m_scrollDestination[0] = m_scrollDestination[1] = -1.0f;
    return true;
}

bool CUIWorldMapShow::FocusNoticeLocation() {
    // The first call sets the target and later calls only scroll. Arrival clears the target, so
    // the caller must drop m_noticeLocation on true or the next call sets it again. A location
    // without an icon point answers true at once, which keeps the notice from waiting on it.
    if (m_scrollTarget[0] < 0.0f) {
        float icon[2];
        if (!WorldMapPointOf(m_noticeLocation, icon)) return true;
        ClampScrollTarget(icon, m_scrollTarget);
        m_scrollDestination[0] = icon[0];
        m_scrollDestination[1] = icon[1];
    }
    return ScrollTowardsTarget();
}

// The notice names the first item of the bags whose record opens the battle; without
// one it reads the general row. The item's id is kept in every language: the notice's
// message looks its name up by it (the Latin-script tags that would also read it are
// not expanded).
void CUIWorldMapShow::PrepareNoticeItemText(std::int32_t location, std::int32_t battle) {
    if (static_cast<std::uint32_t>(location) >= 50u) return;
    // The general notice is written before the other checks, so every later exit without a
    // matching item leaves it in place. A match swaps the two: the text becomes kNone and the item
    // is set.
    m_noticeText[location] = kGeneralNoticeRow;
    m_noticeItem[location] = kNone;
    const CGameSaveData* data = GetCurrentGameData();
    const CAllItemFixData* items = CAllItemFixData::GetInstance();
    // A record without a battle holds -1, which no battle id matches.
    if (data == nullptr || items == nullptr || static_cast<std::uint32_t>(battle) >= 500u) return;
    // The order decides between several matching items: the material bag is searched first and the
    // first match ends the search.
    const CBagSaveData* bags[] = {&data->materialBag, &data->importantBag};
    for (const CBagSaveData* bag : bags) {
        for (std::uint32_t i = 0; i < bag->GetCapacity(); ++i) {
            const CBagEntry* entry = bag->GetEntry(static_cast<std::int32_t>(i));
            if (entry == nullptr || entry->item.kind != CBagItem::kItem) continue;
            const std::int32_t id = entry->item.id;
            const CItemFixData* record = static_cast<std::uint32_t>(id) < 150u ? items->GetById(id) : nullptr;
            if (record == nullptr || record->battleScenarioId != battle) continue;
            m_noticeText[location] = kNone;
            m_noticeItem[location] = id;
            return;
        }
    }
}

// Picks one battle per call, the first in table order that is available and not yet announced, and
// marks it in the save. If there is none the members stay unchanged, so the caller must set
// m_noticeLocation to kNone beforehand.
void CUIWorldMapShow::PrepareBattleNotice() {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    CGameSaveData* data = GetCurrentGameData();
    if (table == nullptr || data == nullptr) return;
    for (auto it = table->Begin(); !(it == table->End()); ++it) {
        const std::int32_t id = it->id;
        if (static_cast<std::uint32_t>(id) >= 500u || (it->type != 4 && it->type != 7)) continue;
        const std::int32_t state = data->GetScenarioState(static_cast<std::uint32_t>(id));
        if (state < 1 || state > 3 || worldmap::IsNoticeShown(*data, id)) continue;
        // Battles of kind 7 wait for Kind7Flag, and battle 251 for a progress counter of 5 or
        // more. Both are passed over without being marked, so a later call can still announce
        // them.
        if (it->type == 7 && !worldmap::Kind7Flag(*data)) continue;
        if (id == 251 && worldmap::ProgressCounter(*data) <= 4) continue;
        // Battles with the group flag are shown at location 12, whatever dungeon their record
        // names.
        m_noticeLocation = it->groupFlag != 0 ? 12 : it->dungeonId;
        m_noticeBattle = id;
        PrepareNoticeItemText(m_noticeLocation, id);
        worldmap::SetNoticeShown(*data, id);
        return;
    }
}

void CUIWorldMapShow::CollectLocationMarkers() {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CGameSaveData* data = GetCurrentGameData();
    // Everything is reset before the early return, so missing data leaves no markers from an
    // earlier call.
    m_kind1Position[0] = m_kind1Position[1] = -1.0f;
    for (auto& flags : m_markerFlags) flags[0] = flags[1] = flags[2] = flags[3] = 0;
    if (table == nullptr || data == nullptr) return;
    std::int32_t ids[128];
    for (std::int32_t l = 0; l < worldmap::kLocations; ++l) {
        const std::int32_t n = ListWorldMapScenarios(ids, 128, l, false);
        for (std::int32_t i = 0; i < n; ++i) {
            const CBtlSnFixData* r = table->GetById(ids[i]);
            // At location 12 only battles with the group flag count.
            if (r == nullptr || (l == 12 && r->groupFlag == 0)) continue;
            // Slot 0 tells of a battle marked in the save, slot 1 of kind 1, slot 2 of kinds 2 and
            // 6, slot 3 of kinds 4 and 7. One location can have several set.
            if (worldmap::IsMarked(*data, ids[i])) m_markerFlags[l][0] = 1;
            if (r->type == 1) {
                m_markerFlags[l][1] = 1;
                const SWorldMapLocationPoint& p = worldmap::GetLocationPoint(l);
                // There is one such position for the whole map; if several locations have a battle
                // of kind 1, the last one wins.
                m_kind1Position[0] = p.iconX;
                m_kind1Position[1] = p.iconY;
            } else if (r->type == 2 || r->type == 6) {
                m_markerFlags[l][2] = 1;
            } else if (r->type == 4 || r->type == 7) {
                m_markerFlags[l][3] = 1;
            }
        }
    }
}

// Answers the next state: 9 goes back to the map because no battle was chosen, 15 asks the start
// question, and 24 tells what is wrong with the party. The members set here are what
// ShowStateMessage builds the text of 24 from.
std::uint32_t CUIWorldMapShow::CheckBattleStart() {
    m_requiredCount = 0;
    m_required[0] = m_required[1] = kNone;
    m_partyHoldsOthers = false;
    if (static_cast<std::uint32_t>(m_chosenBattle) >= 500u) {
        CloseBattleList(false);
        m_scene->ReleaseLocationFocus();
        m_stateTimer = -1;
        return 9;
    }
    m_battleList.SetInputFocus(false);
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CGameSaveData* data = GetCurrentGameData();
    const CBtlSnFixData* record = table != nullptr ? table->GetById(m_chosenBattle) : nullptr;
    if (data == nullptr) return 15;
    if (m_chosenBattle == kPartyRuleBattle) {
        for (std::int32_t pos = 0; pos < 4; ++pos) {
            const std::int32_t family = data->party.GetMemberFamilyId(pos);
            // Only families 0 and 11 may take part in this battle; a negative family is passed
            // over.
            if (family >= 0 && family != 0 && family != 11) m_partyHoldsOthers = true;
        }
        // Missing members are listed only if nobody else is in the way, since the text for the
        // other case names no one.
        if (!m_partyHoldsOthers) {
            for (std::int32_t family : {0, 11}) {
                if (!PartyHasFamily(*data, family)) m_required[m_requiredCount++] = family;
            }
        }
        return m_partyHoldsOthers || m_requiredCount > 0 ? 24 : 15;
    }
    bool missing = false;
    for (std::int32_t i = 0; record != nullptr && i < 2; ++i) {
        // Records store 0xFFFF for none: only ids 0..99 name a member.
        const std::int32_t family = record->guestFamilyIds[i];
        if (family < 0 || family >= 100) continue;
        // Present members are listed too, because the text names all that the battle requires;
        // only a missing one leads to 24.
        m_required[m_requiredCount++] = family;
        if (!PartyHasFamily(*data, family)) missing = true;
    }
    return missing ? 24 : 15;
}

void CUIWorldMapShow::PlaceCursorOnCurrentLocation() {
    CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr) return;
    // A current location below 1 is replaced by 3, and location 11 by 2 once it offers no battle.
    // Both replacements are written to the save.
    if (data->currentLocation < 1) data->currentLocation = 3;
    if (data->currentLocation == 11 && !OffersBattle(11, false)) data->currentLocation = 2;
    float at[2];
    if (!GetLocationScreenPosition(data->currentLocation, at)) return;
    if (m_zoom == 1.0f) {
        // Scrolls the location to the centre and gives the cursor whatever the clamp takes away.
        // From a scroll of 0, a location at x 300 wants -660; if the clamp holds the scroll at 0,
        // the cursor goes to 960 - 660 = 300, right on the location.
        const float want[2] = {m_scroll[0] + at[0] - 960.0f, m_scroll[1] + at[1] - 540.0f};
        m_scroll[0] = want[0];
        m_scroll[1] = want[1];
        ClampScroll();
        m_cursor[0] = 960.0f + (want[0] - m_scroll[0]);
        m_cursor[1] = 540.0f + (want[1] - m_scroll[1]);
    } else {
        m_cursor[0] = at[0];
        m_cursor[1] = at[1];
    }
}

void CUIWorldMapShow::PlaceMapEffects() {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CGameSaveData* data = GetCurrentGameData();
    const bool battle45Cleared = table != nullptr && data != nullptr && data->GetScenarioState(45) == 3;
    m_effectsPlaced = true;
    for (std::uint32_t i = 0; i < worldmap::kMapEffects; ++i) {
        // Effects that already have a handle are kept, so this may be called again. One whose
        // projection fails keeps handle 0 and gets another try on the next call. Effect 0 is not
        // placed once battle 45 has reached state 3.
        if (m_effects[i] != 0 || (i == 0 && battle45Cleared)) continue;
        const SWorldMapEffectRecord& r = worldmap::GetMapEffect(i);
        float world[3];
        if (!m_scene->ProjectScreenToPlane(r.x * m_zoom - m_scroll[0], r.y * m_zoom - m_scroll[1], kWorldMapPlaneHeight, world)) continue;
        // Index 1 is the height axis; the lift grows with the zoom, like the effect's scale.
        world[1] += m_zoom * r.height;
        m_effects[i] = m_scene->PlayEffect(r.effectId, world, r.angleDegrees * 3.14159265f / 180.0f, m_zoom);
    }
}

void CUIWorldMapShow::UpdateMapEffects() {
    for (std::uint32_t i = 0; i < worldmap::kMapEffects; ++i) {
        if (m_effects[i] == 0) continue;
        const SWorldMapEffectRecord& r = worldmap::GetMapEffect(i);
        float world[3];
        // The same projection as in PlaceMapEffects, so that the effects keep their place on the
        // map while it scrolls or zooms. If it fails, the effect stays where it was for this call.
        if (!m_scene->ProjectScreenToPlane(r.x * m_zoom - m_scroll[0], r.y * m_zoom - m_scroll[1], kWorldMapPlaneHeight, world)) continue;
        world[1] += m_zoom * r.height;
        m_scene->MoveEffect(m_effects[i], world, r.angleDegrees * 3.14159265f / 180.0f, m_zoom);
    }
}

void CUIWorldMapShow::StopMapEffects() {
    for (std::uint32_t& h : m_effects) {
        if (h != 0) m_scene->StopEffect(h);
        // A cleared handle makes a second stop harmless and lets PlaceMapEffects start the effect
        // again.
        h = 0;
    }
}

void CUIWorldMapShow::OpenBattleList() {
    m_battleList.location = m_selected;
    // A list that is already shown is not opened a second time; it only takes the new location,
    // drops its old result and gets the input back. The callbacks receive this object as their
    // first argument because the lambdas capture nothing.
    if (!m_listShown) {
        m_battleList.SetDecideCallback(this, [](void* c, std::int32_t v) { static_cast<CUIWorldMapShow*>(c)->OnBattleChosen(v); });
        m_battleList.SetCancelCallback(this, [](void* c, std::int32_t) { static_cast<CUIWorldMapShow*>(c)->OnBattleListCancelled(); });
        if (m_battleList.state == CPartWindow::kNotSetUp) m_battleList.Initialize();
        m_battleList.Open(true, false);
        m_listShown = true;
    }
    m_battleList.resultReady = false;
    m_battleList.SetInputFocus(true);
}

void CUIWorldMapShow::CloseBattleList(bool immediate) {
    if (!m_listShown) return;
    m_battleList.SetInputFocus(false);
    m_battleList.Open(false, immediate);
    m_listShown = false;
}

void CUIWorldMapShow::ReleaseSceneResources() {
    m_scene->CancelReads();
    StopMapEffects();
    // The flag guards against removing the marker twice and, once cleared, stops UpdateMarker from
    // posing it. The list is closed with the immediate flag, unlike in state 23.
    if (m_markerSpawned) m_scene->RemoveMarker();
    m_markerSpawned = false;
    m_scene->SetWorldMapEnvironment(false);
    m_guideState = 0;
    CloseBattleList(true);
}

void CUIWorldMapShow::UpdatePreviewAlpha() {
    // A full change takes 34 frame steps. The preview fades in during states 12 to 44 while it is
    // active, and fades out otherwise.
    const float delta = static_cast<float>(GetFrameStep()) / 34.0f;
    const bool up = m_state >= 12 && m_state <= 44 && m_previewActive;
    m_previewAlpha = std::clamp(m_previewAlpha + (up ? delta : -delta), 0.0f, 1.0f);
}

void CUIWorldMapShow::UpdateMarker() {
    const std::uint32_t s = m_state;
    // The marker is left alone before it has been spawned, in the first two states, and in the
    // states that release the scene or follow the release.
    if (!m_markerSpawned || s == 0 || s == 1 || s == 40 || s == 41 || s == 43 || s == 44 || s == kStopped) return;
    const bool listState = (s >= 12 && s <= 22) || s == 24 || s == 25;
    // The blend changes by 0.03 per call, not per frame step, so going from 0 to 1 takes 34 calls.
    m_markerBlend = std::clamp(m_markerBlend + (listState ? 0.03f : -0.03f), 0.0f, 1.0f);
    SWorldMapMarkerPose pose;
    // With the generic preview on show the marker is hidden and no other part of the pose is
    // filled in.
    const bool generic = m_previewActive && GetLocationPreviewFileId(m_selected, false, false) == worldmap::kGenericPreview;
    if (generic) {
        pose.hidden = pose.leaving = true;
        m_scene->PoseMarker(pose);
        return;
    }
    const bool revealState = (s >= 3 && s <= 8) || (s >= 26 && s <= 39);
    if (revealState) {
        // During reveals the map scrolls, so the marker is held at its last world position instead
        // of following the cursor.
        for (int a = 0; a < 3; ++a) pose.position[a] = pose.facing[a] = m_markerPosition[a];
    } else {
        const float height = kWorldMapPlaneHeight + static_cast<float>(m_scene->GetCommonParameter(216));
        float facing[2] = {m_cursor[0], m_cursor[1]};
        if (s == 9) {
            // The marker faces a second point near the cursor, on an ellipse 100 wide and 50 high.
            // A heading of 0 gives the point 50 above the cursor, and one of pi / 2 the point 100
            // to its left. A heading outside -pi..pi falls back to a fixed offset to the lower
            // right.
            if (m_heading >= -3.14159265f && m_heading <= 3.14159265f) {
                facing[0] += 100.0f * std::cos(m_heading + 1.5707963f);
                facing[1] += 50.0f * std::sin(m_heading - 1.5707963f);
            } else {
                facing[0] += 100.0f;
                facing[1] += 50.0f;
            }
        }
        if (!m_scene->ProjectScreenToPlane(m_cursor[0], m_cursor[1], height, pose.position) ||
            !m_scene->ProjectScreenToPlane(facing[0], facing[1], height, pose.facing)) {
            pose.hidden = true;
            m_scene->PoseMarker(pose);
            return;
        }
        // Stored only after both projections worked, so the reveal states inherit the last valid
        // position.
        for (int a = 0; a < 3; ++a) m_markerPosition[a] = pose.position[a];
    }
    // The parameters are percentages: 217 is the base size and 218 what a full blend adds. With
    // 100 and 50, a blend of 0.5 and a zoom of 1.0, the scale is 1.0 + 0.25 = 1.25.
    pose.scale = (static_cast<float>(m_scene->GetCommonParameter(217)) / 100.0f +
                  static_cast<float>(m_scene->GetCommonParameter(218)) / 100.0f * m_markerBlend) *
                 m_zoom;
    // State 23 is not a list state, so its blend falls and the marker fades out with it.
    pose.alpha = s == 23 ? m_markerBlend : 1.0f;
    if (listState) {
        float h = static_cast<float>(m_scene->GetCommonParameter(219)) * 3.14159265f / 180.0f;
        // Wraps the angle into -pi..pi: 270 degrees becomes -90.
        h = std::remainder(h, 6.2831853f);
        pose.heading = h;
        pose.headingSet = true;
    }
    pose.leaving = s == 23;
    m_scene->PoseMarker(pose);
}
