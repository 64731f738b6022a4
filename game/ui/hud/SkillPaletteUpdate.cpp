/*
 * Keeps the palette's state from update to update and draws it. Update takes the controlled unit's
 * values from the HUD party, lets ChargeSkillSlots advance the chosen slot, then decides from the
 * input, the use timers and the linger counter whether the palette shows, and last tidies the
 * slots. input.shown carries the choice into the next update. MarkSkillUsed starts a slot's timer
 * from outside, and Draw copies the state into a view for layout and queueing.
 */
#include "game/sound/SoundPlay.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/HudParty.h"
#include "game/ui/hud/SkillPalette.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kHeldAttributeA = 37, kHeldAttributeB = 38, kNoChargeAttribute = 89, kNoPaletteAttribute = 63;
constexpr std::uint32_t kPaletteCondition = 5;
constexpr std::int32_t kNoSkill = 250;

std::int32_t PaletteStep() { return static_cast<std::int32_t>(GetFrameStep()); }

bool Learned(std::int32_t skill) { return skill >= 0 && skill < kNoSkill; }

// The use timer and the held flag stay: the first keeps the palette open and the second belongs to
// the skill input.
void StopCharging(CSkillPalette::SSlot& slot) {
    slot.charge = -1.0f;
    slot.level = 0;
    slot.highlight = 0;
}

} // namespace

void SetPaletteEnabled(bool flag) {
    if (CUnitInfoPanel* panel = CBattle2D::GetUnitInfoPanel()) panel->palette.enabled = flag ? 1 : 0;
}

// A change of unit keeps enabled, so a palette the input has just switched on stays on for the new
// unit. lastUnit is cleared too, so Update has to set it afterwards or it would reset again every
// time.
void CSkillPalette::ResetSlots(bool keepEnabled) {
    linger = -1;
    frame = 0;
    for (SSlot& s : slots) s = SSlot{};
    if (!keepEnabled) enabled = 0;
    input = SInput{};
    lastUnit = kHudNoUnit;
    visible = 0;
    charging = 0;
    coolDown = 0;
}

void CSkillPalette::Reset() { ResetSlots(false); }

void CSkillPalette::ChargeSkillSlots(std::uint32_t unit, std::uint32_t actor, bool burst) {
    const IHudParty* party = GetHudParty();
    const std::int32_t selected = input.shown;
    input.held = party->ActorHasAttribute(actor, kHeldAttributeA) || party->ActorHasAttribute(actor, kHeldAttributeB);
    const bool inputActive = party->IsSkillInputActive(actor);
    input.active = enabled && inputActive;
    input.shown = -1;
    charging = 0;
    if (!inputActive || party->ActorHasAttribute(actor, kNoChargeAttribute)) return;
    const std::int32_t reduction = party->GetMpCostReduction(unit);
    for (std::uint32_t s = 0; s < 4; ++s) {
        std::int32_t skill[3];
        for (std::uint32_t l = 0; l < 3; ++l) skill[l] = party->GetPanelSkill(unit, s, l);
        if (!Learned(skill[0]) || !Learned(skill[1])) continue;
        const bool separate = party->GetSkillSlotKind(unit, s) == 3;
        bool performing = party->IsPerformingSkill(actor, skill[0]);
        for (std::uint32_t l = 1; separate && l < 3; ++l) performing = performing || party->IsPerformingSkill(actor, skill[l]);
        if (!performing) continue;
        // With no choice yet, -1 turns into a large unsigned number and no slot is ruled out;
        // otherwise only the slot chosen last time goes on.
        const bool chosen = static_cast<std::uint32_t>(selected) >= 4 || static_cast<std::uint32_t>(selected) == s;
        if (!chosen) continue;
        // With costs 10, 20 and 40, a reduction of 5 and 20 MP, affordable ends at 1 and highest
        // at 2. Level 0 stands even when the MP covers nothing.
        std::int32_t highest = 0, affordable = 0;
        for (std::int32_t l = 0; l < 3; ++l) {
            if (!Learned(skill[l])) continue;
            highest = l;
            const std::int32_t cost = std::clamp(party->GetSkillMpCost(skill[l]) - reduction, 0, 999);
            if (burst || cost <= mp) affordable = l;
        }
        SSlot& slot = slots[s];
        if (input.active && slot.held) {
            const float frames = party->GetSkillChargeFrames(unit, s, static_cast<std::uint32_t>(slot.level));
            const float rate = frames > 0.0f ? static_cast<float>(GetFrameStep()) / frames : 0.0f;
            // An idle slot starts at -1, so the first step lands on 0, not on -1 plus the rate.
            slot.charge = std::max(slot.charge + rate, 0.0f);
            if (slot.charge >= 1.0f) {
                // Below the top level the excess carries over: with highest at 2, a charge of 1.03
                // at level 0 becomes level 1 with 0.03. At the top, or where the MP does not
                // reach, the charge stays full at 1, and gaining MP lets the next step raise the
                // level.
                if (slot.level < affordable) {
                    slot.level = std::min(slot.level + 1, highest);
                    if (slot.level < highest)
                        slot.charge -= 1.0f;
                    else
                        slot.charge = 1.0f;
                } else {
                    slot.charge = 1.0f;
                }
            }
            charging = 1;
        }
        if (enabled && input.shown < 0 && (slot.held || slot.charge >= 0.0f)) input.shown = static_cast<std::int32_t>(s);
    }
}

void CSkillPalette::Update() {
    IHudParty* party = GetHudParty();
    const std::uint32_t unit = party ? party->GetControlledUnit() : kHudNoUnit;
    SHudUnitValues v;
    const bool hasUnit = party && unit < kHudNoUnit && party->GetUnitValues(unit, v);
    if (hasUnit) {
        if (unit != lastUnit) {
            ResetSlots(true);
            lastUnit = unit;
        }
        mp = v.mp;
    } else {
        mp = 0;
    }
    if (hasUnit && v.actor < kHudNoActor) {
        ChargeSkillSlots(unit, v.actor, v.gaugeFullInBurst);
    } else {
        input = SInput{};
        charging = 0;
    }
    const std::int32_t shown = input.shown;
    const bool slotShown = static_cast<std::uint32_t>(shown) < 4;

    // Read after the reset for a new unit, so that its palette opens afresh with sound and
    // animation.
    const bool wasVisible = visible != 0;
    bool useRunning = false;
    for (const SSlot& s : slots) useRunning = useRunning || s.useTimer >= 0;
    // A running use timer keeps an open palette open but does not open a closed one.
    bool now = input.active || slotShown || (wasVisible && useRunning);
    const bool lingering = linger >= 0;
    if (now) {
        linger = -1;
    } else if (lingering) {
        linger -= PaletteStep();
        now = linger >= 0;
    } else if (wasVisible) {
        linger = kLinger;
        now = true;
    }

    if (!now) {
        for (SSlot& s : slots) StopCharging(s);
        charging = 0;
        frame = 0;
        coolDown = 0;
        // Closing also switches the palette off, so the skill input has to enable it again.
        enabled = 0;
        visible = 0;
        return;
    }
    if (coolDown > 0) coolDown -= PaletteStep();
    if (!wasVisible && linger < 0) {
        frame = 0;
        (void)PlaySystemSE25();
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        SSlot& s = slots[i];
        if (slotShown && static_cast<std::uint32_t>(shown) != i) {
            // A slot whose use timer runs keeps its level, because Draw looks up the skill to show
            // by that level.
            if (s.useTimer < 0) StopCharging(s);
        } else if (s.held) {
            s.highlight = 1;
        } else if (s.useTimer < 0) {
            StopCharging(s);
        }
    }
    for (SSlot& s : slots) {
        if (s.useTimer < 0) continue;
        s.useTimer += PaletteStep();
        if (s.useTimer >= kUseFrames) s = SSlot{};
    }
    frame += PaletteStep();
    visible = 1;
}

void CSkillPalette::MarkSkillUsed(std::int32_t skill) {
    const IHudParty* party = GetHudParty();
    if (!party) return;
    const std::uint32_t unit = party->GetControlledUnit();
    SHudUnitValues v;
    if (unit >= kHudNoUnit || !party->GetUnitValues(unit, v) || v.actor >= kHudNoActor) return;
    for (std::uint32_t s = 0; s < 4; ++s) {
        // Matched against the level the slot has now, so the call must come before charging is
        // stopped and the level falls to 0.
        if (party->GetPanelSkill(unit, s, static_cast<std::uint32_t>(slots[s].level)) != skill) continue;
        slots[s].useTimer = 0;
        coolDown = kCoolDown;
        return;
    }
}

void CSkillPalette::Draw() {
    const IHudParty* party = GetHudParty();
    if (!visible || !party) return;
    const std::uint32_t unit = party->GetControlledUnit();
    SHudUnitValues v;
    if (unit >= kHudNoUnit || !party->GetUnitValues(unit, v) || !v.live) return;
    if (v.actor < kHudNoActor && party->ActorHasAttribute(v.actor, kNoPaletteAttribute)) return;
    SkillPaletteView view;
    // While lingering, the counter falling from 14 serves as the opening frame, which plays the
    // opening animation backwards.
    view.frame = static_cast<std::uint32_t>(std::max(linger >= 0 ? linger : frame, 0));
    // Negative values are cut to 0 before the cast; a reduction of -1 would otherwise become
    // 4294967295 and make the skills look free.
    view.availableMp = static_cast<std::uint32_t>(std::max(mp, 0));
    view.costReduction = static_cast<std::uint32_t>(std::max(party->GetMpCostReduction(unit), 0));
    view.costsHidden = v.gaugeFullInBurst ? 1 : 0;
    view.highlight = party->HasCondition(unit, kPaletteCondition) ? 1 : 0;
    for (std::uint32_t s = 0; s < 4; ++s) {
        const std::int32_t skill = party->GetPanelSkill(unit, s, static_cast<std::uint32_t>(slots[s].level));
        view.skillId[s] = Learned(skill) ? static_cast<std::uint32_t>(skill) : 250;
        if (linger < 0 && Learned(skill)) {
            view.sweep[s] = slots[s].charge;
            view.sincePressed[s] = slots[s].useTimer;
            view.keepLarge[s] = slots[s].highlight;
        }
    }
    LayoutSkillPalette(prims, view, {960.0f, 628.0f}, view.frame);
    QueueSkillPalette(prims, view);
}
