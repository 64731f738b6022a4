// Motion cartridges written by the fixture writer and read back: the entries, their
// record runs, links and flags, and the files the reader refuses.
#include "game/action/model/MotionCartridge.h"
#include "game/data/EffectResourceNeeds.h"
#include "tools/fixtures/MotionCartridgeWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fixtures::Bytes;
using fixtures::MotionCartridgeWriter;
using fixtures::MotionLinkFields;
using fixtures::MotionNodeFields;

// Item 0 starts where the container's first offset word says (layout kind 0).
void PatchCartridgeHeader(Bytes& file, std::size_t field, std::uint16_t value) {
    // The offset is stored low byte first. The top byte is widened before its shift because a
    // value of 128 or more shifted by 24 would not fit an int.
    const std::size_t item0 = file[4] | (file[5] << 8) | (file[6] << 16) | (static_cast<std::size_t>(file[7]) << 24);
    // Only these two bytes change, so the header then disagrees with the records behind it. The
    // refusal tests rely on that mismatch.
    file[item0 + field] = static_cast<std::uint8_t>(value);
    file[item0 + field + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The flags fill the first eight bytes, low byte first. Bit 35 therefore lands in byte 4 as 0x08,
// since 35 = 4 * 8 + 3.
Bytes EventWithFlags(std::uint64_t flags) {
    Bytes record(192, 0);
    for (int i = 0; i < 8; ++i) record[i] = static_cast<std::uint8_t>(flags >> (8 * i));
    return record;
}

// Three entries: 10 links to 20 (class 22) and 30 (bit 43); 20 owns an event with bit
// 35; 30 sits in special slot 4.
MotionCartridgeWriter ThreeNodeCartridge() {
    MotionCartridgeWriter w;
    // AddNode returns the entry's index, which the Add calls take as owner. Links name their
    // target by motion number instead, so the two must not be mixed.
    const std::size_t a = w.AddNode({.motionNumber = 10});
    const std::size_t b = w.AddNode({.motionNumber = 20, .category = 22});
    const std::size_t c = w.AddNode({.motionNumber = 30, .flags = std::uint64_t{1} << 43, .specialSlot = 4});
    // No entry has number 999. The cartridge must still load with this link, and it sets no flag
    // on entry 20.
    w.AddLink(a, {.target = 20}).AddLink(a, {.target = 30}).AddLink(b, {.target = 999});
    // Events are numbered through all entries in order, so entry 10 owns event 0 and entry 20 owns
    // events 1 and 2. Several tests below depend on these counts.
    w.AddEvent(a, EventWithFlags(0)).AddEvent(b, EventWithFlags(std::uint64_t{1} << 35)).AddEvent(b, EventWithFlags(0));
    w.AddItem3(c, Bytes(12, 7)).AddItem4(a, Bytes(48, 1));
    w.NodeData(fixtures::EmptyKeyframeBlock(3));
    (void)c;
    return w;
}

TEST(MotionCartridge, EntriesKeepTheirRecordRunsLinksAndFlags) {
    const Bytes file = ThreeNodeCartridge().Build();
    CVeskMotionCartridgeData set;
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{}));
    ASSERT_EQ(set.GetEntryCount(), 3u);

    const CVeskMotionEntry* a = set.GetMotion(10);
    const CVeskMotionEntry* b = set.GetMotion(20);
    const CVeskMotionEntry* c = set.GetMotion(30);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    // A number without an entry, one past the range and a negative one all give null.
    EXPECT_EQ(set.GetMotion(0), nullptr);
    EXPECT_EQ(set.GetMotion(2000), nullptr);
    EXPECT_EQ(set.GetMotion(-1), nullptr);

    // 10 reaches class 22 (bit 1) and a bit-43 node (bit 0); 20 owns the bit-35 event.
    EXPECT_EQ(a->flags, 0x03);
    EXPECT_EQ(b->flags, 0x10);
    // Entry 30 carries bit 43 itself, but that marks the entry linking to it, not its own flags.
    EXPECT_EQ(c->flags, 0x00);
    EXPECT_EQ(b->events.start, 1);
    EXPECT_EQ(b->events.count, 2);
    EXPECT_EQ(c->item3.start, 0);
    EXPECT_EQ(set.GetItem3Record(c->item3.start)[0], 7);
    ASSERT_EQ(a->transitions.count, 2);
    // Byte 26 of a transition record holds the target's motion number. The index counts within the
    // entry's own run, so 2 is one past the last of its two transitions and gives null.
    EXPECT_EQ(set.GetEntryTransition(*a, 1)[26], 30);
    EXPECT_EQ(set.GetEntryTransition(*a, 2), nullptr);
    EXPECT_EQ(set.GetSpecialSlot(4), 30);
    // 0xFFFF marks a special slot that no entry sits in.
    EXPECT_EQ(set.GetSpecialSlot(5), 0xFFFF);
    EXPECT_EQ(a->nodeData->GetTrackCount(), 3u);
    // The fixture adds node data but no motion, so this pointer stays null.
    EXPECT_EQ(a->motionA, nullptr);
}

TEST(MotionCartridge, ACartridgeOfNoEntriesLoadsEmpty) {
    // A container with no entries is a valid cartridge. Read succeeds and each lookup finds
    // nothing, unlike a refused file, where Read returns false.
    const Bytes file = MotionCartridgeWriter().Build();
    CVeskMotionCartridgeData set;
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{}));
    EXPECT_EQ(set.GetEntryCount(), 0u);
    EXPECT_EQ(set.GetMotion(0), nullptr);
    for (std::uint32_t slot = 0; slot < 60; ++slot) EXPECT_EQ(set.GetSpecialSlot(slot), 0xFFFF);
}

TEST(MotionCartridge, FilesPastTheFormatsLimitsAreRefused) {
    struct Case {
        const char* what;
        Bytes file;
    };
    std::vector<Case> cases;
    // Each call builds a fresh cartridge and damages one header field, so a case can fail only
    // because of that field.
    auto patched = [](std::size_t field, std::uint16_t value) {
        Bytes file = ThreeNodeCartridge().Build();
        PatchCartridgeHeader(file, field, value);
        return file;
    };
    cases.push_back({"261 entries", patched(4, 261)});
    cases.push_back({"192 event records", patched(8, 192)});
    // The test above reads event records of 192 bytes, item-3 records of 12 and item-4 records of
    // 48. The cases of 193, 11 and 49 are each one byte away from those.
    cases.push_back({"event records of 193 bytes", patched(10, 193)});
    cases.push_back({"item-3 records of 33 bytes", patched(14, 33)});
    cases.push_back({"item-3 records of 11 bytes", patched(14, 11)});
    cases.push_back({"item-4 records of 49 bytes", patched(18, 49)});
    // The fixture has three events, and entry 20's run covers indices 1 and 2. A header that
    // claims only two leaves index 2 outside the list.
    cases.push_back({"an entry's events past the list", patched(8, 2)});
    // The same holds for links: there are three transition records, so a claimed count of 2 puts
    // the last reference out of range.
    cases.push_back({"a transition index past the records", patched(20, 2)});
    cases.push_back({"more references than the header's total", patched(22, 2)});
    {
        MotionCartridgeWriter w;
        w.AddNode({.motionNumber = 2000});
        cases.push_back({"motion number 2000", w.Build()});
    }
    {
        MotionCartridgeWriter w;
        w.AddNode({.motionNumber = 1});
        Bytes block = fixtures::EmptyKeyframeBlock(0);
        // Resizing fills the added bytes with zeros. The size is 16 bytes over the 102400 that the
        // case name gives.
        block.resize(102416);
        w.NodeData(block);
        cases.push_back({"a node data block past 102400 bytes", w.Build()});
    }
    {
        Bytes file = ThreeNodeCartridge().Build();
        // The first half is left as it was, so the container still describes items that lie past
        // the end of the bytes.
        file.resize(file.size() / 2);
        cases.push_back({"a cut file", file});
    }
    cases.push_back({"no container", Bytes{1, 2, 3}});
    for (const Case& c : cases) {
        // A new set for each case keeps one result from hiding another. A refused file must leave
        // it unloaded and without entries.
        CVeskMotionCartridgeData set;
        EXPECT_FALSE(set.Read(c.file.data(), c.file.size(), CUnitKey{})) << c.what;
        EXPECT_FALSE(set.IsLoaded()) << c.what;
        EXPECT_EQ(set.GetEntryCount(), 0u) << c.what;
    }
}

// Byte 14 carries the number, which lets the tests tell one record from another after reading.
Bytes EffectEvent(std::uint8_t number) {
    Bytes record(64, 0);
    record[14] = number;
    return record;
}

TEST(MotionCartridge, EachEntryKeepsItsEffectEventsInPlace) {
    MotionCartridgeWriter w = ThreeNodeCartridge();
    // The first argument is the entry's index, not its motion number. Entry 1 gets nothing, so its
    // run is empty, and entry 2's run starts at 2, right after the two records of entry 0.
    w.AddEffectEvent(0, EffectEvent(1)).AddEffectEvent(0, EffectEvent(2)).AddEffectEvent(2, EffectEvent(3));
    const Bytes file = w.Build();
    CVeskMotionCartridgeData set;
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{}));
    ASSERT_EQ(set.GetEffectEventCount(), 3u);
    const CVeskMotionEntry* a = set.GetMotion(10);
    const CVeskMotionEntry* b = set.GetMotion(20);
    const CVeskMotionEntry* c = set.GetMotion(30);
    EXPECT_EQ(a->effectEvents.start, 0);
    EXPECT_EQ(a->effectEvents.count, 2);
    EXPECT_EQ(b->effectEvents.count, 0);
    EXPECT_EQ(c->effectEvents.start, 2);
    EXPECT_EQ(c->effectEvents.count, 1);
    EXPECT_EQ(set.GetEffectEventTable()[1][14], 2);
    EXPECT_EQ(set.GetEffectEventTable()[2][14], 3);
    // Records are views into the file's bytes.
    EXPECT_GE(set.GetEffectEventTable()[0], file.data());
    EXPECT_LT(set.GetEffectEventTable()[0], file.data() + file.size());
    // Containers past the entries are read but belong to none.
    MotionCartridgeWriter one;
    one.AddNode({.motionNumber = 1});
    // The item is an outer container with one inner container per entry, each holding that entry's
    // records. Here there are two inner containers but only one entry.
    fixtures::PackedContainerWriter extra(0);
    extra.Add(fixtures::PackedContainerWriter(0).Add(EffectEvent(4)));
    extra.Add(fixtures::PackedContainerWriter(0).Add(EffectEvent(5)));
    one.RawEffectEvents(extra.Build());
    const Bytes oneFile = one.Build();
    // Reading into a set that is already loaded replaces its content, so the count becomes 2 and
    // not 3 + 2.
    ASSERT_TRUE(set.Read(oneFile.data(), oneFile.size(), CUnitKey{}));
    EXPECT_EQ(set.GetEffectEventCount(), 2u);
    EXPECT_EQ(set.GetMotion(1)->effectEvents.count, 1);
    set.Unload();
    EXPECT_EQ(set.GetEffectEventCount(), 0u);
}

TEST(MotionCartridge, EffectEventItemsAbsentOrDamaged) {
    // The file is local to this lambda and the set's records point into it, so after the call the
    // tests look only at counts and never at a record.
    auto read = [](Bytes item, CVeskMotionCartridgeData* set) {
        MotionCartridgeWriter w;
        w.AddNode({.motionNumber = 1});
        w.RawEffectEvents(std::move(item));
        const Bytes file = w.Build();
        return set->Read(file.data(), file.size(), CUnitKey{});
    };
    CVeskMotionCartridgeData set;
    // An item of exactly 1216 bytes stands for none, whatever it holds.
    EXPECT_TRUE(read(Bytes(1216, 0xFF), &set));
    // Bytes of 0xFF would not parse as a container, so success with a count of 0 shows that the
    // size alone decides.
    EXPECT_EQ(set.GetEffectEventCount(), 0u);
    struct Case {
        const char* what;
        Bytes item;
    };
    std::vector<Case> cases;
    cases.push_back({"a record of 63 bytes",
                     fixtures::PackedContainerWriter(0).Add(fixtures::PackedContainerWriter(0).Add(Bytes(63, 0))).Build()});
    {
        Bytes item = fixtures::PackedContainerWriter(0).Add(fixtures::PackedContainerWriter(0).Add(EffectEvent(1))).Build();
        item[0] = 0xFF; // a count the table cannot hold
        cases.push_back({"an outer count past its bytes", item});
    }
    {
        fixtures::PackedContainerWriter inner(0);
        // Each record is well formed at 64 bytes, so only their number can cause the refusal.
        for (int i = 0; i < 2049; ++i) inner.Add(EffectEvent(1));
        cases.push_back({"2049 records", fixtures::PackedContainerWriter(0).Add(inner).Build()});
    }
    for (const Case& c : cases) {
        EXPECT_FALSE(read(c.item, &set)) << c.what;
        EXPECT_EQ(set.GetEffectEventCount(), 0u) << c.what;
    }
}

TEST(MotionCartridge, GroupsPairsAndCameraValuesKeepTheirEntriesRuns) {
    MotionCartridgeWriter w = ThreeNodeCartridge();
    // The first byte of each record is unique, which shows later which one a lookup returned. The
    // second group has no members on purpose.
    w.AddGroup(0, Bytes(32, 1), {Bytes(24, 2), Bytes(24, 3)}).AddGroup(0, Bytes(32, 4), {});
    w.AddGroup(2, Bytes(32, 5), {Bytes(24, 6)});
    w.AddPair(1, Bytes(32, 7), Bytes(34, 8)).AddPair(1, Bytes(32, 9), Bytes(34, 10));
    // 70001 doesn't fit in 16 bits and would read back as 4465 if it were cut, so it shows that
    // the full value is kept.
    w.AddCameraValue(0, 70001).AddCameraValue(2, 12).AddCameraValue(2, 13);
    const Bytes file = w.Build();
    CVeskMotionCartridgeData set;
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{}));
    const CVeskMotionEntry* a = set.GetMotion(10);
    const CVeskMotionEntry* b = set.GetMotion(20);
    const CVeskMotionEntry* c = set.GetMotion(30);
    EXPECT_EQ(set.GetGroupCount(), 3u);
    ASSERT_EQ(set.GetMemberCount(), 3u);
    EXPECT_EQ(a->members.start, 0);
    EXPECT_EQ(a->members.count, 2); // the empty group adds none
    EXPECT_EQ(b->members.count, 0);
    // Members are numbered through all entries: 0 and 1 belong to entry 0, and entry 2's only
    // member is number 2.
    EXPECT_EQ(c->members.start, 2);
    EXPECT_EQ(c->members.count, 1);
    EXPECT_EQ(set.GetMemberRecord(1)[0], 3);
    EXPECT_EQ(set.GetMemberGroup(1)[0], 1);
    // The group of a member can't be found by counting members alone. Member 2 belongs to the
    // third group, because the empty second one takes no member number.
    EXPECT_EQ(set.GetMemberGroup(2)[0], 5);
    EXPECT_EQ(set.GetMemberRecord(3), nullptr);
    ASSERT_EQ(set.GetPairCount(), 2u);
    EXPECT_EQ(b->pairs.start, 0);
    EXPECT_EQ(b->pairs.count, 2);
    EXPECT_EQ(set.GetPairFirst(1)[0], 9);
    // Index 33 is the last byte of a second record of 34 bytes, so the whole record must be
    // reachable.
    EXPECT_EQ(set.GetPairSecond(1)[33], 10);
    EXPECT_EQ(set.GetPairSecond(2), nullptr);
    ASSERT_EQ(set.GetCameraValueCount(), 3u);
    EXPECT_EQ(a->cameraValues.count, 1);
    EXPECT_EQ(set.GetCameraValue(a->cameraValues.start), 70001u);
    EXPECT_EQ(c->cameraValues.start, 1);
    EXPECT_EQ(set.GetCameraValue(c->cameraValues.start + 1), 13u);
    // An index past the list gives 0, which a caller can't tell from a stored 0 without checking
    // the count.
    EXPECT_EQ(set.GetCameraValue(3), 0u);
    // Nodes 3, events 3 + 1, item-3 1, item-4 1, references 3, transitions 3, groups
    // 3, members 3, pairs 2 x 2, camera values 3.
    EXPECT_EQ(set.GetPointerTotal(), 3u + 4 + 1 + 1 + 3 + 3 + 3 + 3 + 4 + 3);
    set.Unload();
    // The counts are unsigned and small, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(set.GetMemberCount() + set.GetPairCount() + set.GetCameraValueCount() + set.GetGroupCount(), 0u);
}

// Item 12 is decoded into the lights the view director arms: every field is signed but
// the trigger frame, and each entry's list runs through one table of items.
TEST(MotionCartridge, SceneLightsAreDecodedIntoEachEntrysList) {
    MotionCartridgeWriter w = ThreeNodeCartridge();
    fixtures::SceneLightFields low;
    // 70000 is beyond 16 bits, so the trigger frame has to be read as a wider value than the other
    // fields.
    low.triggerFrame = 70000;
    low.rotation[0] = -9239;
    low.rotation[3] = 3827;
    low.offset[0] = -300;
    low.offset[2] = 32767;
    // The curves become -1 to -5, so the last of them, curves[4], is -5.
    for (std::int16_t c = 0; c < 5; ++c) low.curves[c] = static_cast<std::int16_t>(-1 - c);
    low.joint = -1;
    fixtures::SceneLightFields joint;
    joint.triggerFrame = 4;
    joint.joint = 12;
    // Lights are added to entry 2 before entry 0, yet the table follows entry order: entry 0's
    // light gets index 0 and entry 2's lights get 1 and 2, in the order they were added.
    w.AddSceneLight(2, low).AddSceneLight(2, joint).AddSceneLight(0, joint);
    const Bytes file = w.Build();
    CVeskMotionCartridgeData set;
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{}));
    ASSERT_EQ(set.GetSceneLightCount(), 3u);
    const CVeskMotionEntry* a = set.GetMotion(10);
    const CVeskMotionEntry* b = set.GetMotion(20);
    const CVeskMotionEntry* c = set.GetMotion(30);
    EXPECT_EQ(b->sceneLights.count, 0);
    ASSERT_EQ(a->sceneLights.count, 1);
    ASSERT_EQ(c->sceneLights.count, 2);
    EXPECT_EQ(a->sceneLights.items, c->sceneLights.items) << "one table, runs by first index";
    EXPECT_EQ(a->sceneLights.first, 0u);
    EXPECT_EQ(c->sceneLights.first, 1u);
    // An entry's list is the shared table plus a first index, so its items are read from first
    // onwards and not from 0.
    const SSceneLightItem& first = *c->sceneLights.items[c->sceneLights.first];
    EXPECT_EQ(first.triggerFrame, 70000u);
    const SSceneLightEntry& e = *first.entry;
    // The fields are widened to int before the comparison, so a sign lost in decoding shows up.
    // Read as unsigned, -9239 would be 56297.
    EXPECT_EQ((std::vector<int>{e.rotation[0], e.rotation[1], e.rotation[2], e.rotation[3], e.offset[0], e.offset[1],
                                e.offset[2], e.curves[0], e.curves[4], e.joint}),
              (std::vector<int>{-9239, 0, 0, 3827, -300, 0, 32767, -1, -5, -1}));
    const SSceneLightItem& second = *c->sceneLights.items[c->sceneLights.first + 1];
    EXPECT_EQ(second.triggerFrame, 4u);
    EXPECT_EQ(second.entry->joint, 12);
    // The test never sets this component on the second light. 10000 is the writer's default, while
    // the other rotation parts default to 0.
    EXPECT_EQ(second.entry->rotation[3], 10000);
    set.Unload();
    EXPECT_EQ(set.GetSceneLightCount(), 0u);
    // A set without lights has none on any entry.
    const Bytes plain = ThreeNodeCartridge().Build();
    ASSERT_TRUE(set.Read(plain.data(), plain.size(), CUnitKey{}));
    EXPECT_EQ(set.GetMotion(30)->sceneLights.count, 0);
    // The same set held lights before, so the null list also shows that nothing stays behind from
    // the earlier file.
    EXPECT_EQ(set.GetMotion(30)->sceneLights.items, nullptr);
}

TEST(MotionCartridge, DamagedNestedItemsRefuseTheFile) {
    using fixtures::PackedContainerWriter;
    // Wraps a leaf in an entry's container and that in the outer one, the shape of items whose
    // records hang directly on an entry.
    auto nested = [](Bytes leaf) {
        return PackedContainerWriter(0).Add(PackedContainerWriter(0).Add(std::move(leaf))).Build();
    };
    // Groups lie one level deeper: the outer container, the entry's, then the group's own, which
    // holds the group record followed by its members.
    auto group = [](Bytes record, Bytes member) {
        PackedContainerWriter g(0);
        g.Add(std::move(record)).Add(std::move(member));
        return PackedContainerWriter(0).Add(PackedContainerWriter(0).Add(g)).Build();
    };
    struct Case {
        const char* what;
        std::size_t item;
        Bytes bytes;
    };
    // Most of these leaves are one byte shorter than records read successfully above: 32 for a
    // group, 24 for a member, 34 for a pair's second record and 4 for a camera value. The number
    // beside each name is the item to replace.
    std::vector<Case> cases = {
        {"a group record of 31 bytes", 8, group(Bytes(31, 0), Bytes(24, 0))},
        {"a member of 23 bytes", 8, group(Bytes(32, 0), Bytes(24 - 1, 0))},
        {"a group that is not a container", 8, nested(Bytes(3, 0))},
        {"a pair's second record of 33 bytes",
         10, PackedContainerWriter(0).Add(PackedContainerWriter(0).Add(Bytes(32, 0)).Add(Bytes(33, 0))).Build()},
        {"a camera value of 3 bytes", 11, nested(Bytes(3, 0))},
    };
    {
        Bytes bytes = nested(Bytes(4, 0));
        bytes[0] = 0xFF; // an outer count its table cannot hold
        cases.push_back({"a camera item's count past its bytes", 11, bytes});
    }
    {
        PackedContainerWriter values(0);
        // The loop runs to the capacity inclusive, which adds one value too many. Each value has
        // its full 4 bytes, so only the count is wrong.
        for (std::uint32_t i = 0; i <= CVeskMotionCartridgeData::kCameraValueCapacity; ++i) values.Add(Bytes(4, 0));
        cases.push_back({"more camera values than the cartridge keeps", 11, PackedContainerWriter(0).Add(values).Build()});
    }
    cases.push_back({"a scene light of 31 bytes", 12, nested(Bytes(31, 0))});
    {
        PackedContainerWriter lights(0);
        // As with the camera values, this gives one light more than the capacity, each of the full
        // 32 bytes.
        for (std::uint32_t i = 0; i <= CVeskMotionCartridgeData::kSceneLightCapacity; ++i) lights.Add(Bytes(32, 0));
        cases.push_back({"more scene lights than the cartridge keeps", 12, PackedContainerWriter(0).Add(lights).Build()});
    }
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        // One node matches the single entry container that each case builds.
        w.AddNode({.motionNumber = 1});
        w.RawItem(c.item, c.bytes);
        const Bytes file = w.Build();
        CVeskMotionCartridgeData set;
        EXPECT_FALSE(set.Read(file.data(), file.size(), CUnitKey{})) << c.what;
        // A file damaged in one nested item must leave none of these lists filled, including those
        // whose own items were sound.
        EXPECT_EQ(set.GetMemberCount() + set.GetPairCount() + set.GetCameraValueCount() + set.GetSceneLightCount(), 0u)
            << c.what;
    }
}

TEST(MotionCartridge, APointerArrayTooSmallForTheListsRefusesTheFile) {
    // The capacity follows from the unit key alone, before any file is read.
    EXPECT_EQ(CVeskMotionCartridgeData::GetPointerCapacity(CUnitKey{}), 1000u);
    EXPECT_EQ(CVeskMotionCartridgeData::GetPointerCapacity(CUnitKey::Make(3, CUnitKey::kAllyMonster)), 3000u);
    EXPECT_EQ(CVeskMotionCartridgeData::GetPointerCapacity(CUnitKey::Make(3, CUnitKey::kEnemyMonster)), 3000u);
    EXPECT_EQ(CVeskMotionCartridgeData::GetPointerCapacity(CUnitKey::Make(3, CUnitKey::kArms)), 200u);
    // A family key without a unit type.
    EXPECT_EQ(CVeskMotionCartridgeData::GetPointerCapacity(CUnitKey::Make(3, CUnitKey::kFamilyMember)), 1000u);
    // 190 entries with one camera value each: 190 + 1 + 190 = 381 pointers, past an
    // arms unit's 200 and within a monster's 3000.
    MotionCartridgeWriter w;
    // Each entry needs its own motion number, so the index is used, giving 0 to 189. That stays
    // below the refused number 2000.
    for (std::int16_t i = 0; i < 190; ++i) w.AddCameraValue(w.AddNode({.motionNumber = i}), 1);
    const Bytes file = w.Build();
    CVeskMotionCartridgeData set;
    // The same bytes are refused for one key and accepted for another, so the pointer total is
    // what decides. The refusal also leaves the set ready to be read again.
    EXPECT_FALSE(set.Read(file.data(), file.size(), CUnitKey::Make(3, CUnitKey::kArms)));
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey::Make(3, CUnitKey::kEnemyMonster)));
    // The 1 in this total is the event list's extra pointer, which is counted even though no entry
    // has an event.
    EXPECT_EQ(set.GetPointerTotal(), 381u);
}

TEST(MotionCartridge, ReadingFlagsTheEffectsItsRecordsName) {
    // The needed flags are shared by the whole program and not held by the set. They are cleared
    // first so that earlier reads don't count, and again at the end for the tests that follow.
    ClearEffectResourcesNeeded();
    Bytes event(192, 0);
    // A resource number is the category's base plus the record's number, so this pair gives 780 +
    // 7 = 787 and the next gives 1660 + 3 = 1663.
    event[175] = 1; // category 1 (base 780), number 7
    event[126] = 7;
    event[181] = 2; // category 2 (base 1660), number 3
    event[182] = 3;
    Bytes partyOnly(64, 0);
    partyOnly[31] = 3; // category 3 (base 1940), number 5, party members only
    partyOnly[14] = 5;
    partyOnly[54] = 1;
    // The copy differs only in its number and in byte 54, so the two effects 1945 and 1946 show
    // what that byte does.
    Bytes everyone = partyOnly;
    everyone[14] = 6;
    everyone[54] = 0;
    MotionCartridgeWriter w;
    const std::size_t node = w.AddNode({.motionNumber = 1});
    w.AddEvent(node, event).AddEffectEvent(node, partyOnly).AddEffectEvent(node, everyone);
    const Bytes file = w.Build();
    CVeskMotionCartridgeData set;
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey::Make(0, CUnitKey::kEnemyMonster, 0xFF)));
    EXPECT_TRUE(IsEffectResourceNeeded(787));
    EXPECT_TRUE(IsEffectResourceNeeded(1663));
    EXPECT_FALSE(IsEffectResourceNeeded(1945)); // outside the party
    EXPECT_TRUE(IsEffectResourceNeeded(1946));
    // The three are 787, 1663 and 1946.
    EXPECT_EQ(set.GetRequestedEffectCount(), 3u);
    // For a family member the party-only record counts too, which adds 1945. The request count
    // starts afresh with each read, so it is 4 and not 3 + 4.
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey::Make(0, CUnitKey::kFamilyMember, 2)));
    EXPECT_TRUE(IsEffectResourceNeeded(1945));
    EXPECT_EQ(set.GetRequestedEffectCount(), 4u);
    // A refused file asks for nothing.
    ClearEffectResourcesNeeded();
    // The flags were just cleared, so 787 could be set again only by this refused read.
    Bytes cut = file;
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(set.Read(cut.data(), cut.size(), CUnitKey{}));
    EXPECT_FALSE(IsEffectResourceNeeded(787));
    ClearEffectResourcesNeeded();
}

Bytes EventForFlagging(std::uint32_t flags, std::uint16_t at84, std::uint16_t at170, std::uint8_t at87) {
    Bytes record(192, 0);
    for (int i = 0; i < 4; ++i) record[i] = static_cast<std::uint8_t>(flags >> (8 * i));
    // Only the low byte of each 16-bit value is written and the high byte stays 0, so arguments
    // must be below 256.
    record[84] = static_cast<std::uint8_t>(at84);
    record[170] = static_cast<std::uint8_t>(at170);
    record[87] = at87;
    return record;
}

TEST(MotionCartridge, AFamilyUnitFlagsTheEventsOfItsClassThreeAndFourNodesOnce) {
    MotionCartridgeWriter w;
    const std::size_t plain = w.AddNode({.motionNumber = 0});
    const std::size_t three = w.AddNode({.motionNumber = 1, .category = 3});
    const std::size_t four = w.AddNode({.motionNumber = 2, .category = 4});
    // This event's values pass the same tests as the flagged ones below, so it is left out only
    // because its node isn't of class 3 or 4.
    w.AddEvent(plain, EventForFlagging(0, 0, 0, 0));
    w.AddEvent(three, EventForFlagging(0, 1, 0, 0));       // flagged
    w.AddEvent(three, EventForFlagging(1u << 18, 1, 0, 0)); // excluded by bit 18
    w.AddEvent(four, EventForFlagging(0, 0, 200, 0));       // 84-85 zero and 170-171 above 199
    w.AddEvent(four, EventForFlagging(0, 0, 199, 0));       // flagged
    w.AddEvent(four, EventForFlagging(0, 1, 0, 2));         // byte 87 is 2
    w.AddEvent(four, EventForFlagging(0, 1, 0, 3));         // byte 87 is 3
    const Bytes file = w.Build();
    CVeskMotionCartridgeData set;
    // Reading doesn't flag anything by itself. That happens in PrepareForUnit, and only for a
    // family unit, as the enemy key shows first.
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{}));
    set.PrepareForUnit(CUnitKey::Make(4, CUnitKey::kEnemyMonster));
    EXPECT_EQ(set.GetFlaggedVariants(), 0);
    const CUnitKey family = CUnitKey::Make(4, CUnitKey::kFamilyMember);
    set.PrepareForUnit(family);
    // The indices follow the order in which events were added over all nodes: 1 is the first event
    // of the class 3 node and 4 is the second of the class 4 node, whose 199 is just within the
    // limit.
    const std::uint8_t expected[7] = {0, 1, 0, 0, 1, 0, 0};
    for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(set.GetEventVariantBits(i), expected[i]) << i;
    EXPECT_EQ(set.GetFlaggedVariants(), 1);
    // A second call for the same unit must leave the bits as they are, so preparing twice is the
    // same as preparing once.
    set.PrepareForUnit(family);
    for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(set.GetEventVariantBits(i), expected[i]) << i;
    EXPECT_TRUE(set.IsLoaded());
    set.Unload();
    EXPECT_EQ(set.GetFlaggedVariants(), 0);
    // Event 1 was flagged before the unload, so a 0 here shows that the bits were cleared with the
    // rest.
    EXPECT_EQ(set.GetEventVariantBits(1), 0);
}

TEST(MotionCartridge, TheListFindsCartridgesById) {
    static CVeskMotionCartridgeList list;
    // One cartridge more than the list can hold, so that the last one can be refused when the list
    // is full.
    static CVeskMotionCartridgeData sets[CVeskMotionCartridgeList::kCapacity + 1];
    EXPECT_TRUE(list.Add(&sets[0], 7));
    // The id decides, not the object: a different cartridge under an id already in use is refused.
    EXPECT_FALSE(list.Add(&sets[1], 7));
    // One place is already taken by id 7, so starting at 1 fills the list exactly. The ids begin
    // at 101 and stay clear of 7 and 11.
    for (std::int32_t i = 1; i < static_cast<std::int32_t>(CVeskMotionCartridgeList::kCapacity); ++i)
        EXPECT_TRUE(list.Add(&sets[i], 100 + i));
    EXPECT_FALSE(list.Add(&sets[64], 11)); // full
    EXPECT_EQ(list.Find(101), &sets[1]);
    EXPECT_EQ(list.Find(11), nullptr);
    // Releasing an id frees its place, so the cartridge that was refused as id 11 a moment ago is
    // now accepted.
    list.Release(7);
    EXPECT_EQ(list.Find(7), nullptr);
    EXPECT_TRUE(list.Add(&sets[64], 11));
}

} // namespace
