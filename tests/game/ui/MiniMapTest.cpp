/*
 * Checks the battle mini map from its data files to the list of things it draws. The first tests
 * read map tables out of containers built in memory and try the pure calculations for rotation,
 * quadrant and clock. The others write a data archive, load a map's records from it, set up the
 * map over a world made by the tests, and look at its members and the draw list after calls to
 * Update and Draw. Update moves timers and phases while Draw fills the sprites, so a test has to
 * call them in the right order before it reads either. The records, the world and the battle
 * environment are global and are set up and withdrawn with each test.
 */
#include "game/battle/BattleEnv.h"
#include "game/sound/SoundPlay.h"
#include "source/system/Random.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/MiniMap.h"
#include "game/ui/hud/MiniMapWorld.h"
#include "game/ui/hud/StageMapRecords.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/PrimFixture.h"
#include "tools/datagen/StageMapFiles.h"
#include "tools/fixtures/StageMapWriter.h"

#include "tests/game/ui/StageMapStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// One degree in radians, pi / 180.
constexpr float kRad = 0.017453292f;

// A valid source for the table tests to alter. Read back, 58 is d[2], 120 is d[7] and the 30
// degrees are the rotation in radians. The 7.5 in d[0] is an arbitrary mark that shows this column
// survives the reading.
fixtures::StageMapSource PlainSource() {
    fixtures::StageMapSource s = fixtures::MakeStageMapSource(58.0f, 60.0f, 160, 120, 10.0f, 30.0f, 256, 256);
    s.d[0] = 7.5f;
    return s;
}

TEST(StageMapTablesTest, ARecordTakesTheTablesOrStaysAsItWas) {
    fixtures::StageMapSource good = PlainSource();
    fixtures::StageMapPiece tile;
    tile.x = 20, tile.y = 30, tile.u = 8, tile.v = 128, tile.w = 40, tile.h = 30, tile.sheetWidth = 256,
    tile.sheetHeight = 256;
    // Row 0 already holds the picture as a whole, so the first tile lands in row 1, which is the
    // row checked below.
    good.rows.push_back(tile);
    good.tileCount = 1;
    const std::vector<std::uint8_t> bytes = fixtures::BuildStageMapContainer(good);
    SStageMapRecord record;
    ASSERT_TRUE(ReadStageMapTables(record, bytes.data(), bytes.size()));
    EXPECT_FLOAT_EQ(record.d[0], 7.5f) << "unused columns are kept";
    EXPECT_FLOAT_EQ(record.d[2], 58.0f);
    EXPECT_FLOAT_EQ(record.d[7], 120.0f);
    EXPECT_EQ(record.tileCount, 1u);
    EXPECT_EQ(record.rows[1].x, 20);
    EXPECT_EQ(record.rows[1].sprite.y, 128);
    EXPECT_EQ(record.rows[1].sprite.sheetHeight, 256);
    EXPECT_NEAR(record.rotation, 30.0f * kRad, 1e-6f);

    // Angles are brought into the range above -180 up to and including 180 by a full turn: 200 -
    // 360 = -160 and -190 + 360 = 170. Of the two equal ends only the positive one is used, so
    // -180 becomes 180.
    struct Case {
        const char* name;
        float degrees;
        float radians;
    } turns[] = {{"beyond half a turn", 200.0f, -160.0f * kRad}, {"minus half a turn", -180.0f, 180.0f * kRad},
                 {"half a turn", 180.0f, 180.0f * kRad}, {"below minus half", -190.0f, 170.0f * kRad}};
    for (const Case& c : turns) EXPECT_NEAR(StageMapRotation(c.degrees), c.radians, 1e-5f) << c.name;

    fixtures::StageMapSource many = PlainSource();
    // The count alone is raised. A file claiming more tiles than the record has room for is still
    // accepted, but its count is cut to the limit.
    many.tileCount = 60;
    const std::vector<std::uint8_t> manyBytes = fixtures::BuildStageMapContainer(many);
    SStageMapRecord clamped;
    ASSERT_TRUE(ReadStageMapTables(clamped, manyBytes.data(), manyBytes.size()));
    EXPECT_EQ(clamped.tileCount, 50u) << "the tile loops stop at the record's 50";

    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Broken {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Each case starts from a fresh valid source and changes one thing, so a refusal can have only
    // that cause.
    auto with = [](auto change) {
        fixtures::StageMapSource s = PlainSource();
        change(s);
        return fixtures::BuildStageMapContainer(s);
    };
    std::vector<Broken> broken = {
        {"cut in half", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2)},
        {"no scale", with([](fixtures::StageMapSource& s) { s.d[8] = 0.0f; })},
        {"negative height", with([](fixtures::StageMapSource& s) { s.d[7] = -120.0f; })},
        {"width not a number", with([](fixtures::StageMapSource& s) { s.d[6] = nan; })},
        {"endless rotation", with([](fixtures::StageMapSource& s) { s.e[0] = std::numeric_limits<float>::infinity(); })},
        {"picture without size", with([](fixtures::StageMapSource& s) { s.rows[0].w = 0; })},
        {"picture without sheet", with([](fixtures::StageMapSource& s) { s.rows[0].sheetWidth = 0; })},
        {"empty", {}},
    };
    for (const Broken& b : broken) {
        // Each case reads into its own copy of a good record, so a refused file that still wrote
        // something would show in this copy and not spoil the next case.
        SStageMapRecord kept = record;
        // For the empty case data() may be null, so the size has to be checked before the bytes
        // are touched.
        EXPECT_FALSE(ReadStageMapTables(kept, b.bytes.data(), b.bytes.size())) << b.name;
        EXPECT_FLOAT_EQ(kept.d[2], 58.0f) << b.name;
        EXPECT_EQ(kept.tileCount, 1u) << b.name;
    }
}

TEST(StageMapTablesTest, TheFourPartFieldsQuadrantsMeetAt13500) {
    // The index is 1 for x from 13500 up, plus 2 for z from 13500 up, so (13500, 13500) gives 3.
    // The border itself belongs to the upper side. Positions outside the field still give an index
    // from 0 to 3: -5 counts as low and 30000 as high.
    struct Case {
        float x, z;
        std::uint32_t index;
    } cases[] = {{13499.9f, 13499.9f, 0}, {13500.0f, 0.0f, 1}, {0.0f, 13500.0f, 2}, {13500.0f, 13500.0f, 3},
                 {26000.0f, 100.0f, 1}, {-5.0f, 30000.0f, 2}};
    for (const Case& c : cases) EXPECT_EQ(StageMapQuadrant(c.x, c.z), c.index) << c.x << ", " << c.z;
}

TEST(StageMapTablesTest, TheClockShowsMinutesAndSecondsUpTo9959) {
    // Sixty frames make a second and fractions are dropped: 3599 frames are 59 seconds and 3600
    // are 01:00. 359940 frames are 5999 seconds, or 99:59, and everything above stays there, up to
    // counts close to the 32-bit limit.
    struct Case {
        std::uint32_t frames;
        std::uint32_t digits[4];
    } cases[] = {{0, {0, 0, 0, 0}},       {59, {0, 0, 0, 0}},     {3599, {0, 0, 5, 9}},  {3600, {0, 1, 0, 0}},
                 {359940, {9, 9, 5, 9}}, {359941, {9, 9, 5, 9}}, {360000, {9, 9, 5, 9}}, {0xFFFFFFF0u, {9, 9, 5, 9}}};
    for (const Case& c : cases) {
        std::uint32_t d[4];
        CBattleMiniMap::ClockDigits(c.frames, d);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(d[i], c.digits[i]) << c.frames << " digit " << i;
    }
}

// A battle world of the tests' own making: units by slot, crowds, field objects.
class MapWorld : public IHudMiniMapWorld {
public:
    std::uint32_t GetPlayer0Unit() const override { return player; }
    std::uint32_t GetPlayer0Side() const override { return 0; }
    bool IsPlayerSide(std::uint32_t side) const override { return side == 0; }
    // Refuses slots past the end and inactive ones, and then leaves the output as it was. Callers
    // must look at the result before they use the unit.
    bool GetUnit(std::uint32_t slot, SUnit& out) const override {
        if (slot >= units.size() || !units[slot].active) return false;
        out = units[slot];
        return true;
    }
    std::uint32_t GetPartyUnit(std::uint32_t slot) const override { return slot < 4 ? party[slot] : kNoUnit; }
    std::uint32_t GetSideMember(std::uint32_t i) const override { return i < members.size() ? members[i] : kNoUnit; }
    std::uint32_t GetCrowdCount() const override { return crowds; }
    // Every crowd stands at 33000, the centre of map 0, so a crowd's dot is never lost for lying
    // off the map.
    bool GetCrowdPosition(std::uint32_t, float p[3]) const override {
        p[0] = p[1] = p[2] = 33000.0f;
        return true;
    }
    bool GetFieldObject(std::uint32_t i, SFieldObject& out) const override {
        if (i >= objects.size()) return false;
        out = objects[i];
        return true;
    }
    std::uint32_t GetMapRevealMask() const override { return reveal; }
    std::uint32_t GetLockOnTarget() const override { return target; }
    bool IsFlyThroughView() const override { return flyThrough; }
    // The eye stands over the centre of map 0 and looks along +x, so the camera marker has a known
    // place and heading.
    bool GetViewEyeTarget(float eye[3], float look[3]) const override {
        eye[0] = 33000.0f, eye[1] = 500.0f, eye[2] = 33000.0f;
        look[0] = 34000.0f, look[1] = 0.0f, look[2] = 33000.0f;
        return true;
    }
    float GetEngagementRadius() const override { return 1500.0f; }

    SUnit& Add(std::uint32_t slot, std::uint32_t side, float x, float z) {
        // Growing the vector can move the units, so a reference returned earlier may no longer
        // hold after an Add of a higher slot. Use it before the next Add.
        if (units.size() <= slot) units.resize(slot + 1);
        SUnit& u = units[slot];
        // Adding to a slot in use starts it afresh, so nothing of an earlier unit remains.
        u = SUnit{};
        u.active = true;
        u.side = side;
        u.hp = u.maxHp = 100;
        u.position[0] = x;
        u.position[2] = z;
        u.inActiveArea = true;
        return u;
    }

    std::vector<SUnit> units;
    std::vector<SFieldObject> objects;
    std::vector<std::uint32_t> members;
    std::uint32_t party[4] = {kNoUnit, kNoUnit, kNoUnit, kNoUnit};
    std::uint32_t player = kNoUnit;
    std::uint32_t crowds = 0;
    std::uint32_t reveal = 0xFFFFFFFFu;
    std::uint32_t target = kNoUnit;
    bool flyThrough = false;
};

// The generated stage maps in an archive, a combat scene and a map set up over map 0.
class MiniMapTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        // The base fixture's draw list is dropped here and made again only once the archive
        // written below, which contains the UI shader file, is open.
        CPrimDrawList::Destroy();
        fixtures::LinkDataWriter w;
        w.SetRaw(datagen::kUiShaderFileId, datagen::UiShaderFile());
        for (std::uint32_t map : datagen::kGeneratedStageMaps) {
            w.SetRaw(kStageMapFirstFileId + map, fixtures::BuildStageMapContainer(datagen::GeneratedStageMapSource(map)));
            w.SetRaw(kStageMapTextureFirstId + map, datagen::GeneratedStageMapTexture(map));
        }
        // Map 3 has a container and no texture set; map 4 a broken container.
        w.SetRaw(kStageMapFirstFileId + 3, fixtures::BuildStageMapContainer(datagen::GeneratedStageMapSource(0)));
        // Twelve bytes of 0xFF are no container. The matching texture is valid, so the tests can
        // see that a texture is not taken when the tables fail.
        w.SetRaw(kStageMapFirstFileId + 4, std::vector<std::uint8_t>(12, 0xFF));
        w.SetRaw(kStageMapTextureFirstId + 4, datagen::GeneratedStageMapTexture(0));
        // The old archive is closed before its replacement is written and opened.
        CloseDataArchive();
        WriteArchive(w);
        ASSERT_TRUE(OpenDataArchive());
        list = CPrimDrawList::Create();
        SetFrameStep(1);
        InstallCombatScene(env);
        // The world and the combat scene are in place before the map is created and set up, as
        // both are there to be asked from the first call on.
        SetHudMiniMapWorld(&world);
        map = std::make_unique<CBattleMiniMap>();
        Use(0);
    }
    void TearDown() override {
        // The map goes first, while the world, the environment and the records it was set up with
        // still exist. The global pointers are then cleared, because they point at members of this
        // fixture. The display list is waited for before the base class tears down.
        map.reset();
        SetHudMiniMapWorld(nullptr);
        CBattleEnv::SetInstance(nullptr);
        ResetStageMapRecords();
        Flush();
        PrimFixture::TearDown();
    }
    void Flush() { gfx->WaitDisplayList(gfx->CloseDisplayList()); }
    // Loading comes before the set-up, because the set-up takes its layout from the current
    // record. Tests that change the map number go through here to keep that order.
    void Use(std::int32_t number) {
        LoadStageMapRecordsFor(number);
        map->Setup();
    }
    void Steps(std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) map->Update();
    }
    // The draw list's entries of one draw, as the group each starts with.
    std::vector<const void*> DrawnGroups() {
        // The queue is emptied first, so the result holds the groups of this draw only, in drawing
        // order. A group is known by its address, which tests compare with the map's members.
        list->ResetQueue();
        map->Draw();
        std::vector<const void*> out;
        for (std::uint32_t i = 0; i < list->Count(); ++i) out.push_back(list->Entries()[i].first);
        return out;
    }

    CBattleEnv env;
    MapWorld world;
    std::unique_ptr<CBattleMiniMap> map;
};

TEST_F(MiniMapTest, RecordsLoadOnlyForMapNumbersOfFiles) {
    EXPECT_TRUE(IsMiniMapActive(true));
    // The field 78 is made of four parts, and loading it fills the four records with the maps 78
    // to 81. Other numbers fill the first record only.
    Use(78);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const SStageMapRecord* r = GetStageMapRecord(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->mapNumber, 78 + static_cast<std::int32_t>(i));
        EXPECT_EQ(r->loaded, 1);
        EXPECT_NE(r->textures, nullptr) << i;
    }
    EXPECT_EQ(GetStageMapRecord(4), nullptr);
    // Map 3 has tables but no texture. Map 4 has a texture, but its tables are unreadable, so
    // neither is taken. The remaining numbers yield nothing at all.
    struct Case {
        std::int32_t number;
        bool tables, texture;
    } cases[] = {{-1, false, false}, {150, false, false}, {3, true, false}, {4, false, false}, {5, false, false}};
    for (const Case& c : cases) {
        Use(c.number);
        const SStageMapRecord* r = GetStageMapRecord(0);
        // The number is stored even when nothing could be loaded, so it does not prove that the
        // record is usable.
        EXPECT_EQ(r->mapNumber, c.number);
        EXPECT_EQ(r->loaded != 0, c.tables) << c.number;
        EXPECT_EQ(r->textures != nullptr, c.texture) << c.number;
        // This holds for map 3 too: readable tables without a texture are not enough to make the
        // map active.
        EXPECT_FALSE(IsMiniMapActive(false)) << c.number;
        EXPECT_EQ(GetStageMapRecord(1)->mapNumber, -1) << "other numbers use record 0 only";
    }
    // Without a record the map neither takes pings nor sets up.
    map->AddPing(100.0f, 100.0f, CBattleMiniMap::kNoUnit);
    EXPECT_EQ(map->pingCount, 0);
}

// The HUD's title card is its modal dialog: while it shows, the map neither draws nor
// takes markers.
TEST_F(MiniMapTest, TheHudsTitleCardHoldsTheMapOffWhileItShows) {
    CBattle2D::Create();
    ASSERT_NE(CBattle2D::GetTitleCard(), nullptr);
    EXPECT_TRUE(IsMiniMapActive(true));
    CBattle2D::GetTitleCard()->shown = 1;
    EXPECT_FALSE(IsMiniMapActive(true));
    EXPECT_FALSE(IsMiniMapActive(false));
    map->AddPing(100.0f, 100.0f, CBattleMiniMap::kNoUnit);
    EXPECT_EQ(map->pingCount, 0);
    CBattle2D::GetTitleCard()->shown = 0;
    EXPECT_TRUE(IsMiniMapActive(true));
    // The ping refused while the card showed was dropped and not kept for later, so the count is 1
    // and not 2.
    map->AddPing(100.0f, 100.0f, CBattleMiniMap::kNoUnit);
    EXPECT_EQ(map->pingCount, 1);
    CBattle2D::Destroy();
}

TEST_F(MiniMapTest, FieldPointsLandOnTheTurnedPictureOfEitherSize) {
    const CBattleMiniMap::SLayout& large = map->layouts[CBattleMiniMap::kLarge];
    // The layout follows from the picture of 160 x 120 pixels at three screen pixels each: 480
    // wide, and 1848 - 480 = 1368 for the left edge. The small map is half as wide, 240, hence
    // 1848 - 240 = 1608.
    EXPECT_FLOAT_EQ(large.pixelScale, 30.0f);
    EXPECT_FLOAT_EQ(large.fieldScale, 0.06f);
    EXPECT_FLOAT_EQ(large.width, 480.0f);
    EXPECT_FLOAT_EQ(large.left, 1368.0f);
    EXPECT_FLOAT_EQ(map->layouts[CBattleMiniMap::kSmall].left, 1608.0f) << "both share the right edge 1848";
    // The middle of the large picture is 240 pixels in, and the map's origin adds 30 x 58 = 1740.
    // Divided by the field scale that is 1980 / 0.06 = 33000.
    EXPECT_FLOAT_EQ(map->centreX, 33000.0f);
    EXPECT_FLOAT_EQ(map->centreZ, 33000.0f);
    // A step of 1000 is 60 pixels on the large map. Turned by 30 degrees it becomes 51.96 across
    // and 30 down, so the centre 1608, 256 moves to 1659.96, 286. The small map halves both
    // offsets to 25.98 and 15 around its own centre 1728, 166.
    struct Case {
        bool large;
        float x, z, sx, sy;
    } cases[] = {
        {true, 33000.0f, 33000.0f, 1608.0f, 256.0f},      // the centre stays
        {true, 34000.0f, 33000.0f, 1659.9615f, 286.0f},   // 1000 along x turned by 30 degrees
        {true, 33000.0f, 34000.0f, 1578.0f, 307.9615f},
        {false, 33000.0f, 33000.0f, 1728.0f, 166.0f},
        {false, 34000.0f, 33000.0f, 1753.9808f, 181.0f},
    };
    for (const Case& c : cases) {
        map->SetSize(c.large);
        const PrimVec2 at = map->WorldToMap(c.x, c.z);
        EXPECT_NEAR(at.x, c.sx, 0.01f) << c.x << ", " << c.z;
        EXPECT_NEAR(at.y, c.sy, 0.01f) << c.x << ", " << c.z;
    }
}

TEST_F(MiniMapTest, PingsOverwriteTheOldestAndExpireInTheirOrder) {
    // One update after each ping spaces them a frame apart, so they later expire one by one and
    // not all together. The 17th finds the 16 places full.
    for (std::uint32_t i = 0; i < 17; ++i) {
        map->AddPing(static_cast<float>(i), 0.0f, CBattleMiniMap::kNoUnit);
        map->Update();
    }
    EXPECT_EQ(map->pingCount, 16);
    // The head is the oldest ping still shown. Place 0 was taken over by the newest, so the oldest
    // is now in place 1.
    EXPECT_EQ(map->pingHead, 1);
    EXPECT_FLOAT_EQ(map->pings[map->pingHead].x, 1.0f) << "the 17th replaced ping 0";
    EXPECT_FLOAT_EQ(map->pings[0].x, 16.0f);
    // Ping 1 was added 16 updates ago: it runs out first, one a step after it.
    Steps(180 - 16);
    EXPECT_EQ(map->pingCount, 15);
    EXPECT_FLOAT_EQ(map->pings[map->pingHead].x, 2.0f);
    // The newest ping has had 1 update in the loop and 164 since, 165 in all, so its 180 are up
    // after 15 more.
    Steps(15);
    EXPECT_EQ(map->pingCount, 0);
    // Markers outside 0..15 are ignored; area markers repeat until cleared.
    map->SetAreaMarker(16, 1.0f, 1.0f, CBattleMiniMap::kNoUnit);
    map->SetFlagMarker(99, 1.0f, 1.0f, 1);
    map->SetAreaMarker(3, 500.0f, 600.0f, CBattleMiniMap::kNoUnit);
    Steps(180);
    // After a full round of 180 the timer stands at its start again, where a ping would have
    // ended.
    EXPECT_EQ(map->areaMarkers[3].timer, 180);
    map->ClearAreaMarker(3);
    // An x of -1 marks a free marker place.
    EXPECT_FLOAT_EQ(map->areaMarkers[3].x, -1.0f);
}

TEST_F(MiniMapTest, PingRingsShrinkAndTheLockOnCursorFadesInAfterEachChange) {
    // The large map is chosen first, because the sizes checked below are those at full scale; the
    // small map draws at half.
    map->SetSize(true);
    map->AddPing(33000.0f, 33000.0f, CBattleMiniMap::kNoUnit);
    map->Update();
    DrawnGroups();
    ASSERT_EQ(map->pingDrawn, 1u);
    // One frame old: s = (1 - 1/45) x 1.5 + 1/45 x 0.1 of the 72-pixel ring's half.
    const CPrimSprt& ring = map->pingPulses[0].first;
    // For the width that is 1.5 - 1.4 / 45 = 1.469 times 72, or about 105.8 pixels.
    EXPECT_NEAR(ring.rect[2] - ring.rect[0], 72.0f * (1.5f - 1.4f / 45.0f), 1e-3f);
    // The ring fades from 128 to 255 over 15 frames, so one frame in it stands at 119.5 + 17 =
    // 136.5. The tolerance of one allows for the rounding to a whole alpha.
    EXPECT_NEAR(ring.color.a, (1.0f - 1.0f / 15.0f) * 128.0f + 255.0f / 15.0f, 1.0f);
    EXPECT_FLOAT_EQ(map->pingPulses[0].second.rect[2] - map->pingPulses[0].second.rect[0], 36.0f);
    world.Add(20, 1, 33000.0f, 33000.0f);
    world.Add(21, 1, 34000.0f, 33000.0f);
    world.target = 20;
    // Counted in draws: a tenth of the way in at each.
    const std::uint8_t alphas[12] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255, 255};
    // Each value is 255 x draws / 10 with the fraction dropped: 25.5 gives 25 and 76.5 gives 76.
    // From the tenth on it stays at 255.
    for (std::uint32_t frame = 0; frame < 12; ++frame) {
        DrawnGroups();
        EXPECT_EQ(map->lockOnFrames, frame);
        EXPECT_EQ(map->lockOn.first.colors[0].a, alphas[frame]) << frame;
    }
    world.target = 21;
    // The count belongs to the target, so a change of target sets it back to 0 even though the
    // cursor was fully visible a draw before.
    DrawnGroups();
    EXPECT_EQ(map->lockOn.first.colors[0].a, 0) << "a new target fades in again";
    EXPECT_EQ(map->lockOn.second.BlendMode(), 1u);
}

TEST_F(MiniMapTest, AUnitBoundAreaMarkerFollowsItsUnitAndEndsWithIt) {
    world.Add(40, 1, 34000.0f, 33000.0f);
    map->SetSize(true);
    // The position 100, 100 is only what the marker is given. Once a unit is bound, its place
    // counts, and 34000 along x lands at the 1659.96 worked out for the large map.
    map->SetAreaMarker(2, 100.0f, 100.0f, 40);
    map->Update();
    DrawnGroups();
    ASSERT_EQ(map->areaDrawn, 1u);
    const CPrimSprt& ring = map->areaPulses[0].first;
    EXPECT_NEAR((ring.rect[0] + ring.rect[2]) / 2.0f, 1659.96f, 0.01f) << "drawn where the unit stands";
    world.units[40].blocked = true;
    // The binding is let go by Update and not by Draw, so a step has to pass before the marker's
    // place is free.
    map->Update();
    EXPECT_EQ(map->areaMarkers[2].unit, CBattleMiniMap::kNoUnit);
    EXPECT_FLOAT_EQ(map->areaMarkers[2].x, -1.0f);
}

TEST_F(MiniMapTest, AVariantSwitchKeepsMarkersAndSizeAndDropsPings) {
    Use(78);
    world.player = 0;
    world.Add(0, 0, 100.0f, 100.0f);
    // The map is chosen small and then expanded for a time, so the switch below meets a map whose
    // shown size differs from its chosen one.
    map->SetSize(false);
    map->ExpandTemporarily();
    map->AddPing(5.0f, 5.0f, CBattleMiniMap::kNoUnit);
    map->SetAreaMarker(1, 7.0f, 8.0f, CBattleMiniMap::kNoUnit);
    map->SetPointMarker(4, 9.0f, 10.0f);
    map->SetDestination(11.0f, 12.0f);
    UpdateStageMapVariant(*map);
    EXPECT_EQ(GetCurrentStageMapIndex(), 0u) << "the current quadrant changes nothing";
    EXPECT_EQ(map->pingCount, 1);
    // 13500 is the first x of the right half, so the player has moved from part 0 to part 1.
    world.units[0].position[0] = 13500.0f;
    UpdateStageMapVariant(*map);
    EXPECT_EQ(GetCurrentStageMapIndex(), 1u);
    EXPECT_EQ(map->pingCount, 0);
    EXPECT_FLOAT_EQ(map->areaMarkers[1].z, 8.0f);
    EXPECT_EQ(map->symbols[4].kind, 1);
    EXPECT_FLOAT_EQ(map->destinationX, 11.0f);
    EXPECT_EQ(map->currentSize, CBattleMiniMap::kLarge) << "the size as it was";
    // The size shown at the switch becomes the chosen one and the expansion ends, so a map
    // expanded for a time stays large from here on.
    EXPECT_EQ(map->chosenSize, CBattleMiniMap::kLarge);
    EXPECT_EQ(map->expansion, 0);
    // A record without texture and an index past 3 are never switched to.
    ReleaseTexture(&GetStageMapRecord(2)->textures);
    // Both calls are refused without any effect: part 2 has just lost its texture, and index 4
    // lies past the last record.
    SwitchStageMapVariant(*map, 2);
    SwitchStageMapVariant(*map, 4);
    EXPECT_EQ(GetCurrentStageMapIndex(), 1u);
    // Any other field never switches.
    Use(0);
    // With x at 13500 this position would be part 3 of the four-part field. Map 0 has one record,
    // so the index must stay 0.
    world.units[0].position[2] = 20000.0f;
    UpdateStageMapVariant(*map);
    EXPECT_EQ(GetCurrentStageMapIndex(), 0u);
}

TEST_F(MiniMapTest, TemporaryExpansionRunsOutOrEnds) {
    map->SetSize(false);
    map->ExpandTemporarily();
    EXPECT_EQ(map->currentSize, CBattleMiniMap::kLarge);
    // The expansion lasts 300 steps, so after 299 the map is still large.
    Steps(299);
    EXPECT_EQ(map->currentSize, CBattleMiniMap::kLarge);
    map->ExpandTemporarily();
    EXPECT_EQ(map->expansionTimer, 300) << "called again it restarts";
    // Had the second call not restarted the timer, the map would have shrunk after the first of
    // these steps.
    Steps(300);
    EXPECT_EQ(map->currentSize, CBattleMiniMap::kSmall);
    EXPECT_EQ(map->expansion, 0);
    map->ExpandTemporarily();
    // Ending it early goes back to the chosen size, which is small here.
    map->EndTemporaryExpand();
    EXPECT_EQ(map->currentSize, CBattleMiniMap::kSmall);
    map->SetSize(true);
    map->ExpandTemporarily();
    EXPECT_EQ(map->expansion, 0) << "a chosen large map takes no timer";
    EXPECT_EQ(map->expansionTimer, 0);
}

// The observer captures nothing and has no context argument, so its record is kept outside the
// fixture and cleared at the start of the test.
std::vector<std::uint32_t> g_mapSounds;

TEST_F(MiniMapTest, BackSwitchesTheSizeOnlyRightAfterADraw) {
    g_mapSounds.clear();
    SetFixedSoundObserver([](std::uint32_t id) { g_mapSounds.push_back(id); });
    // The argument says whether the back button was pressed in this step.
    map->Step(true);
    EXPECT_EQ(map->currentSize, CBattleMiniMap::kSmall) << "not drawn in the last step";
    map->Draw();
    map->Step(true);
    EXPECT_EQ(map->currentSize, CBattleMiniMap::kLarge);
    EXPECT_EQ(map->chosenSize, CBattleMiniMap::kLarge);
    map->Draw();
    map->Step(false);
    // A draw allows a switch in the two steps that follow it. The first passes without the button
    // and the second still switches, while the third below comes too late.
    map->Step(true);
    EXPECT_EQ(map->currentSize, CBattleMiniMap::kSmall) << "drawn two steps ago: the counter is still 1";
    map->Step(true);
    EXPECT_EQ(map->currentSize, CBattleMiniMap::kSmall) << "the counter below 1";
    // Back during a temporary expansion shrinks the map and makes small the choice.
    map->ExpandTemporarily();
    // The draw makes the button count again, so the shrinking is due to the button and not to the
    // expansion running out.
    map->Draw();
    map->Step(true);
    EXPECT_EQ(map->currentSize, CBattleMiniMap::kSmall);
    EXPECT_EQ(map->chosenSize, CBattleMiniMap::kSmall);
    EXPECT_EQ(map->expansion, 0);
    // No switch while a destination is chosen.
    env.SetFlags(1ull << 22);
    map->Draw();
    // Drawing is not what is missing here: the button would be accepted after these draws if the
    // flag were not set.
    map->Draw();
    map->Step(true);
    EXPECT_EQ(map->currentSize, CBattleMiniMap::kSmall);
    // The observer is taken away before the sounds are compared, so no later test writes into this
    // list.
    SetFixedSoundObserver(nullptr);
    EXPECT_EQ(g_mapSounds, (std::vector<std::uint32_t>{16, 15, 15}))
        << "16 growing, 15 shrinking (also out of the expansion); the expansion itself is silent";
}

TEST_F(MiniMapTest, SideMemberRingsShowTheRadiusAndEngagedUnitsSparkOnTheLargeMapOnly) {
    world.player = 0;
    world.Add(0, 0, 33000.0f, 33000.0f);
    // The reference returned by Add is used only within the same statement, before the next Add
    // can move the units.
    world.Add(1, 0, 31000.0f, 33000.0f).engaged = true;
    world.Add(2, 1, 31000.0f, 34400.0f); // 1400 from member 1: within 1500
    world.members = {0, 1};
    map->SetSize(true);
    DrawnGroups();
    ASSERT_EQ(map->memberCount, 1u) << "the player is no side member";
    // Unit 2 stands at the same x as member 1 and 34400 - 33000 = 1400 away in z, inside the
    // engagement radius of 1500. Moved to 34600 below, it is 1600 away and the pulse goes.
    EXPECT_EQ(map->memberNearEnemy[1], 1);
    const CPrimSprt& ring = map->memberRings[0].first;
    // Twice the radius at the large map's scale: 3000 x 0.06 = 180 pixels across.
    EXPECT_FLOAT_EQ(ring.rect[2] - ring.rect[0], 2.0f * 1500.0f * 0.06f) << "the radius to scale";
    EXPECT_EQ(ring.color.r, GetUIColor(44).r);
    EXPECT_EQ(ring.color.g, GetUIColor(44).g);
    EXPECT_FALSE(map->memberRings[0].second.IsHidden()) << "the pulse while near";
    world.units[2].position[2] = 34600.0f;
    DrawnGroups();
    EXPECT_TRUE(map->memberRings[0].second.IsHidden());
    // Unit 1's phase counter (slot 1: 2 at set-up) comes below the step once per 64
    // frames; a spark then starts with even odds.
    SetRandomState(12345);
    // 64 x 40 frames give 40 phases with one draw of lots each, so about 20 sparks are to be
    // expected. The wide bounds of 8 and 32 leave room for chance, and the fixed random state
    // makes every run the same.
    std::uint32_t started = 0;
    for (std::uint32_t frame = 0; frame < 64 * 40; ++frame) {
        const std::uint32_t before = map->sparkCount;
        map->Update();
        // Sparks appear only on a map that is drawn, so each update is followed by a draw, and a
        // start is seen as a rise of the count over the two.
        DrawnGroups();
        started += map->sparkCount > before ? 1u : 0u;
    }
    EXPECT_GT(started, 8u);
    EXPECT_LT(started, 32u) << "at most once a phase, half the time";
    map->SetSize(false);
    DrawnGroups();
    EXPECT_EQ(map->sparkCount, 0u) << "no sparks on the small map";
}

TEST_F(MiniMapTest, TheFlyThroughViewShowsOnlyTheFramePictureAndCamera) {
    world.player = 0;
    world.Add(0, 0, 33000.0f, 33000.0f);
    // The ping and the player unit are there to be left out: neither has a group in the expected
    // list.
    map->AddPing(33000.0f, 33000.0f, CBattleMiniMap::kNoUnit);
    map->Update();
    map->SetSize(true);
    world.flyThrough = true;
    const std::vector<const void*> groups = DrawnGroups();
    // The order matters as much as the contents. The camera marker lies between clip on and clip
    // off, so it is cut at the map's edge, while the frame and the clock are drawn outside the
    // clip.
    const std::vector<const void*> expected = {&map->frames[0], &map->picture, &map->clipOn, &map->cameraMarker,
                                               &map->clipOff, &map->clock};
    EXPECT_EQ(groups, expected);
    // Heading along +x, less the map's 30 degrees: the marker's top edge turns with it.
    const PrimVec2 at = map->WorldToMap(33000.0f, 33000.0f);
    // Corners 0 and 3 lie across from each other, so their middle is the marker's centre however
    // it is turned. The eye stands at 33000, 33000, the map's centre.
    const float* c = map->cameraMarker.corners;
    EXPECT_NEAR((c[0] + c[6]) / 2.0f, at.x, 0.01f);
    EXPECT_NEAR((c[1] + c[7]) / 2.0f, at.y, 0.01f);
    // The HUD's own flag 29 turns the camera view off.
    env.SetFlags(1ull << 29);
    const std::vector<const void*> plain = DrawnGroups();
    // The ordinary drawing is back as soon as the flag is set, without a new set-up: the player's
    // arrow appears and the camera marker is gone.
    EXPECT_NE(std::find(plain.begin(), plain.end(), &map->playerArrow), plain.end());
    EXPECT_EQ(std::find(plain.begin(), plain.end(), &map->cameraMarker), plain.end());
}

TEST_F(MiniMapTest, TheClockFollowsTheLimitDecidedAtSetUp) {
    map->SetSize(false);
    DrawnGroups();
    const std::uint32_t smallEntries = list->Count();
    map->SetSize(true);
    std::vector<const void*> groups = DrawnGroups();
    // The clock is the only difference between the two sizes here, because the world has no units
    // and no markers are set.
    ASSERT_EQ(list->Count(), smallEntries + 1) << "the elapsed clock only beside the large map";
    EXPECT_EQ(groups.back(), &map->clock);
    EXPECT_FLOAT_EQ(map->clock.background.rect[0], 1368.0f + 8.0f);
    // A limit set after set-up still shows the elapsed clock until the next set-up.
    env.SetCountdown(600);
    // Here the clock still stands at 1368 + 8 = 1376, beside the large map. Only after the next
    // set-up does it move to 884, where its place no longer depends on the map's size.
    DrawnGroups();
    EXPECT_FLOAT_EQ(map->clock.background.rect[0], 1376.0f);
    EXPECT_TRUE(map->clock.glow[0].IsHidden());
    map->Setup();
    map->SetSize(false);
    groups = DrawnGroups();
    EXPECT_EQ(groups.back(), &map->clock) << "a limit shows on the small map too";
    EXPECT_FLOAT_EQ(map->clock.background.rect[0], 884.0f);
    EXPECT_FALSE(map->clock.glow[4].IsHidden());
    // The destination choice hides the whole map.
    env.SetFlags(1ull << 23);
    // No group is left in the list, not even the clock that a limit shows at either size.
    DrawnGroups();
    EXPECT_EQ(list->Count(), 0u);
}

TEST_F(MiniMapTest, UnitsAreListedByClassAndDrawnInTurns) {
    world.player = 0;
    world.Add(0, 0, 33000.0f, 33000.0f);
    world.Add(1, 0, 33100.0f, 33000.0f);                     // own side
    world.Add(2, 0, 33200.0f, 33000.0f).displayFlags = 1;    // own side, not listed
    world.Add(3, 1, 33300.0f, 33000.0f).roleClass = 2;       // other side, class 2
    IHudMiniMapWorld::SUnit& boss = world.Add(4, 1, 33400.0f, 33000.0f);
    // The reference is used up before the next Add, which may move the units.
    boss.kind = 2, boss.typeId = 44, boss.roleClass = 1;      // special type
    world.Add(5, 1, 33500.0f, 33000.0f).inActiveArea = false; // not in an area: not listed
    world.Add(6, 1, 33500.0f, 33000.0f).stageBound = true;
    // Slots 5 to 7 stand at the same place and each has one reason to be left out: outside the
    // active area, bound to the stage, or without hit points. Together with slot 2 on the own side
    // they show that one reason is enough.
    world.Add(7, 1, 33500.0f, 33000.0f).hp = 0;
    world.crowds = 300;
    map->SetSize(false);
    std::vector<const void*> groups = DrawnGroups();
    EXPECT_EQ(map->ownCount, 1u);
    EXPECT_EQ(map->otherCount, 2u);
    EXPECT_EQ(map->crowdCount, 256u) << "the crowd dots stop at 256";
    EXPECT_EQ(map->bossRingCount, 1u) << "a special type on the small map is a dot with a ring";
    EXPECT_EQ(map->playerShown, 1);
    // Class 1 is listed before class 2. Class 2's dot is 40 x 1.0 across at half size;
    // class 1 0.6666667.
    EXPECT_NEAR(map->others[0].first.rect[2] - map->others[0].first.rect[0], 40.0f * 0.6666667f, 1e-3f);
    EXPECT_FLOAT_EQ(map->others[1].first.rect[2] - map->others[1].first.rect[0], 40.0f);
    // Gives a group's place in the drawing order, where a higher number is drawn later and so lies
    // on top. A group that was not drawn gives the size of the list, so compare only groups known
    // to be drawn.
    auto at = [&groups](const void* p) { return std::find(groups.begin(), groups.end(), p) - groups.begin(); };
    // Layer phase 1 after set-up: the other side's group above the own side.
    EXPECT_GT(at(map->others), at(map->own));
    // The two sides take turns at lying on top. After 61 steps the phase has gone from 1 to 0 and
    // the order is reversed.
    Steps(61);
    groups = DrawnGroups();
    EXPECT_EQ(map->layerPhase, 0);
    EXPECT_LT(at(map->others), at(map->own));
    // On the large map the special type shows its rank icon instead of a ring.
    map->SetSize(true);
    DrawnGroups();
    EXPECT_EQ(map->bossRingCount, 0u);
    EXPECT_EQ(map->others[1].first.texture, nullptr) << "no number sheet in this archive";
}

TEST_F(MiniMapTest, AFieldObjectPulsesThreeTimesWhenItsLevelRises) {
    IHudMiniMapWorld::SFieldObject object;
    object.inUse = object.shown = true;
    object.state = 1;
    object.level = 1;
    world.objects.push_back(object);
    // The first update sees level 1 where the map had recorded no level yet. That counts as a rise
    // and starts the pulse at timer 0.
    map->Update();
    EXPECT_EQ(map->objectPulses[0].count, 1u);
    EXPECT_EQ(map->objectPulses[0].timer, 0);
    map->SetSize(true);
    DrawnGroups();
    ASSERT_EQ(map->objectCount, 1u);
    EXPECT_EQ(map->objects[0].colors[0], GetUIColor(31)) << "the previous level's colour while it pulses";
    Steps(3);
    DrawnGroups();
    const float* c = map->objects[0].corners;
    // The distance between two neighbouring corners is the length of one side. It is measured
    // along the side because the square may be turned, when a difference in x alone would be too
    // short.
    EXPECT_NEAR(std::hypot(c[2] - c[0], c[3] - c[1]), 36.0f, 0.01f) << "three quarters of 48 across";
    // With the three steps above this makes 125 updates since the start, past the 3 x 41 = 123
    // that the pulses take. A timer of -1 then means at rest.
    Steps(40 + 41 + 41);
    EXPECT_EQ(map->objectPulses[0].timer, -1) << "three pulses of 41 updates";
    EXPECT_EQ(map->objectPulses[0].count, 0u);
    world.objects[0].level = 2;
    map->Update();
    // Five updates into the new pulse it is still running, so the -1 below comes from the fall to
    // level 1 and not from the pulse's end.
    Steps(5);
    world.objects[0].level = 1;
    map->Update();
    EXPECT_EQ(map->objectPulses[0].timer, -1) << "a fall stops the pulse at once";
}

TEST_F(MiniMapTest, SymbolFlagsKeepTheirSizeOnTheSmallMap) {
    // All three marks stand on the map's centre, so their screen position is known at both sizes
    // without any turning.
    map->SetFlagMarker(0, 33000.0f, 33000.0f, 1);
    map->SetPointMarker(1, 33000.0f, 33000.0f);
    map->SetDestination(33000.0f, 33000.0f);
    for (bool large : {true, false}) {
        map->SetSize(large);
        DrawnGroups();
        ASSERT_EQ(map->symbolCount, 2u);
        EXPECT_FLOAT_EQ(map->symbolSprites[0].rect[2] - map->symbolSprites[0].rect[0], 60.0f);
        // The flag keeps its 60 pixels at either size, but a point marker shrinks with the map
        // from 48 to 24.
        EXPECT_FLOAT_EQ(map->symbolSprites[1].rect[2] - map->symbolSprites[1].rect[0], large ? 48.0f : 24.0f);
        EXPECT_EQ(map->destinationDrawn, 1);
        // The pin is shifted by a fixed amount that does not shrink with the map: the lower edge
        // is at 256 - 30 + 36 = 262 on the large map and at 166 - 30 + 36 = 172 on the small one.
        EXPECT_FLOAT_EQ(map->destinationPin.first.rect[3], (large ? 256.0f : 166.0f) - 30.0f + 36.0f);
    }
    map->ClearDestination();
    DrawnGroups();
    EXPECT_EQ(map->destinationDrawn, 0);
}

TEST_F(MiniMapTest, ThePictureShowsRevealedTilesAndSharedCornersBlend) {
    map->SetSize(true);
    // Bit i of the mask reveals tile i, so tiles 0 and 2 show and 1 and 3 do not. The map has four
    // tiles, and tile 4 stays hidden whatever the mask says.
    world.reveal = 0b0101;
    // The update is run before the draw, so that the changed mask has reached the map when the
    // picture is filled.
    map->Update();
    DrawnGroups();
    const CBattleMiniMap::SPicture& p = map->picture;
    EXPECT_FALSE(p.tiles[0].IsHidden());
    EXPECT_TRUE(p.tiles[1].IsHidden());
    EXPECT_FALSE(p.tiles[2].IsHidden());
    EXPECT_TRUE(p.tiles[3].IsHidden());
    EXPECT_TRUE(p.tiles[4].IsHidden()) << "past the tile count";
    EXPECT_EQ(p.tiles[0].BlendMode(), 0u) << "tiles 0 and 1 share their corner";
    // The blend mode follows from the tiles' layout and not from what is shown: tile 1 is hidden
    // and still gets the mode of a shared corner.
    EXPECT_EQ(p.tiles[1].BlendMode(), 0u);
    EXPECT_EQ(p.tiles[2].BlendMode(), 10u);
    // The clip: 18 inside the large rect, in whole pixels.
    EXPECT_EQ(map->clipOn.x, 1386u);
    EXPECT_EQ(map->clipOn.y, 94u);
    EXPECT_EQ(map->clipOn.width, 444u);
    EXPECT_EQ(map->clipOn.height, 324u);
    // Tile 2 at (96, 56) of the picture, 48 x 40, at 3 screen pixels per source pixel,
    // turned with the field about the map's centre.
    const float cx = 1368.0f + (96.0f + 24.0f) * 3.0f, cy = 76.0f + (56.0f + 20.0f) * 3.0f;
    // The middle of two opposite corners is the tile's centre, which stays the same point of the
    // tile at any angle.
    const float qx = (p.tiles[2].corners[0] + p.tiles[2].corners[6]) / 2.0f;
    const float qy = (p.tiles[2].corners[1] + p.tiles[2].corners[7]) / 2.0f;
    // The unturned centre is taken back to field units and sent through the map's own conversion.
    // It lies 360 and 228 pixels into the picture, so x is (360 + 1740) / 0.06 = 35000 and z is
    // (228 + 1800) / 0.06 = 33800. The tiles thus have to turn exactly as the markers do.
    const PrimVec2 expected = map->WorldToMap((cx - 1368.0f + 30.0f * 58.0f) / 0.06f, (cy - 76.0f + 30.0f * 60.0f) / 0.06f);
    EXPECT_NEAR(qx, expected.x, 0.05f);
    EXPECT_NEAR(qy, expected.y, 0.05f);
}

} // namespace
