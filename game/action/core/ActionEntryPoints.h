#pragma once
// The free functions through which the scene code drives the services the action
// system owns: the time scale, the actors' drawing passes, the actor resource loader,
// the collision world's damage hooks and the damage collision's predicate table.
// They run on the thread that steps the frame or records its render data.
#include "engine/math/MathTypes.h"

#include <cstdint>

// --- time ---
// The frame step times the current time scale, in seconds of 60 frames.
float GetScaledFrameSeconds();

// --- the actors' drawing passes ---
void ResetActionRenderSlot();
void BeginActorDrawLists(std::uint32_t view);
void SubmitActorDrawLists(std::uint32_t view);
// Kinds 0 and 1 only.
void AddActorDrawEntries(std::int32_t view, std::int32_t kind, std::int32_t cascade);
void DrawActorPass0(std::uint32_t view);
void DrawActorPass1Techniques(std::uint32_t view);
void DrawActorPass1(std::uint32_t view);
void DrawActorPass2A(std::uint32_t view);
void DrawActorPass2B(std::uint32_t view);
void DrawActorPass3(std::uint32_t view);
void DrawActorPass4(std::uint32_t view);
void EndActorRecordStep(std::uint32_t view);
std::uint64_t StepModelSystemReleases();
// The pass a drawing entry point is in; -1 outside them.
std::int32_t GetCurrentActorDrawPass();

// --- actor resources ---
void BeginBattleActorResources();
void RequestBattleActorResources();
void EndBattleActorResources();
void ClearBattleActors();
void BeginMenuActorResources();
void EndMenuActorResources();
void RequestUnitTypeResourcesOf(std::uint32_t unitKey, bool flag, std::int32_t value);
void ReleaseUnitTypeResourcesOf(std::uint32_t unitKey, std::int32_t value);
void RequestLoaderResource(std::int32_t a, std::int32_t b, bool flag);
void RequestLoaderResourcePair(std::int32_t a, std::int32_t b);
void ReleaseLoaderResource(std::int32_t a);
std::uint32_t GetUnitKeyResourceFlags(std::uint32_t unitKey, std::uint32_t* flags);
void SwapUnitKeyResources(std::uint32_t unitKeyA, std::uint32_t unitKeyB);
void CancelAllResourceRequests();
bool IsResourceLoaderIdle();
bool IsUnitTypeResourceLoaded(std::uint32_t unitKey);
bool IsLoaderResourceReady(std::int32_t a);
bool IsLoaderQuiet();
void SetLoaderHold();
void ClearLoaderHold();
void StepResourceLoader();

// --- collision and damage hooks ---
void ReportCollisionContact(const std::int32_t* values, const Vector4* vector);
bool CanActorsCollide(std::int32_t a, std::int32_t b);
void RequestImpactEffect(const void* unitRecord, const Vector4& position, std::int32_t value);
void AddDamageFilterValue(std::int32_t value);
void ClearDamageFilterValues();
struct SAttackObjectSnapshot;
bool FillAttackObjectSnapshotOf(std::int32_t id, SAttackObjectSnapshot* out);
struct SAttackRecordView;
class IGimmickShotSource;
// 1 once the snapshot is filled (always).
std::int32_t FillGimmickObjectSnapshotOf(const SAttackRecordView* record, const IGimmickShotSource& gimmick,
                                         SAttackObjectSnapshot* out);
// The damage collision's item hook: the unit uses the item in the slot; the third
// word of the hook is not read.
void UseUnitItemOf(std::int32_t id, std::uint32_t itemSlot, std::int32_t unused);

// --- the damage collision's predicates ---
struct SDamagePredicateArgs {
    const std::int16_t* skillId = nullptr;
    // 536: none.
    std::uint32_t unitSlot = 536;
    // 316 or more: none.
    std::uint32_t actorIndex = 316;
};
using DamagePredicate = bool (*)(const SDamagePredicateArgs& args, std::int32_t p);
constexpr std::uint32_t kDamagePredicateCount = 15;
// The table the damage collision picks from; null past the last entry.
DamagePredicate GetDamagePredicate(std::uint32_t index);
