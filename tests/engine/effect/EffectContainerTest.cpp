/*
 * Checks how an effect container runs its clock, starts its children, hands commands down, loads
 * from memory and answers for its matrix. Most tests write a described container to bytes, load it
 * through OneContainer into a heap of their own, and then read the result from the container's
 * fields or from probe records that note what reached an item. Item families sit in a table shared
 * by the tests, so one has to be installed before the load and taken out afterwards. The last test
 * sends a command from inside a step, with its target passed through globals.
 */
#include "engine/effect/data/EffectParam.h"
#include "tests/engine/effect/EffectTestRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

using namespace fzgl;
using namespace effecttest;

// Takes the description by value so it can be moved into the file description. The caller owns the
// returned reference and gives it back with ReleaseEffectRef before the heap can read as empty.
CEffectObject* OneContainer(EffectHeap& heap, fixtures::EffectContainerDesc container) {
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(std::move(container));
    return LoadEffectObject(fixtures::WriteEffectData(desc), &heap.heap);
}

// The clock runs past the end time; an open-ended instance ends with its last live,
// active child.
TEST(EffectContainer, ClockAndFinish) {
    struct Case {
        const char* name;
        fixtures::EffectTimeDesc time;
        std::uint32_t children;
        std::uint32_t alive; // probe elements report live particles
        bool childActive;
        float dt;
        int steps;
        bool finished;
        float clock;
    };
    // The times are steps of 0.5, which a float holds exactly, so the clock can be compared with
    // EXPECT_EQ. Four steps reach 2.0, which equals the end time and already counts as finished;
    // six steps give 3.0, showing that the clock is not held at the end.
    const Case cases[] = {
        {"end 2: three steps", {0, 0, 2.0f, 1}, 0, 0, true, 0.5f, 3, false, 1.5f},
        {"end 2: four steps", {0, 0, 2.0f, 1}, 0, 0, true, 0.5f, 4, true, 2.0f},
        {"not clamped", {0, 0, 2.0f, 1}, 0, 0, true, 0.5f, 6, true, 3.0f},
        {"open, no children", {0, 0, -1.0f, 1}, 0, 0, true, 0.5f, 0, true, 0.0f},
        {"open, live child", {0, 0, -1.0f, 1}, 1, 1, true, 0.5f, 1, false, 0.5f},
        {"open, live but inactive child", {0, 0, -1.0f, 1}, 1, 1, false, 0.5f, 1, true, 0.5f},
        {"open, child without particles", {0, 0, -1.0f, 1}, 1, 0, true, 0.5f, 1, true, 0.5f},
        {"inactive: clock frozen", {0, 0, 2.0f, 0}, 0, 0, true, 0.5f, 3, true, 0.0f},
    };
    // Loading checks items against the installed family, so the probes have to be in place before
    // OneContainer runs and stay there while the container steps.
    ProbeFamilyScope probes(kElementTable);
    for (const Case& c : cases) {
        EffectHeap heap;
        fixtures::EffectContainerDesc desc = fixtures::MakeEffectContainer(c.children, c.time);
        for (auto& child : desc.children) {
            child.block.items[kElementTable] = {ProbeItem(c.alive)};
            // Bit 0 is the child's enabled bit. With it clear, a child that still reports a live
            // particle no longer keeps an open-ended instance running.
            child.state.flags = c.childActive ? 1 : 0;
        }
        CEffectObject* object = OneContainer(heap, desc);
        ASSERT_NE(object, nullptr) << c.name;
        CEffectContainer& container = object->Container(0);
        for (int i = 0; i < c.steps; ++i) container.Step(c.dt);
        EXPECT_EQ(IsEffectInstanceFinished(container), c.finished) << c.name;
        EXPECT_EQ(container.m_time, c.clock) << c.name;
        ReleaseEffectRef(object);
        // The heap is new for each case, so anything left here was leaked by this row.
        EXPECT_EQ(heap.Used(), 0u) << c.name;
    }
}

// With a delay of 1.0 the first step brings the clock to 0.5 and leaves the children alone. The
// second brings it to 1.0, sets bit 1 of the flags and passes its whole 0.5 on, so reaching the
// delay exactly is enough to start.
TEST(EffectContainer, ChildrenStartWithTheStepThatReachesTheDelay) {
    ProbeFamilyScope probes(kElementTable);
    EffectHeap heap;
    fixtures::EffectContainerDesc desc = fixtures::MakeEffectContainer(1, {0, 1.0f, -1.0f, 1});
    desc.children[0].block.items[kElementTable] = {ProbeItem()};
    CEffectObject* object = OneContainer(heap, desc);
    ASSERT_NE(object, nullptr);
    CEffectContainer& container = object->Container(0);
    const std::uint8_t* record = ProbeRecord(object, 0, 0, kElementTable, 0);
    container.Step(0.5f);
    EXPECT_EQ(container.m_flags & 2u, 0u);
    EXPECT_EQ(EffectF32(record + probe::kStepSum), 0.0f);
    container.Step(0.5f);
    EXPECT_EQ(container.m_flags & 2u, 2u);
    EXPECT_EQ(EffectF32(record + probe::kStepSum), 0.5f);
    ReleaseEffectRef(object);
}

// Commands reach children by index (0xFF: all, with the word unchanged) and items by
// index (0xFF: all); an index past either list drops the command.
TEST(EffectContainer, CommandsFanOutAndDropWhatTheyCannotAddress) {
    ProbeFamilyScope probes(kForceFieldTable);
    struct Case {
        std::uint32_t word;
        std::uint32_t expected[2][2]; // commands seen by child c, item k
    };
    // The top byte of the word picks the item and the next byte the child. 0x01FF9401 therefore
    // reaches item 1 of both children, 0xFF019401 both items of child 1, and 0x00009401 just item
    // 0 of child 0. The 0x94 byte leads to the force field table; with 0x96 or 0x90 in its place
    // no probe is reached.
    const Case cases[] = {
        {0xFFFF9401u, {{1, 1}, {1, 1}}},
        {0x01FF9401u, {{0, 1}, {0, 1}}},
        {0xFF019401u, {{0, 0}, {1, 1}}},
        {0x00009401u, {{1, 0}, {0, 0}}},
        {0xFF029401u, {{0, 0}, {0, 0}}}, // child 2 of 2
        {0x02FF9401u, {{0, 0}, {0, 0}}}, // item 2 of 2
        {0xFFFF9601u, {{0, 0}, {0, 0}}}, // no such table
        {0xFFFF9001u, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        EffectHeap heap;
        fixtures::EffectContainerDesc desc = fixtures::MakeEffectContainer(2);
        for (auto& child : desc.children) child.block.items[kForceFieldTable] = {ProbeItem(), ProbeItem()};
        CEffectObject* object = OneContainer(heap, desc);
        ASSERT_NE(object, nullptr);
        const std::uint64_t argument = 77;
        object->Container(0).SendCommand(c.word, &argument);
        for (std::uint32_t child = 0; child < 2; ++child) {
            for (std::uint32_t item = 0; item < 2; ++item) {
                const std::uint8_t* record = ProbeRecord(object, 0, child, kForceFieldTable, item);
                EXPECT_EQ(EffectU32(record + probe::kCommands), c.expected[child][item])
                    << std::hex << c.word << " child " << child << " item " << item;
                // The last word and argument mean something just for a record that was reached.
                // Comparing with the full word shows that the index bytes are not stripped on the
                // way down.
                if (c.expected[child][item]) {
                    EXPECT_EQ(EffectU32(record + probe::kLastWord), c.word);
                    EXPECT_EQ(EffectU32(record + probe::kLastArgument), 77u);
                }
            }
        }
        ReleaseEffectRef(object);
    }
}

TEST(EffectContainer, OwnCommandsAndTheChildBaseCommands) {
    EffectHeap heap;
    CEffectObject* object = OneContainer(heap, fixtures::MakeEffectContainer(2));
    ASSERT_NE(object, nullptr);
    CEffectContainer& container = object->Container(0);
    // Command 6: id 0 replaces row 3 only, id 1 the whole matrix.
    const Vector4 row{5, 6, 7, 1};
    // The argument goes through two addresses: the slot holds the address of the parameter record,
    // and the record holds the address of the row. Both have to stay alive until SendCommand
    // returns.
    S_EFFECT_PARAM_VALUE record = MakeEffectParamWord(0, 0x30010, reinterpret_cast<std::uintptr_t>(&row));
    std::uint64_t slot = reinterpret_cast<std::uintptr_t>(&record);
    // A mark outside row 3. It must survive the command with id 0 and is overwritten by the one
    // with id 1.
    container.m_localMatrix.m[0][1] = 9.0f;
    container.SendCommand(6, &slot);
    EXPECT_EQ(container.m_localMatrix.m[3][0], 5.0f);
    EXPECT_EQ(container.m_localMatrix.m[3][2], 7.0f);
    EXPECT_EQ(container.m_localMatrix.m[0][1], 9.0f);
    Matrix44 m{};
    m.m[1][1] = 2.0f;
    // The slot still holds the address of this record, so assigning a new value to the record is
    // enough to change what the next command reads.
    record = MakeEffectParamWord(1, 0x40040, reinterpret_cast<std::uintptr_t>(&m));
    container.SendCommand(6, &slot);
    EXPECT_EQ(std::memcmp(&container.m_localMatrix, &m, 64), 0);
    // 0x00FF8000 with 0 clears every child's enabled bit; 0x8007 and class 0x81 do nothing.
    slot = 0;
    // The two words without effect go first, while the enabled bits are still set. Sent after
    // 0x00FF8000 they would find the bits already clear, and the check could not tell whether they
    // had done anything.
    container.SendCommand(0x00FF8007u, &slot);
    container.SendCommand(0x00FF8100u, &slot);
    EXPECT_EQ(container.GetChild(0)->m_state.flags & 1u, 1u);
    container.SendCommand(0x00FF8000u, &slot);
    EXPECT_EQ(container.GetChild(0)->m_state.flags & 1u, 0u);
    EXPECT_EQ(container.GetChild(1)->m_state.flags & 1u, 0u);
    // SetActive(false) freezes the clock and finishes the instance; Start re-arms it.
    container.SendCommand(0, &slot);
    container.Step(1.0f);
    EXPECT_EQ(container.m_time, 0.0f);
    EXPECT_TRUE(IsEffectInstanceFinished(container));
    // Start also sets the children's enabled bits again, which the 0x00FF8000 command cleared
    // above.
    container.Start(0.0f);
    EXPECT_EQ(container.GetChild(1)->m_state.flags & 1u, 1u);
    ReleaseEffectRef(object);
    EXPECT_EQ(heap.Used(), 0u);
}

// A record whose second child is of another type keeps the first child and fails.
TEST(EffectContainer, LoadStopsAtAChildOfAnotherType) {
    EffectHeap heap;
    fixtures::EffectDataFile file = fixtures::WriteEffectDataFile({0x30303235u, 0, {fixtures::MakeEffectContainer(3)}});
    // The type word of a stored child lies kStoredEffectHeadBytes before its block. Three children
    // are written and the second is changed, so a loader that went on past the failure would show
    // a count other than 1.
    SetEffectU32(file.bytes.data() + file.blockAt[1] - kStoredEffectHeadBytes, 2);
    CEffectContainer container;
    EXPECT_EQ(container.LoadFromMemory(file.bytes.data() + file.containerAt[0], &heap.heap, nullptr), nullptr);
    EXPECT_EQ(container.m_childCount, 1u);
    // The failed load leaves the first child with the container, so it is freed here before the
    // heap is checked.
    container.DestroyChildren();
    EXPECT_EQ(heap.Used(), 0u);
}

TEST(EffectContainer, AnswersForItsWorldMatrixUnderAParent) {
    EffectHeap heap;
    fixtures::EffectContainerDesc desc = fixtures::MakeEffectContainer(0);
    // Element 12 is row 3, column 0, because translation sits in the last row: 3 * 4 + 0.
    desc.matrix[12] = 1.0f; // translation x 1
    CEffectObject* object = OneContainer(heap, desc);
    ASSERT_NE(object, nullptr);
    CEffectContainer& child = object->Container(0);
    CEffectContainer parent;
    parent.m_localMatrix.m[3][1] = 10.0f;
    Matrix44 out;
    // Without a parent the local matrix is the world matrix, so a pointer to it can be handed out.
    // Under a parent the world matrix is a product, which GetBoneMatrix writes to the caller's
    // copy, and the pointer form returns null.
    EXPECT_EQ(child.GetBoneMatrixPointer(0), &child.m_localMatrix);
    child.m_parent = &parent;
    child.GetBoneMatrix(0, &out);
    EXPECT_EQ(out.m[3][0], 1.0f);
    EXPECT_EQ(out.m[3][1], 10.0f);
    EXPECT_EQ(child.GetBoneMatrixPointer(0), nullptr);
    child.GetBoneMatrixInverse(0, &out);
    EXPECT_EQ(out.m[3][0], -1.0f);
    EXPECT_EQ(out.m[3][1], -10.0f);
    // The argument names the parent to let go of, not the child. Passing the container itself
    // matches no parent and changes nothing.
    EXPECT_FALSE(object->DetachFromParent(&child));
    EXPECT_TRUE(object->DetachFromParent(&parent));
    EXPECT_EQ(child.m_parent, nullptr);
    ReleaseEffectRef(object);
}

// Steps and commands of one container come from one thread at a time; the same thread
// may command it from inside a step, another thread may not.
CEffectContainer* g_contestedContainer = nullptr;
// The step callback captures nothing, so this choice and the target container reach it through
// globals. Both must be set before Step is called.
bool g_commandFromAnotherThread = false;

void CommandContestedContainer() {
    const std::uint64_t off = 0;
    g_contestedContainer->SendCommand(0x00FF8000u, &off);
}

// The family is a function-local static because its address is handed to the install call and must
// stay valid for as long as it is installed.
const S_PARTICLE_ITEM_FAMILY& ContestingFamily() {
    static const S_PARTICLE_ITEM_FAMILY family = [] {
        S_PARTICLE_ITEM_FAMILY f{};
        f.minRecordSize = probe::kBytes;
        f.kindCount = 1;
        f.step = [](std::uint8_t*, float) {
            if (!g_commandFromAnotherThread) return CommandContestedContainer();
            // The join keeps the outer step open until the other thread has sent its command, so
            // the two are sure to overlap.
            std::thread other(CommandContestedContainer);
            other.join();
        };
        return f;
    }();
    return family;
}

// Installs the family before the load, since the verifier needs it, and removes it after the step
// so that later tests do not run its callback.
void StepContestedEffect(bool fromAnotherThread) {
    InstallParticleItemFamily(kElementTable, &ContestingFamily());
    EffectHeap heap;
    fixtures::EffectContainerDesc desc = fixtures::MakeEffectContainer(1);
    desc.children[0].block.items[kElementTable] = {ProbeItem()};
    CEffectObject* object = OneContainer(heap, desc);
    g_contestedContainer = &object->Container(0);
    g_commandFromAnotherThread = fromAnotherThread;
    object->Container(0).Step(0.5f);
    InstallParticleItemFamily(kElementTable, nullptr);
    ReleaseEffectRef(object);
}

TEST(EffectContainerDeathTest, ASecondThreadInsideAStepIsStopped) {
    // The command from the stepping thread itself must return normally. This half runs in every
    // build, the death check just where NDEBUG is not defined.
    StepContestedEffect(false);
#ifndef NDEBUG
    // This style runs the death test in a freshly started process instead of a bare fork, which
    // suits a statement that starts a thread of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(StepContestedEffect(true), "two threads at once");
#endif
}

} // namespace
