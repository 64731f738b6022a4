/*
 * Holds the fixed description of model kinds 2, 4, 22 and 24 as constant rows of links and
 * effectors, and hands them out by kind. The solver reads the link rows when it builds a tree, and
 * the effector rows say what a solve of that tree pulls on. The two sets are tied by position: an
 * effector's link is an index into the link rows of the same kind, so inserting, removing or
 * reordering rows means renumbering the effectors. Another kind gets null and a count of 0, but
 * still a tolerance.
 */
#include "game/action/model/FbIkTables.h"

#include "game/action/model/FbIkImpulses.h"

namespace {

// Short names keep a row on one line. kD asks RegisterLinkTree to measure the length in the pose
// between the row's two joints; kR marks the root, kH a hinge with two limits, and kL a joint with
// four limits plus a lower and an upper bound.
constexpr float kD = FbIkLinkRow::kDistance;
constexpr std::uint8_t kR = FbIkLinkRow::kRoot;
constexpr std::uint8_t kH = FbIkLinkRow::kHinge;
constexpr std::uint8_t kL = FbIkLinkRow::kLimited;

// Hips, legs, spine, arms, head: the human body of kind 2.
constexpr FbIkLinkRow kKind2[18] = {
    {2, 2, 20, 19, 30, true, {}, kAxisNY, kAxisPX, 18.7f, kR, {}, 0, 0},
    {3, 5, kD, 13, 13, true, {}, kAxisNY, kAxisPX, 11.1f, kL, {0.25f, 0.25f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {4, 6, kD, 13, 13, true, {}, kAxisNY, kAxisPX, 11.1f, kL, {0.25f, 0.25f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {10, 12, kD, 19, 30, true, {}, kAxisPY, kAxisPX, 4.0f, kL, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {12, 12, -1, 19, 30, true, {}, kAxisPY, kAxisPX, 4.0f, kL, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {5, 7, kD, 11, 11, true, {}, kAxisNY, kAxisPX, 5.1f, kH, {0.05f, 0.9f}, 0, 0},
    {6, 8, kD, 11, 11, true, {}, kAxisNY, kAxisPX, 5.1f, kH, {0.05f, 0.9f}, 0, 0},
    {14, 16, kD, 10, 15, true, {}, kAxisPX, kAxisPZ, 11.1f, kL, {0.1f, 0.1f, 0.1f, 0.1f}, -0.1f, 0.1f},
    {15, 17, kD, 10, 15, true, {}, kAxisNX, kAxisPZ, 11.1f, kL, {0.1f, 0.1f, 0.1f, 0.1f}, -0.1f, 0.1f},
    {7, 7, 25, 6, 10, true, {}, kAxisPZ, kAxisPX, 1.0f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {8, 8, 25, 6, 10, true, {}, kAxisPZ, kAxisPX, 1.0f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {13, 13, 30, 18, 12, true, {}, kAxisPZ, kAxisPX, 3.9f, kL, {0.25f, 0.25f, 0.25f, 0.25f}, -0.25f, 0.25f},
    {16, 18, kD, 8, 8, true, {}, kAxisPX, kAxisPY, 2.7f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {17, 19, kD, 8, 8, true, {}, kAxisNX, kAxisPY, 2.7f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {18, 16, kD, 8, 8, true, {}, kAxisPX, kAxisPY, 1.6f, kH, {0.05f, 0.9f}, 0, 0},
    {19, 17, kD, 8, 8, true, {}, kAxisNX, kAxisPY, 1.6f, kH, {0.05f, 0.9f}, 0, 0},
    {20, 20, 11, 8, 5, true, {}, kAxisPX, kAxisPY, 0.5f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {21, 21, 11, 8, 5, true, {}, kAxisNX, kAxisPY, 0.5f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
};

// The root comes first because RegisterLinkTree gives row 0 no joint description. Distance works
// in either direction: row 13 measures from joint 17 to 19 and row 15 from 19 to 17, so both links
// get the same length. Rows 5 and 6 are this kind's hinges, with limits of 0.05 and 0.9 of pi, or
// 9 and 162 degrees. A table may have at most 25 rows, the size of the solver's frame and bone
// arrays, and kind 22 already uses them up.
constexpr FbIkLinkRow kKind4[19] = {
    {2, 2, 20, 19, 30, true, {}, kAxisNY, kAxisPX, 18.7f, kR, {}, 0, 0},
    {3, 7, kD, 13, 13, true, {}, kAxisNY, kAxisPX, 11.1f, kL, {0.25f, 0.25f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {4, 8, kD, 13, 13, true, {}, kAxisNY, kAxisPX, 11.1f, kL, {0.25f, 0.25f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {9, 10, kD, 19, 30, true, {}, kAxisPY, kAxisPX, 4.0f, kL, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {10, 13, kD, 19, 30, true, {}, kAxisPY, kAxisPX, 4.0f, kL, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {7, 11, kD, 11, 11, true, {}, kAxisNY, kAxisPX, 5.1f, kH, {0.05f, 0.9f}, 0, 0},
    {8, 12, kD, 11, 11, true, {}, kAxisNY, kAxisPX, 5.1f, kH, {0.05f, 0.9f}, 0, 0},
    {15, 17, kD, 10, 15, true, {}, kAxisPX, kAxisPZ, 11.1f, kL, {0.1f, 0.1f, 0.1f, 0.1f}, -0.1f, 0.1f},
    {16, 18, kD, 10, 15, true, {}, kAxisNX, kAxisPZ, 11.1f, kL, {0.1f, 0.1f, 0.1f, 0.1f}, -0.1f, 0.1f},
    {11, 11, 25, 6, 10, true, {}, kAxisPZ, kAxisPX, 1.0f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {12, 12, 25, 6, 10, true, {}, kAxisPZ, kAxisPX, 1.0f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {13, 14, kD, 19, 30, true, {}, kAxisPY, kAxisPX, 3.0f, kL, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {14, 14, 30, 18, 12, true, {}, kAxisPZ, kAxisPX, 3.9f, kL, {0.25f, 0.25f, 0.25f, 0.25f}, -0.25f, 0.25f},
    {17, 19, kD, 8, 8, true, {}, kAxisPX, kAxisPZ, 2.7f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {18, 20, kD, 8, 8, true, {}, kAxisNX, kAxisPZ, 2.7f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {19, 17, kD, 8, 8, true, {}, kAxisPX, kAxisPY, 1.6f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {20, 18, kD, 8, 8, true, {}, kAxisNX, kAxisPY, 1.6f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {23, 23, 11, 8, 5, true, {}, kAxisPX, kAxisPY, 0.5f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {24, 24, 11, 8, 5, true, {}, kAxisNX, kAxisPY, 0.5f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
};

// The large body with a tail (joints 28-32).
constexpr FbIkLinkRow kKind22[25] = {
    {2, 2, 84, 66, 40, false, {0, 0, 0}, kAxisNZ, kAxisPX, 18.7f, kR, {}, 0, 0},
    {11, 12, 65, 58, 51, false, {0, -7, 37}, kAxisPZ, kAxisPX, 4.0f, kL, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {3, 5, 24, 42, 24, true, {}, kAxisNY, kAxisPX, 11.1f, kL, {0.25f, 0.25f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {4, 6, 24, 42, 24, true, {}, kAxisNY, kAxisPX, 11.1f, kL, {0.25f, 0.25f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {12, 13, 36, 36, 31, false, {0, 0, 43}, kAxisPZ, kAxisPX, 4.0f, kL, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {5, 7, 20, 36, 20, true, {}, kAxisNY, kAxisPX, 5.1f, kH, {0.05f, 0.4f}, 0, 0},
    {6, 8, 20, 36, 20, true, {}, kAxisNY, kAxisPX, 5.1f, kH, {0.05f, 0.4f}, 0, 0},
    {7, 7, 29, 29, 12, true, {}, kAxisPZ, kAxisPX, 1.0f, kL, {0.1f, 0.1f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {8, 8, 29, 29, 12, true, {}, kAxisPZ, kAxisPX, 1.0f, kL, {0.1f, 0.1f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {16, 18, 28, 20, 8, true, {}, kAxisPX, kAxisPZ, 11.1f, kL, {0.1f, 0.1f, 0.1f, 0.1f}, -0.1f, 0.1f},
    {17, 19, 28, 20, 8, true, {}, kAxisNX, kAxisPZ, 11.1f, kL, {0.1f, 0.1f, 0.1f, 0.1f}, -0.1f, 0.1f},
    {18, 20, 38, 15, 15, true, {}, kAxisPX, kAxisPY, 5.1f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {19, 21, 38, 15, 15, true, {}, kAxisNX, kAxisPY, 5.1f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {20, 22, 25, 12, 12, true, {}, kAxisPX, kAxisPZ, 2.7f, kH, {0.05f, 0.4f}, 0, 0},
    {21, 23, 25, 12, 12, true, {}, kAxisNX, kAxisPZ, 2.7f, kH, {0.05f, 0.4f}, 0, 0},
    {22, 22, 27, 10, 27, true, {}, kAxisPX, kAxisPY, 1.0f, kL, {0.1f, 0.1f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {23, 23, 27, 10, 27, true, {}, kAxisNX, kAxisPY, 1.0f, kL, {0.1f, 0.1f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {13, 14, 35, 40, 35, false, {0, 0, 0}, kAxisPZ, kAxisPX, 10.9f, kL, {-0.5f, 0.5f, -0.5f, 0.5f}, -0.5f, 0.5f},
    {14, 15, 32, 32, 46, false, {0, 0, 13}, kAxisPZ, kAxisPX, 10.9f, kL, {-0.5f, 0.5f, -0.5f, 0.5f}, -0.5f, 0.5f},
    {15, 15, 30, 30, 64, false, {0, 0, 40}, kAxisPZ, kAxisPX, 10.9f, kL, {-0.5f, 0.5f, -0.5f, 0.5f}, -0.5f, 0.5f},
    {28, 29, 40, 40, 64, false, {0, 0, 0}, kAxisNZ, kAxisPX, 5.1f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {29, 30, 28, 28, 52, false, {0, 0, 0}, kAxisNZ, kAxisPX, 5.1f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {30, 31, 25, 25, 42, false, {0, 0, 0}, kAxisNZ, kAxisPX, 5.1f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {31, 32, 15, 15, 45, false, {0, 0, 0}, kAxisNZ, kAxisPX, 5.1f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {32, 32, 10, 10, 37, false, {0, 0, 0}, kAxisNZ, kAxisPX, 5.1f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
};

// Every link weighs the same.
constexpr FbIkLinkRow kKind24[20] = {
    {2, 2, 20, 19, 30, true, {}, kAxisNY, kAxisPX, 1.0f, kR, {}, 0, 0},
    {3, 5, kD, 13, 13, true, {}, kAxisNY, kAxisPX, 1.0f, kL, {0.25f, 0.25f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {4, 6, kD, 13, 13, true, {}, kAxisNY, kAxisPX, 1.0f, kL, {0.25f, 0.25f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {9, 10, kD, 19, 30, true, {}, kAxisPY, kAxisPX, 1.0f, kL, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {10, 11, kD, 19, 30, true, {}, kAxisPY, kAxisPX, 1.0f, kL, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {11, 11, -1, 19, 30, true, {}, kAxisPY, kAxisPX, 1.0f, kL, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {5, 7, kD, 11, 11, true, {}, kAxisNY, kAxisPX, 1.0f, kH, {0.05f, 0.9f}, 0, 0},
    {6, 8, kD, 11, 11, true, {}, kAxisNY, kAxisPX, 1.0f, kH, {0.05f, 0.9f}, 0, 0},
    {14, 16, kD, 10, 15, true, {}, kAxisPX, kAxisPY, 1.0f, kL, {0.1f, 0.1f, 0.1f, 0.1f}, -0.1f, 0.1f},
    {15, 17, kD, 10, 15, true, {}, kAxisNX, kAxisPY, 1.0f, kL, {0.1f, 0.1f, 0.1f, 0.1f}, -0.1f, 0.1f},
    {12, 12, -1, 19, 30, true, {}, kAxisPY, kAxisPX, 1.0f, kL, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {13, 13, 30, 18, 12, true, {}, kAxisPZ, kAxisPX, 1.0f, kL, {0.25f, 0.25f, 0.25f, 0.25f}, -0.25f, 0.25f},
    {16, 18, kD, 8, 8, true, {}, kAxisPX, kAxisPY, 1.0f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {17, 19, kD, 8, 8, true, {}, kAxisNX, kAxisPY, 1.0f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {18, 20, kD, 8, 8, true, {}, kAxisPX, kAxisPY, 1.0f, kH, {0.05f, 0.9f}, 0, 0},
    {19, 21, kD, 8, 8, true, {}, kAxisNX, kAxisPY, 1.0f, kH, {0.05f, 0.9f}, 0, 0},
    {20, 20, 11, 8, 5, true, {}, kAxisPX, kAxisPY, 1.0f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {21, 21, 11, 8, 5, true, {}, kAxisNX, kAxisPY, 1.0f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {7, 7, -1, 11, 11, true, {}, kAxisNY, kAxisPX, 1.0f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {8, 8, -1, 11, 11, true, {}, kAxisNY, kAxisNX, 1.0f, kL, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
};

// A row reads link, kind, rotation impulse, impulse, with -1 for none. {11, 0, 0, -1} takes link
// row 11, joint 13, holds its position and turns it by impulse 0. {3, 1, -1, 1} takes row 3, joint
// 10, and pulls on it just while impulse 1 has a step to give. Impulse 6 appears in none of the
// tables, because the centre of mass reaches SolveOwner as an argument of its own.
constexpr FbIkEffector kEffectors2[] = {{11, 0, 0, -1}, {3, 1, -1, 1}, {16, 4, -1, -1}, {17, 5, -1, -1},
                                        {12, 2, -1, 2}, {13, 3, -1, 3}, {9, 8, -1, 4},  {10, 9, -1, 5}};
// Uses impulses 0 to 5 like kind 2, but on this kind's rows: the turn goes to row 12, joint 14.
// Rows 17 and 18, joints 23 and 24, are held in position as well as orientation, where kind 2
// holds just the orientation of its rows 16 and 17.
constexpr FbIkEffector kEffectors4[] = {{12, 0, 0, -1}, {3, 1, -1, 1}, {13, 2, -1, 2}, {14, 3, -1, 3},
                                        {9, 8, -1, 4},  {10, 9, -1, 5}, {17, 6, -1, -1}, {18, 7, -1, -1}};
// Impulses 1 to 3 have no row here, so a push on them moves nothing through this table. Links 21
// and 23, joints 29 and 31 of the tail, keep their orientation, while the tail links without a row
// are left to the solve.
constexpr FbIkEffector kEffectors22[] = {{7, 8, -1, 4},   {8, 9, -1, 5},   {15, 6, -1, -1}, {16, 7, -1, -1},
                                         {19, 0, 0, -1}, {21, 4, -1, -1}, {23, 4, -1, -1}};
// The longest list, and the one with the most targets: the five effectors of kinds 0, 6, 7, 8 and
// 9 give two and the other five one, so up to 15 of the 25 the solver has room for. Rows 4 and 5,
// joints 10 and 11, hold their orientation while impulse 1 pushes row 3, joint 9.
constexpr FbIkEffector kEffectors24[] = {{11, 0, 0, -1}, {3, 1, -1, 1},   {12, 2, -1, 2}, {13, 3, -1, 3},
                                         {18, 8, -1, 4}, {19, 9, -1, 5},  {16, 6, -1, -1}, {17, 7, -1, -1},
                                         {4, 4, -1, -1}, {5, 4, -1, -1}};

// N comes from the array's type, so the count follows when a row is added. The returned pointer
// stays valid for the whole run because the tables have static storage.
template <class T, std::uint32_t N> const T* TableOf(const T (&rows)[N], std::uint32_t* count) {
    *count = N;
    return rows;
}

} // namespace

// count is written on every path and must not be null. RegisterLinkTree takes a null table as
// nothing to build and leaves the record without a tree.
const FbIkLinkRow* FbIkLinkTable(std::int32_t kind, std::uint32_t* count) {
    switch (kind) {
    case 2: return TableOf(kKind2, count);
    case 4: return TableOf(kKind4, count);
    case 22: return TableOf(kKind22, count);
    case 24: return TableOf(kKind24, count);
    default: *count = 0; return nullptr;
    }
}

// The rows index FbIkLinkTable of the same kind, so both calls need the same value. With a count
// of 0 the solver's effector loop never touches the null pointer.
const FbIkEffector* FbIkEffectorTable(std::int32_t kind, std::uint32_t* count) {
    switch (kind) {
    case 2: return TableOf(kEffectors2, count);
    case 4: return TableOf(kEffectors4, count);
    case 22: return TableOf(kEffectors22, count);
    case 24: return TableOf(kEffectors24, count);
    default: *count = 0; return nullptr;
    }
}

// RegisterLinkTree copies the result into the root's translation weights when it builds, so a
// change here reaches a tree at its next build. Kind 24 lies a hundred times below and kind 22 ten
// times above the value of the rest, which includes kinds without a table.
float FbIkSolverTolerance(std::int32_t kind) {
    if (kind == 24) return 0.000001f;
    if (kind == 22) return 0.001f;
    return 0.0001f;
}

// Works on whole numbers, so the match below is exact. The order of the arguments decides the
// sign: codes 0 and 1 (+x, +y) give (0, 0, 1), code 2, while 1 and 0 give (0, 0, -1), code 5.
std::uint8_t CrossAxisIndex(std::uint8_t a, std::uint8_t b) {
    static constexpr std::int8_t kAxes[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    // Tested before the codes index the six rows. The answer is the same as for a true -z.
    if (a > kAxisNZ || b > kAxisNZ) return kAxisNZ;
    const std::int8_t* u = kAxes[a];
    const std::int8_t* v = kAxes[b];
    const std::int32_t c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // The last row isn't compared, since leaving the loop returns its code anyway. Parallel axes
    // end there too: their product (0, 0, 0) matches no row, so a caller that has to tell them
    // from -z must compare its inputs.
    for (std::uint8_t k = 0; k < kAxisNZ; ++k)
        if (c[0] == kAxes[k][0] && c[1] == kAxes[k][1] && c[2] == kAxes[k][2]) return k;
    return kAxisNZ;
}
