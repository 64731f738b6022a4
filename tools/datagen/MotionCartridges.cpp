#include "tools/datagen/MotionCartridges.h"

#include "tools/datagen/CameraMotions.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/SoundBankWriter.h"
#include "tools/fixtures/AttackRecordWriter.h"
#include "tools/fixtures/MotionCartridgeWriter.h"

namespace datagen {

namespace {

// The reserved screen effects a motion names: a light camera shake and a blur sweeping
// up the screen; the scene director plays them, the effect system has no such effects.
constexpr std::uint16_t kSwingShakeEffect = 774;
constexpr std::uint16_t kSwingBlurEffect = 772;
constexpr std::uint16_t kHandBlurEffect = 770;

// A 64-byte effect event: the swing's blade (effect 3 of category 0, or the number given)
// on the right hand, joint 20, where the weapon hangs, over frames [start, end),
// unrotated at unit scale, fading when the node changes; ground mode 1 stands it on the
// ground under the hand (2 also lays it on the slope).
std::vector<std::uint8_t> SwingEffectEvent(std::uint16_t start, std::uint16_t end, std::uint16_t number = 3,
                                           std::uint8_t groundMode = 0) {
    std::vector<std::uint8_t> event(64, 0);
    auto put = [&event](std::size_t at, std::uint16_t value) {
        event[at] = static_cast<std::uint8_t>(value);
        event[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put(6, 10000); // quaternion w
    put(14, number);
    put(16, 100);
    put(18, 100);
    put(20, 100);
    put(22, start);
    put(24, end);
    event[28] = 20;
    event[29] = 255;
    for (std::size_t key = 32; key < 48; key += 2) put(key, 0x7FFF);
    put(48, 0x7FFF);
    put(50, 0x7FFF);
    event[52] = groundMode;
    return event;
}

// The special attack's spot light, armed two frames in: 300 above the unit and 200
// ahead of it, turned 135 degrees about the x axis so that it shines down and back onto
// the unit, with the director's five light curves (cone angles, range ratio, falloff,
// range).
fixtures::SceneLightFields SpecialSceneLight() {
    fixtures::SceneLightFields light;
    light.triggerFrame = kSpecialLightFrame;
    light.rotation[0] = 9239; // sin 67.5 degrees
    light.rotation[3] = 3827; // cos 67.5 degrees
    light.offset[1] = 300;
    light.offset[2] = 200;
    for (std::int16_t c = 0; c < 5; ++c) light.curves[c] = c;
    return light;
}

// The idle node's weapon-hold record, the set's first and so its default: over every
// frame the bearer carries weapon set 0 (the second set none), no weapon's alpha is
// overridden, and no motion of its own is named.
std::vector<std::uint8_t> DefaultHoldRecord() {
    std::vector<std::uint8_t> record(48, 0);
    record[2] = 0;
    record[3] = 255;
    record[4] = 0xFF; // end frame 32767
    record[5] = 0x7F;
    record[11] = 255;
    record[12] = 10;
    for (std::size_t i = 16; i < record.size(); ++i) record[i] = 0xFF;
    return record;
}

// An event record's two effects are a category byte and a number; category 0xFF is
// none. The stone names effect 1 of category 0 (its ribbon), the slash wave effect 2
// (its blades); the first swing's own event names effect 3 (the weapon's blade).
constexpr std::uint8_t kNoEffect = 0xFF;

// Byte 10 is both an entry's start (tenths of a frame) and the object's life (frames).
// A heavy stone thrown ahead at 10 a frame from 60 above the ground, falling at twice
// the common gravity; where it lands it leaves record 2. Its hit sounds the first tone
// of effect category 2 (a bank the archive holds). Its power, like the others', is a
// percent of the physical base of the damage. A hit that deals damage fills a party
// member's tension gauge by the record's gauge points (both swings 50 of the gauge's
// 100): two hits fill it.
SAttackRecordView ThrownStone() {
    SAttackRecordView r;
    r.hitSound = {2, 0};
    r.lifeLength = 60;
    r.size = 100;
    r.launchSpeed = 10;
    r.gravityScale = 72;
    r.offset[1] = 60;
    r.offset[2] = 50;
    r.maxHits = 1;
    r.damageValueA = 150;
    r.damageValueC = kSwingGaugePoints;
    // It throws the unit it strikes back at 10 a frame (about 20 once the speed has
    // run out).
    r.valueA = 10;
    r.groundSuccessor = 2;
    r.mainEffectNumber[0] = 1;
    r.mainEffectCategory[1] = kNoEffect;
    return r;
}

// A wave flying level at 20 a frame for 90 frames, striking up to three times, each
// unit again after 10 frames.
SAttackRecordView SlashWave() {
    SAttackRecordView r;
    r.flagsA = std::uint64_t{1} << 20; // no gravity
    r.lifeLength = 90;
    r.size = 150;
    r.launchSpeed = 20;
    r.offset[1] = 100;
    r.maxHits = 3;
    r.rehitInterval = 10;
    r.damageValueA = 100;
    r.damageValueC = kSwingGaugePoints;
    r.valueA = 12;
    r.mainEffectNumber[0] = 2;
    r.mainEffectCategory[1] = kNoEffect;
    return r;
}

// The special attack's blow: the slash wave made broader and slower, sent level at 12 a
// frame once the leader has wound up (the entry's start, 15 frames in), striking up to
// twice, a unit again after 8 frames. It is a special's hit (flag 54): its damage is the
// special damage of the attacker's level and the gauge, no counter takes it, and it
// reaches the foes that the special's own node otherwise shields from harm. It spends the
// gauge and so fills none.
SAttackRecordView SpecialWave() {
    SAttackRecordView r = SlashWave();
    // It is sent at the node's target (flag 14), and through its first 24 frames the
    // screen blurs about that target.
    r.flagsA |= std::uint64_t{1} << 14;
    r.directorWindow[0] = 0;
    r.directorWindow[1] = 24;
    r.flagsA |= std::uint64_t{1} << 54;
    r.damageValueC = 0;
    r.valueA = 20;
    r.lifeLength = 10 * kSpecialBlowFrame;
    r.size = 250;
    r.launchSpeed = 12;
    r.maxHits = 2;
    r.rehitInterval = 8;
    return r;
}

// A trap of 4 frames (the test battle ends soon after the stone lands) laid where
// the stone lands, shaking the view without attenuation as it opens: every 2 frames it
// strikes the hostile units within 30 of it; it rests on the ground without ending there
// (flagsB bit 8). Never a node's entry. It gives no condition: the table's condition 1
// is a recovery over time, which would heal the foes it strikes (a stone aimed at
// player 0 would keep its hit points full however often it landed).
SAttackRecordView LandingTrap() {
    SAttackRecordView r;
    r.objectKind = 34;
    r.flagsB = 1u << 8;
    r.lifeLength = 4;
    r.size = 300;
    r.shapeKind = 0;
    r.damageValueA = 40;
    r.rehitInterval = 2;
    r.shakeMode = 3;
    r.shakeType = 0;
    r.mainEffectCategory[0] = r.mainEffectCategory[1] = kNoEffect;
    return r;
}

// Node ids of every generated set: 0 idle, 1 the walk and 2 the run, 10 and 11 the
// attack string, 12 the special attack, 13 the gauge's release, 20..23 the reaction
// family (front, back and the two sides), 30 the fall. The string's nodes are commands 1 and 2 (their special slots),
// which the command rows of the motion sets name; an unused input slot has test 255,
// which the command assist reads as "no button".
std::vector<std::uint8_t> MotionCartridge(std::uint32_t file) {
    using fixtures::MotionLinkFields;
    fixtures::MotionCartridgeWriter w;
    // The sets differ in pace, so each file is its own.
    const std::int16_t pace = static_cast<std::int16_t>(30 + 10 * file);
    // Only the walk and the run carry the unit: move mode 5 has no speed of its own,
    // so the stick held over a swing or a stagger leaves the unit where it stands.
    constexpr std::uint8_t kStill = 5;
    // The idle node plays the walk cycle in place (flag 26): the cycle's root would
    // otherwise carry a standing unit a stride forward and snap it back at every loop.
    constexpr std::uint64_t kRootInPlace = 1ull << 26;
    // A unit the AI steers turns in place toward its target while it stands (flag 5, at
    // the common action parameters' turn of word 28 a frame): category 0 turns only
    // toward a look angle, never toward the move angle the AI's facing requests set, so
    // without it a unit asked to face its foe between swings would keep its direction.
    // The player's units never turn by it, so a player's unit stands still with the
    // stick at rest.
    constexpr std::uint64_t kFacesItsTarget = 1ull << 5;
    const std::size_t idle = w.AddNode({.motionNumber = 0, .flags = kRootInPlace | kFacesItsTarget, .length = pace,
                                        .moveMode = kStill, .specialSlot = 0});
    // The walk (move mode 0, common action parameter 33) and the run (mode 2, parameter
    // 34) go along the unit's facing, which turns toward the stick by 15 degrees a frame
    // on every frame of the node (category 1): a key held sideways brings the unit round
    // within a few frames, and it walks a curve into the new heading.
    constexpr std::uint8_t kTurnsWithTheStick = 1;
    constexpr std::uint16_t kTurnRate = 150;
    const std::size_t walk = w.AddNode({.motionNumber = 1, .length = 32, .moveMode = 0, .turnWindowLength = -1,
                                        .turnRate = kTurnRate, .category = kTurnsWithTheStick});
    const std::size_t run = w.AddNode({.motionNumber = 2, .length = 20, .moveMode = 2, .turnWindowLength = -1,
                                       .turnRate = kTurnRate, .category = kTurnsWithTheStick});
    const std::size_t first = w.AddNode({.motionNumber = 10, .length = 24, .moveMode = kStill, .specialSlot = 1});
    const std::size_t second = w.AddNode({.motionNumber = 11, .length = 30, .moveMode = kStill, .specialSlot = 2});
    // The special attack: a node of category 6, the kind that relights a player's view
    // about its unit (the view darkens and a spot light shines down on the unit) and
    // whose end closes the unit's gauge special. It is no command (no special slot), so
    // the command assist never turns a press of the attack into it. Its motion plays in
    // place as the idle's does: the camera shot is placed about the unit's own spot, and a
    // stride carried by the cycle's root would walk the body out of it and snap it back at
    // the end.
    // Its header flag 37 lets the special state end while it plays: the state's end,
    // which empties the gauge, waits for it.
    constexpr std::uint8_t kSceneLightNode = 6;
    constexpr std::uint64_t kEndsTheSpecialState = 1ull << 37;
    const std::size_t special = w.AddNode({.motionNumber = 12, .flags = kRootInPlace | kEndsTheSpecialState,
                                           .length = kSpecialLength, .moveMode = kStill, .category = kSceneLightNode});
    // The gauge's release: a node of category 14, whose end puts the unit in its special
    // state for as long as the state holds.
    constexpr std::uint8_t kReleaseNode = 14;
    const std::size_t release = w.AddNode({.motionNumber = 13, .flags = kRootInPlace, .length = kReleaseLength,
                                           .moveMode = kStill, .category = kReleaseNode});
    std::size_t reactions[4] = {};
    for (std::int16_t i = 0; i < 4; ++i)
        reactions[i] = w.AddNode(
            {.motionNumber = static_cast<std::int16_t>(20 + i), .length = 18, .moveMode = kStill, .category = 1});
    // The fall: a node of category 2, the only kind in which a unit with no hit points
    // left is defeated; it holds its last frame while the defeat runs its course.
    const std::size_t down = w.AddNode({.motionNumber = 30, .length = 40, .moveMode = kStill, .category = 2});
    constexpr std::uint32_t kReaction = 1u << 3;
    constexpr std::uint32_t kDefault = 1u << 1;
    constexpr std::uint32_t kFourWays = 1u << 5;
    // Input code 40 is the stick in any direction: test 7 a tilt of 60..119 (of 127),
    // test 5 one of 120 or more (the keys push it all the way), test 3 no stick at all.
    constexpr std::uint8_t kStick = 40;
    constexpr std::int8_t kTilted = 7;
    constexpr std::int8_t kPushedHome = 5;
    constexpr std::int8_t kReleased = 3;
    // Link condition 21 is the unit's defeat: the blow that fells it takes the reaction
    // link into the fall ahead of the stagger, and a unit felled while no reaction could
    // take it (in a stagger of its own) falls from the idle node it returns to.
    const fixtures::MotionLinkFields fall = {.conditions = {21, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, .target = 30};
    fixtures::MotionLinkFields fallOnTheBlow = fall;
    fallOnTheBlow.flags = kReaction | kFourWays;
    w.AddLink(idle, fall);
    w.AddLink(idle, fallOnTheBlow);
    // The special attack comes of the party's tension gauge, not of a button: once hits
    // have filled the gauge, the gauge button (action 3, which the battle's player turns
    // into unit flag 46) releases it (link condition 4: full, flag 46, not yet in the
    // special state); when the state's hold has run out, a player's unit is held to that
    // button alone (unit flag 48, condition 124) and the special attack ends it. The AI
    // never presses the gauge button, so only a player's unit reaches either node.
    const fixtures::MotionLinkFields released = {.conditions = {4, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, .target = 13};
    const fixtures::MotionLinkFields heldOut = {.conditions = {124, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, .target = 12};
    w.AddLink(idle, released);
    w.AddLink(idle, heldOut);
    // Input code 1 with test 1 is the attack button: a press swings also on the move.
    w.AddLink(idle, {.inputA = 1, .testA = 1, .testB = -1, .target = 10, .blendFrames = 4, .blendKind = 0, .windowStart = 0,
                     .windowEnd = pace});
    w.AddLink(idle, {.target = 20, .flags = kReaction | kFourWays});
    w.AddLink(idle, {.inputA = kStick, .testA = kPushedHome, .target = 2, .blendFrames = 4, .blendKind = 0});
    w.AddLink(idle, {.inputA = kStick, .testA = kTilted, .target = 1, .blendFrames = 4, .blendKind = 0});
    w.AddLink(idle, {.kind = 1, .target = 0, .flags = kDefault, .windowEnd = 32767});
    const struct {
        std::size_t node;
        std::int16_t self, other;
        std::int8_t otherTest;
    } moves[] = {{walk, 1, 2, kPushedHome}, {run, 2, 1, kTilted}};
    // A node entered with a blend starts its clock that many frames before 0: the move
    // nodes' links are open from the blend's first frame, so a press or a change of the
    // stick is never lost in it. The stop goes into the idle node unblended, so the idle
    // node's own links are open at once.
    constexpr std::int16_t kFromTheBlend = -8;
    for (const auto& m : moves) {
        w.AddLink(m.node, fallOnTheBlow);
        w.AddLink(m.node, released);
        w.AddLink(m.node, heldOut);
        w.AddLink(m.node, {.inputA = 1, .testA = 1, .testB = -1, .target = 10, .blendFrames = 4, .blendKind = 0,
                           .windowStart = kFromTheBlend});
        w.AddLink(m.node, {.target = 20, .flags = kReaction | kFourWays});
        w.AddLink(m.node, {.inputA = kStick, .testA = kReleased, .target = 0, .windowStart = kFromTheBlend});
        w.AddLink(m.node, {.inputA = kStick, .testA = m.otherTest, .target = m.other, .blendFrames = 4, .blendKind = 0,
                           .windowStart = kFromTheBlend});
        // The cycle starts again at its end while the stick stays where it is.
        w.AddLink(m.node, {.kind = 1, .target = m.self, .flags = kDefault, .windowEnd = 32767});
    }
    w.AddLink(first, fallOnTheBlow);
    w.AddLink(second, fallOnTheBlow);
    w.AddLink(first, {.kind = 2, .inputA = 1, .testA = 1, .testB = -1, .target = 11, .priority = 1, .windowStart = 6,
                      .windowEnd = 18});
    w.AddLink(first, {.target = 20, .flags = kReaction | kFourWays});
    w.AddLink(first, {.kind = 1, .target = 0, .blendFrames = 6, .blendKind = 1, .flags = kDefault,
                      .windowEnd = 32767});
    w.AddLink(second, {.target = 20, .flags = kReaction | kFourWays});
    w.AddLink(second, {.kind = 1, .target = 0, .flags = kDefault, .windowEnd = 32767});
    w.AddLink(special, fallOnTheBlow);
    // Once its blow is away and its light wholly in, a press of the attack cuts its tail
    // short into the first swing, as from the idle node.
    w.AddLink(special, {.inputA = 1, .testA = 1, .testB = -1, .target = 10, .blendFrames = 4, .blendKind = 0,
                        .windowStart = kSpecialCutFrame, .windowEnd = kSpecialLength});
    w.AddLink(special, {.target = 20, .flags = kReaction | kFourWays});
    w.AddLink(special, {.kind = 1, .target = 0, .blendFrames = 6, .blendKind = 1, .flags = kDefault, .windowEnd = 32767});
    // The release is unblended and goes back to idle, from which the state's end leads on.
    w.AddLink(release, fallOnTheBlow);
    w.AddLink(release, {.target = 20, .flags = kReaction | kFourWays});
    w.AddLink(release, {.kind = 1, .target = 0, .blendFrames = 4, .blendKind = 1, .flags = kDefault, .windowEnd = 32767});
    for (std::size_t reaction : reactions)
        w.AddLink(reaction, {.kind = 1, .target = 0, .flags = kDefault, .windowEnd = 32767});
    // Motion A of each node from the main pack: 0 the walk cycle (idle and the walk), 1
    // and 2 the attacks, 3 the reactions, 4 the run (the walk cycle at a quicker pace).
    w.MotionIds(idle, 0, 0).MotionIds(walk, 0, 0).MotionIds(run, 0, 4).MotionIds(first, 0, 1).MotionIds(second, 0, 2);
    w.MotionIds(special, 0, 2).MotionIds(release, 0, 1);
    for (std::size_t reaction : reactions) w.MotionIds(reaction, 0, 3);
    w.MotionIds(down, 0, 3);
    // Attack records 0 and 1 are the swings' attack entries; record 2 (an entry that is
    // off) is the trap the first swing's stone leaves where it lands. The entries'
    // groups, pairs and camera values give each nested item one record of its kind.
    w.AddEvent(first, fixtures::AttackRecordBytes(ThrownStone()));
    w.AddEvent(second, fixtures::AttackRecordBytes(SlashWave()));
    w.AddEvent(second, fixtures::AttackRecordBytes(LandingTrap()));
    w.AddEvent(special, fixtures::AttackRecordBytes(SpecialWave()));
    w.AddGroup(first, std::vector<std::uint8_t>(32, 1), {std::vector<std::uint8_t>(24, 2)});
    w.AddPair(second, std::vector<std::uint8_t>(32, 3), std::vector<std::uint8_t>(34, 4));
    // The second swing, the attack string's finishing blow, names its camera shot: motion
    // number in the low half, the frame it starts at in the high half.
    w.AddCameraValue(second, kSwingCameraMotion | std::uint32_t{kSwingCameraFrame} << 16);
    // The special attack plays a shot of its own, longer than the node, so one scene
    // covers the whole special, and carries its spot light.
    w.AddCameraValue(special, kSpecialCameraMotion | std::uint32_t{kSpecialCameraFrame} << 16);
    w.AddSceneLight(special, SpecialSceneLight());
    // Each blow sounds its swing as it leaves: tones of effect category 2 (the stone's hit
    // is its first), placed at the unit. The special's is a plain sound held until the
    // node's frame 60 and faded out over 10 frames.
    w.AddSound(first, {.startFrame = 4, .category = kSwingSoundCategory, .index = 1, .channel = 0});
    w.AddSound(second, {.startFrame = 4, .category = kSwingSoundCategory, .index = 2, .channel = 0});
    w.AddSound(special, {.startFrame = kSpecialBlowFrame, .endFrame = 60, .category = kSwingSoundCategory, .index = 3,
                         .stopFade = 10, .channel = 4});
    // A footstep as each foot comes down, at the unit's feet; a short cry with each
    // swing (voice kind 0, which the director varies and at times leaves out) and a
    // battle cry with the special's blow (kind 2).
    const fixtures::MotionSoundFields step{.category = kSwingSoundCategory,
                                           .index = static_cast<std::uint8_t>(kFootstepIndex), .volumeTenths = 6};
    for (std::uint16_t frame : {2, 18}) {
        fixtures::MotionSoundFields s = step;
        s.startFrame = frame;
        w.AddSound(walk, s);
    }
    for (std::uint16_t frame : {1, 11}) {
        fixtures::MotionSoundFields s = step;
        s.startFrame = frame;
        w.AddSound(run, s);
    }
    w.AddSound(first, {.startFrame = 3, .category = kVoiceSoundCategory, .index = 0, .channel = 0});
    w.AddSound(second, {.startFrame = 3, .category = kVoiceSoundCategory, .index = 0, .channel = 0});
    w.AddSound(special, {.startFrame = kSpecialBlowFrame, .category = kVoiceSoundCategory, .index = 2, .channel = 0});
    w.AddItem4(idle, DefaultHoldRecord());
    // The leader's first swing trails an effect through its blow; as the blow comes down
    // its dust (effect 4) puffs up on the ground under the hand.
    if (file == kLeaderMotionSet) w.AddEffectEvent(first, SwingEffectEvent(4, 16)).AddEffectEvent(first, SwingEffectEvent(10, 30, 4, 1));
    // Its blow shakes the camera lightly as it comes down with the dust (reserved effect
    // 774, shake type 0), and a short radial blur sweeps up the screen through the swing
    // (772, six frames in, six out).
    if (file == kLeaderMotionSet) {
        std::vector<std::uint8_t> blur = SwingEffectEvent(4, 16, kSwingBlurEffect);
        blur[26] = 6;
        w.AddEffectEvent(first, SwingEffectEvent(10, 11, kSwingShakeEffect)).AddEffectEvent(first, std::move(blur));
        // The special's blow blurs the screen about the striking hand (770 on joint 20).
        std::vector<std::uint8_t> hand = SwingEffectEvent(kSpecialBlowFrame - 3, kSpecialBlowFrame + 12, kHandBlurEffect);
        hand[26] = 6;
        w.AddEffectEvent(special, std::move(hand));
    }
    // The leader cries out as its special's light is armed (event 51): the line in the
    // battle HUD's talk window, typed quickly and taking no press, so the fight goes on
    // under it. The special takes it down (event 52) once its blow is well away. A
    // special cut short must not leave its line standing over the fight: the nodes
    // it can be cut into (the first swing, a stagger, the fall) take it down as they begin
    // (start 0, the node's default start). Only a player's unit speaks or closes so.
    if (file == kLeaderMotionSet) {
        constexpr std::uint8_t kShowMessage = 51, kCloseMessage = 52;
        constexpr std::uint8_t kTakesNoPress = 0;
        w.AddNodeEvent(special, {.start = static_cast<std::uint16_t>(kSpecialLightFrame),
                                 .kind = kShowMessage,
                                 .params = {kSpecialCryRow, kTakesNoPress, kSpecialCryPaceTenths, 255, 255}});
        w.AddNodeEvent(special, {.start = kSpecialCryEndFrame, .kind = kCloseMessage});
        for (std::size_t node : {first, reactions[0], reactions[1], reactions[2], reactions[3], down})
            w.AddNodeEvent(node, {.kind = kCloseMessage});
    }
    w.NodeData(fixtures::EmptyKeyframeBlock(1));
    return w.Build();
}

} // namespace

bool WriteMotionCartridges(EntrySink& sink) {
    for (std::uint32_t i = 0; i < kMotionCartridgeCount; ++i) {
        if (!sink.PutRaw(Writer::MotionCartridges, kFirstMotionCartridgeId + i, MotionCartridge(i))) return false;
    }
    return sink.PutRaw(Writer::MotionCartridges, kFirstMotionCartridgeId + kCommonMotionSet,
                       MotionCartridge(kCommonMotionSet));
}

} // namespace datagen
