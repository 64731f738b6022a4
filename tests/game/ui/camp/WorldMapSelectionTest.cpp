// The selection frame: nearest and selected location, zoom, the cursor, edge scrolling,
// automatic moves and D-pad jumps.
#include "WorldMapFixture.h"

namespace wmaptest {

// The tests call the map's steps directly (SetCursor, then FindNearestLocation, StepZoom,
// MoveCursor or JumpByDpad) instead of running its states, so each expected value follows from one
// known cursor, scroll and zoom.
class WorldMapSelectionTest : public WorldMapFixture {
protected:
    void SetUp() override {
        WorldMapFixture::SetUp();
        // Location 3's icon at (977, 597); location 4 moved by its record's signed
        // offsets from (1267, 1437) to (1076, 687).
        Offer(10, 3);
        // Locations 3 and 4 end up 99 px apart across and 90 px down, close enough for one cursor
        // position to lie within reach of both.
        Offer(11, 4);
        Open(3);
        Open(4);
        Dungeon(4, -191, -750);
    }
};

// Nearest and selected are separate results: the nearest has no distance limit, while the
// selection needs less than 100 px. At (1076, 588) both locations are in reach, 4 at 99 px and 3
// at about 99.4, so the closer one must win. At (1500, 1000) location 4 is still the nearest, some
// 527 px away, but nothing is selected.
TEST_F(WorldMapSelectionTest, TheNearestWithinAHundredPixelsIsSelected) {
    struct Case {
        float x, y;
        std::int32_t nearest, selected;
    } const cases[] = {
        {977, 687, 3, 3},    // 3 lies 90 px away, 4 lies 99 px away
        {1076, 687 - 99, 4, 4}, // 4 at 99 px, 3 farther
        {877, 597, 3, -1},   // 3 at exactly 100 px: none
        {1500, 1000, 4, -1},
    };
    for (const Case& c : cases) {
        map->SetCursor(c.x, c.y);
        map->FindNearestLocation();
        EXPECT_EQ(map->GetView().nearest, c.nearest) << c.x << ", " << c.y;
        EXPECT_EQ(map->GetView().selected, c.selected) << c.x << ", " << c.y;
    }
    // Clearing the opened bits leaves the battle offers in place, so an offer alone does not make
    // a location count.
    block->locationOpened[0] = 0;
    map->FindNearestLocation();
    EXPECT_EQ(map->GetView().nearest, -1) << "only shown locations count";
}

TEST_F(WorldMapSelectionTest, ZoomNeedsAWideAndTallMapAndCutsTheScreenIntoQuadrants) {
    SWorldMapPad select;
    select.pressed = CUIWorldMapShow::kSelectBit;
    block->mapWide = 1;
    map->SetCursor(500, 300);
    map->StepZoom(select);
    EXPECT_FALSE(map->IsZooming()) << "a map that is not tall never zooms";
    EXPECT_EQ(map->GetView().targetZoom, 1.0f);

    block->mapTall = 1;
    // With the scroll at (1000, 200) and the cursor at (500, 300), the map point under the cursor
    // is (1500, 500), which stands at (750, 250) once the whole map is drawn at half size.
    map->SetScroll(1000, 200);
    map->StepZoom(select);
    EXPECT_EQ(map->GetView().targetZoom, 0.5f);
    EXPECT_EQ(map->GetView().cursor[0], 750.0f) << "(scroll + cursor) / 2";
    EXPECT_EQ(map->GetView().cursor[1], 250.0f);
    // The call that took the press counts as the first frame, so the loop adds the other 24.
    int frames = 1;
    for (; map->IsZooming() && frames < 100; ++frames) map->StepZoom({});
    EXPECT_EQ(frames, 25) << "0.02 a frame from 1.0 to 0.5";
    EXPECT_EQ(map->GetMaxScrollX(), 0.0f) << "the whole map fits at 0.5";
    EXPECT_EQ(map->GetMaxScrollY(), 0.0f);

    // Zooming back in: the cursor's quadrant gives the scroll corner.
    struct Case {
        float x, y, cursorX, cursorY, scrollX, scrollY;
    } const cases[] = {
        {100, 100, 200, 200, 0, 0},          // upper left
        {900, 500, 1536, 864, 0, 0},         // upper left, held inside the quadrant
        {1000, 100, 384, 200, 1920, 0},      // upper right: 2x - 1920 raised to 384
        {1800, 1000, 1680, 920, 1920, 1080}, // lower right
        {200, 1000, 400, 920, 0, 1080},      // lower left
    };
    // Each case starts again from the whole map at 0.5. The screen is cut at its middle, (960,
    // 540), and the cursor is doubled, less 1920 or 1080 in the right or lower half: (1800, 1000)
    // gives 3600 - 1920 = 1680 and 2000 - 1080 = 920. The cursor takes its new place on the press
    // itself, while the scroll corner is checked after the zoom has ended.
    for (const Case& c : cases) {
        map->SetZoom(0.5f);
        map->SetScroll(0, 0);
        map->SetCursor(c.x, c.y);
        map->StepZoom(select);
        EXPECT_EQ(map->GetView().cursor[0], c.cursorX) << c.x << ", " << c.y;
        EXPECT_EQ(map->GetView().cursor[1], c.cursorY) << c.x << ", " << c.y;
        for (int i = 0; map->IsZooming() && i < 100; ++i) map->StepZoom({});
        EXPECT_EQ(map->GetView().zoom, 1.0f);
        EXPECT_EQ(map->GetView().scroll[0], c.scrollX) << c.x << ", " << c.y;
        EXPECT_EQ(map->GetView().scroll[1], c.scrollY) << c.x << ", " << c.y;
    }
}

// A full stick moves 16 px a frame, and that step goes either to the scroll or to the cursor. The
// cursor starts at 1800, beyond the scrolling edge, so the first frame brings it back to 1536. The
// 1920 px of scroll then take 120 frames.
TEST_F(WorldMapSelectionTest, TheStickKeepsTheCursorInsideAndTheRightEdgeScrollsAWideMap) {
    block->mapWide = 1;
    block->locationOpened[0] = 0; // nothing pulls
    SWorldMapPad right;
    right.stickX = 254;
    map->SetCursor(1800, 540);
    float last = 0;
    int frames = 0;
    for (; frames < 200 && map->GetView().scroll[0] < 1920.0f; ++frames) {
        map->MoveCursor(right, false);
        const float s = map->GetView().scroll[0];
        EXPECT_EQ(s - last, 16.0f) << "frame " << frames;
        last = s;
        EXPECT_EQ(map->GetView().cursor[0], 1536.0f) << "held at the edge while the scroll moves";
    }
    EXPECT_EQ(frames, 120);
    map->MoveCursor(right, false);
    EXPECT_EQ(map->GetView().scroll[0], 1920.0f);
    EXPECT_EQ(map->GetView().cursor[0], 1552.0f) << "free once the scroll stands at its limit";
    for (int i = 0; i < 40; ++i) map->MoveCursor(right, false);
    EXPECT_EQ(map->GetView().cursor[0], 1848.0f) << "72 px from the edge";

    // A map that is not tall never scrolls down: the cursor moves on to its limit.
    SWorldMapPad down;
    down.stickY = 254;
    for (int i = 0; i < 80; ++i) map->MoveCursor(down, false);
    EXPECT_EQ(map->GetView().scroll[1], 0.0f);
    EXPECT_EQ(map->GetView().cursor[1], 1008.0f);
    SWorldMapPad upLeft;
    // Zero is full deflection up and left, not rest; an untouched pad keeps its default stick
    // values.
    upLeft.stickX = upLeft.stickY = 0;
    // The way back is 1776 px of cursor and 1920 px of scroll, 231 frames at 16 px, so 400 frames
    // are enough even if a diagonal step is shorter on each axis.
    for (int i = 0; i < 400; ++i) map->MoveCursor(upLeft, false);
    EXPECT_EQ(map->GetView().cursor[0], 72.0f);
    EXPECT_EQ(map->GetView().cursor[1], 72.0f);
    EXPECT_EQ(map->GetView().scroll[0], 0.0f);
}

// The steps are 50, 50 and the remaining 20 px: the last one is cut so that the cursor lands on
// the target instead of passing it. A negative target means that no move is under way.
TEST_F(WorldMapSelectionTest, AnAutomaticMoveOfAHundredAndTwentyPixelsTakesThreeFrames) {
    map->SetCursor(700, 300);
    map->SetStickMoved(false);
    map->SetAutoTarget(820, 300);
    const float expected[] = {750, 800, 820};
    for (float x : expected) {
        map->MoveCursor({}, false);
        EXPECT_EQ(map->GetView().cursor[0], x);
        EXPECT_EQ(map->GetView().cursor[1], 300.0f);
    }
    EXPECT_LT(map->GetView().autoTarget[0], 0.0f) << "the target is cleared on landing";
    EXPECT_FLOAT_EQ(map->GetView().heading, 0.0f);
}

// The pad is at rest in all three calls, so any movement comes from the pull alone. It acts
// between one step (16 px) and 200 px: at 150 px the cursor gains 4.8 px, at 250 and at 10 it
// stays.
TEST_F(WorldMapSelectionTest, TheStickedCursorIsPulledTowardsANearbyLocation) {
    map->SetCursor(977 - 150, 597);
    map->SetStickMoved(true);
    map->MoveCursor({}, false);
    EXPECT_FLOAT_EQ(map->GetView().cursor[0], 977 - 150 + 0.3f * 16) << "0.3 of a step towards location 3";
    map->SetCursor(977 - 250, 597);
    map->MoveCursor({}, false);
    EXPECT_EQ(map->GetView().cursor[0], 977.0f - 250.0f) << "beyond 200 px at zoom 1.0 nothing pulls";
    map->SetCursor(977 - 10, 597);
    map->MoveCursor({}, false);
    EXPECT_EQ(map->GetView().cursor[0], 977.0f - 10.0f) << "closer than a step nothing pulls";
}

TEST_F(WorldMapSelectionTest, TheDpadFollowsNeighboursThenSearchesThenRefuses) {
    // 3's right neighbour is 5 (closed), whose right neighbour is 4 (opened, offering).
    Dungeon(3, 0, 0, {-1, -1, -1, 5});
    // Entry 3 of the neighbour list answers a press to the right and entry 1 a press down. The
    // walk goes on through the closed 5 because 5 has a neighbour of its own in the same
    // direction.
    Dungeon(5, 0, 0, {-1, -1, -1, 4});
    map->SetCursor(977, 597);
    map->FindNearestLocation();
    ASSERT_EQ(map->GetView().selected, 3);
    SWorldMapPad right;
    right.pressed = CUIWorldMapShow::kRightBit;
    EXPECT_TRUE(map->JumpByDpad(right));
    EXPECT_EQ(map->GetView().autoTarget[0], 1076.0f) << "the chain reached 4";
    EXPECT_EQ(map->GetView().autoTarget[1], 687.0f);

    // A chain through closed locations only falls back to the search: 4 lies down and
    // to the right of 3, so a press down finds it.
    Dungeon(3, 0, 0, {-1, 5, -1, -1});
    Dungeon(5, 0, 0, {-1, 6, -1, -1});
    // The target is cleared first, so that the 1076 expected below cannot be left over from the
    // jump to the right.
    map->SetAutoTarget(-1, -1);
    SWorldMapPad down;
    down.pressed = CUIWorldMapShow::kDownBit | CUIWorldMapShow::kUpBit; // down wins over up
    EXPECT_TRUE(map->JumpByDpad(down));
    EXPECT_EQ(map->GetView().autoTarget[0], 1076.0f);
    EXPECT_TRUE(scene.systemSounds.empty());

    SWorldMapPad up;
    up.pressed = CUIWorldMapShow::kUpBit;
    map->SetAutoTarget(-1, -1);
    // A refused press still returns true: the result tells that a direction was pressed, not that
    // a target was found. The refusal shows in the sound and in the target staying negative.
    EXPECT_TRUE(map->JumpByDpad(up));
    EXPECT_LT(map->GetView().autoTarget[0], 0.0f) << "nothing lies above";
    EXPECT_EQ(scene.systemSounds, std::vector<std::uint32_t>{4});
    EXPECT_FALSE(map->JumpByDpad({})) << "no press, no jump";
}

} // namespace wmaptest
