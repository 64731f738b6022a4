// The cloth workers: every posted job runs once on a worker, a full queue holding the poster,
// and the posting channel's pending count returns to zero only when all have run.
#include "engine/model/ClothChannel.h"
#include "engine/model/ClothStepThreads.h"
#include "engine/core/Resource.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelObjectChannel.h"
#include "platform/Thread.h"
#include "tests/engine/model/ModelRig.h"
#include "tools/datagen/CharacterModel.h"

#include <cstring>

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<std::uint32_t> g_steps{0};
std::atomic<float> g_stepSum{0.0f};

void CountStep(fzgl::CClothObjectSet* /*set*/, std::uint32_t /*drawGroup*/, float timeStep,
               fzgl::S_CLOTH_WORKER_ARENA* /*arena*/) {
    g_steps.fetch_add(1);
    float sum = g_stepSum.load();
    while (!g_stepSum.compare_exchange_weak(sum, sum + timeStep)) {
    }
}

TEST(ClothChannel, EveryPostedJobRunsOnceAndThePendingCountDrains) {
    g_steps = 0;
    g_stepSum = 0.0f;
    fzgl::InstallClothStep(&CountStep);
    // Room for 8 jobs in flight: the poster waits for the workers to take the rest.
    fzgl::CClothChannel* channel = fzgl::CClothChannel::Create(8, 4, 3);
    ASSERT_NE(channel, nullptr);
    std::atomic<std::uint32_t> pending{0};
    auto* set = reinterpret_cast<fzgl::CClothObjectSet*>(std::uintptr_t{0x1000});
    for (int i = 0; i < 200; ++i) channel->PostWork(fzgl::S_CLOTH_JOB{set, 0.5f, 0, nullptr, nullptr, &pending});
    while (pending.load() != 0) plat::YieldThread();
    EXPECT_EQ(g_steps.load(), 200u);
    EXPECT_EQ(g_stepSum.load(), 100.0f);
    EXPECT_EQ(channel->CompletedJobs(), 200u);
    EXPECT_EQ(channel->PosterJobs(), 0u) << "a full queue waits; it never runs a job on the poster";
    // A job without a set completes without a step.
    channel->PostWork(fzgl::S_CLOTH_JOB{nullptr, 1.0f, 0, nullptr, nullptr, &pending});
    channel->Release();
    EXPECT_EQ(pending.load(), 0u) << "jobs left at the end still complete";
    EXPECT_EQ(g_steps.load(), 200u);
    fzgl::InstallClothStep(nullptr);
}

// The thread each step ran on, and how long a step takes.
struct SThreadProbe {
    std::atomic<std::uint32_t> runs{0};
    std::atomic<std::uint32_t> threads[64] = {};
    std::uint32_t sleepMs = 0;
};

void RecordThread(fzgl::CClothObjectSet* set, std::uint32_t /*drawGroup*/, float /*timeStep*/,
                  fzgl::S_CLOTH_WORKER_ARENA* /*arena*/) {
    auto* probe = reinterpret_cast<SThreadProbe*>(set);
    if (probe->sleepMs != 0) plat::SleepMs(probe->sleepMs);
    const std::uint32_t i = probe->runs.fetch_add(1);
    if (i < 64) probe->threads[i].store(plat::GetCurrentThreadId());
}

// A one-job queue behind a slow worker: the poster waits for room rather than running
// the job itself, so every job runs on the worker.
TEST(ClothChannel, FullQueueHoldsThePosterUntilTheWorkerTakesAJob) {
    fzgl::InstallClothStep(&RecordThread);
    fzgl::CClothChannel* channel = fzgl::CClothChannel::Create(1, 1, 3);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->WorkerCount(), 1u);
    SThreadProbe probe;
    probe.sleepMs = 2;
    std::atomic<std::uint32_t> pending{0};
    auto* set = reinterpret_cast<fzgl::CClothObjectSet*>(&probe);
    for (int i = 0; i < 12; ++i) channel->PostWork(fzgl::S_CLOTH_JOB{set, 0.1f, 0, nullptr, nullptr, &pending});
    while (pending.load() != 0) plat::YieldThread();
    ASSERT_EQ(probe.runs.load(), 12u);
    for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(probe.threads[i].load(), channel->WorkerThreadId(0)) << "job " << i;
    EXPECT_NE(channel->WorkerThreadId(0), plat::GetCurrentThreadId());
    EXPECT_EQ(channel->PosterJobs(), 0u);
    channel->Release();
    fzgl::InstallClothStep(nullptr);
}

// A channel that started no worker still runs what it is given, where it is posted: a
// job nobody ran would hold its model channel's hand-over for ever.
TEST(ClothChannel, WithoutWorkersJobsRunOnThePoster) {
    fzgl::InstallClothStep(&RecordThread);
    fzgl::CClothChannel* channel = fzgl::CClothChannel::Create(4, 0, 3);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->WorkerCount(), 0u);
    SThreadProbe probe;
    std::atomic<std::uint32_t> pending{0};
    for (int i = 0; i < 6; ++i)
        channel->PostWork(fzgl::S_CLOTH_JOB{reinterpret_cast<fzgl::CClothObjectSet*>(&probe), 0.1f, 0, nullptr, nullptr, &pending});
    EXPECT_EQ(pending.load(), 0u);
    EXPECT_EQ(probe.runs.load(), 6u);
    EXPECT_EQ(probe.threads[5].load(), plat::GetCurrentThreadId());
    EXPECT_EQ(channel->PosterJobs(), 6u);
    channel->Release();
    fzgl::InstallClothStep(nullptr);
}

// A step that counts itself as an actor's set step where it runs, as the cloth library's
// set steps do.
void LedgerStep(fzgl::CClothObjectSet* /*set*/, std::uint32_t /*drawGroup*/, float /*timeStep*/,
                fzgl::S_CLOTH_WORKER_ARENA* /*arena*/) {
    fzgl::RecordClothSetStep(false);
}

// Steps run by the channel's workers count as on the cloth workers; the same steps run on
// the poster (a channel without workers) count as elsewhere, and so does a stage set's
// step on a thread that never said it is the battle's step thread.
TEST(ClothChannel, EachStepIsCountedByTheThreadThatRanIt) {
    fzgl::InstallClothStep(&LedgerStep);
    const fzgl::S_CLOTH_STEP_THREADS before = fzgl::ReadClothStepThreads();
    std::atomic<std::uint32_t> pending{0};
    // The channel runs no step without a set; the step here never reads it.
    int set = 0;
    const auto post = [&](fzgl::CClothChannel* channel, int jobs) {
        for (int i = 0; i < jobs; ++i)
            channel->PostWork(fzgl::S_CLOTH_JOB{reinterpret_cast<fzgl::CClothObjectSet*>(&set), 0.1f, 0, nullptr, nullptr, &pending});
        while (pending.load() != 0) plat::SleepMs(1);
    };
    fzgl::CClothChannel* workers = fzgl::CClothChannel::Create(8, 2, 3);
    ASSERT_NE(workers, nullptr);
    ASSERT_EQ(workers->WorkerCount(), 2u);
    post(workers, 5);
    workers->Release();
    fzgl::CClothChannel* inline_ = fzgl::CClothChannel::Create(8, 0, 3);
    ASSERT_NE(inline_, nullptr);
    post(inline_, 3);
    inline_->Release();
    fzgl::RecordClothSetStep(true);
    fzgl::DeclareClothStepThread(fzgl::EClothStepThread::BattleStep);
    fzgl::RecordClothSetStep(true);
    fzgl::RecordClothSetStep(false);
    fzgl::DeclareClothStepThread(fzgl::EClothStepThread::Other);
    const fzgl::S_CLOTH_STEP_THREADS after = fzgl::ReadClothStepThreads();
    EXPECT_EQ(after.actorOnWorkers - before.actorOnWorkers, 5u);
    EXPECT_EQ(after.actorElsewhere - before.actorElsewhere, 4u);
    EXPECT_EQ(after.stageOnBattleStep - before.stageOnBattleStep, 1u);
    EXPECT_EQ(after.stageElsewhere - before.stageElsewhere, 1u);
    fzgl::InstallClothStep(nullptr);
}

// A step that reaches 24 KiB down its stack (bytes the compiler cannot drop).
void DeepStep(fzgl::CClothObjectSet* /*set*/, std::uint32_t /*drawGroup*/, float /*timeStep*/,
              fzgl::S_CLOTH_WORKER_ARENA* /*arena*/) {
    volatile std::uint8_t deep[24 * 1024];
    for (std::size_t i = 0; i < sizeof(deep); i += 64) deep[i] = static_cast<std::uint8_t>(i);
    g_steps.fetch_add(1 + deep[64] * 0u);
}

// Waits up to a second for a mark a worker reads once its queue runs dry.
template <typename Read>
std::uint64_t MarkOnceRead(Read read, std::uint64_t atLeast) {
    for (int i = 0; i < 1000 && read() < atLeast; ++i) plat::SleepMs(1);
    return read();
}

// The workers' stack high-water marks: as deep as the deepest step went, inside what the
// thread was given.
TEST(ClothChannel, TheWorkersStackHighWaterCoversTheDeepestStep) {
    g_steps = 0;
    fzgl::InstallClothStep(&DeepStep);
    fzgl::CClothChannel* cloth = fzgl::CClothChannel::Create(8, 2, 3);
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->StackHighWater(), 0u) << "no job has run";
    std::atomic<std::uint32_t> pending{0};
    auto* set = reinterpret_cast<fzgl::CClothObjectSet*>(std::uintptr_t{0x1000});
    for (int i = 0; i < 6; ++i) cloth->PostWork(fzgl::S_CLOTH_JOB{set, 0.1f, 0, nullptr, nullptr, &pending});
    while (pending.load() != 0) plat::YieldThread();
    std::uintptr_t low = 0, high = 0;
    if (plat::GetCurrentThreadStack(&low, &high)) {
        const std::uint64_t mark = MarkOnceRead([&] { return cloth->StackHighWater(); }, 24 * 1024);
        EXPECT_GE(mark, 24u * 1024u);
#if !defined(__SANITIZE_THREAD__) // the thread checker's stacks are not the reservation
        EXPECT_LT(mark, fzgl::kClothWorkerStackBytes);
#endif
    }
    // The model worker's mark, read after each half it gives back.
    fzgl::ModelChannelConfig config;
    config.stackSize = 0x10000;
    fzgl::CModelObjectChannel* models =
        fzgl::CModelObjectChannel::Create(fzgl::ModelCommandBudget::ForModels(2), cloth, config, nullptr);
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(models->StackBytes(), 0x10000u);
    std::uint8_t* command = models->WriteHalf()->buffer;
    std::memset(command, 0, fzgl::kModelCommandHeadBytes);
    models->WriteHalf()->used.store(fzgl::kModelCommandHeadBytes);
    models->WriteHalf()->count.store(1);
    models->SwapAndSignal();
    models->SwapAndSignal();
    if (low != 0) {
        const std::uint64_t mark = MarkOnceRead([&] { return models->StackHighWater(); }, 1);
        EXPECT_GT(mark, 0u);
#if !defined(__SANITIZE_THREAD__)
        EXPECT_LT(mark, 0x10000u);
#endif
    }
    models->Destroy();
    cloth->Release();
    fzgl::InstallClothStep(nullptr);
}

// The game's model worker stack (a sanitizer build's thread storage leaves no room
// in the smaller default).
fzgl::ModelChannelConfig GameModelChannel() {
    fzgl::ModelChannelConfig config;
    config.stackSize = 0x10000;
    return config;
}

// Writes a command whose one code hands `set` to the cloth channel.
void WriteClothCommand(fzgl::ModelCommandHalf* half, const void* set) {
    std::uint8_t* command = half->buffer + half->used.load();
    std::memset(command, 0, fzgl::kModelCommandHeadBytes + 16);
    command[fzgl::kModelCommandCodeOffset] = 13;
    const std::uint64_t word = reinterpret_cast<std::uintptr_t>(set);
    const float step = 0.25f;
    std::memcpy(command + fzgl::kModelCommandHeadBytes, &word, 8);
    std::memcpy(command + fzgl::kModelCommandHeadBytes + 8, &step, 4);
    half->used.fetch_add(fzgl::kModelCommandHeadBytes + 16);
    half->count.fetch_add(1);
}

// A half of one command runs on the model worker (its cloth job, on a channel without
// cloth workers, runs where the model worker posts it); swaps with nothing written wake
// nobody, and the worker is still there for the next written half.
TEST(ModelChannel, EveryWrittenHalfRunsOnTheWorkerAndEmptySwapsSignalNothing) {
    fzgl::InstallClothStep(&RecordThread);
    fzgl::CClothChannel* cloth = fzgl::CClothChannel::Create(4, 0, 3);
    ASSERT_NE(cloth, nullptr);
    fzgl::CModelObjectChannel* models =
        fzgl::CModelObjectChannel::Create(fzgl::ModelCommandBudget::ForModels(2), cloth, GameModelChannel(), nullptr);
    ASSERT_NE(models, nullptr);
    models->SwapAndSignal();
    models->SwapAndSignal();
    EXPECT_EQ(models->ExecutedCommands(), 0u);
    SThreadProbe probe;
    WriteClothCommand(models->WriteHalf(), &probe);
    models->SwapAndSignal();
    models->SwapAndSignal(); // waits for the half and its cloth job
    EXPECT_EQ(models->ExecutedCommands(), 1u);
    ASSERT_EQ(probe.runs.load(), 1u);
    EXPECT_EQ(probe.threads[0].load(), models->WorkerThreadId());
    EXPECT_NE(probe.threads[0].load(), plat::GetCurrentThreadId());
    EXPECT_EQ(models->PostedClothJobs(), 1u);
    models->Destroy();
    cloth->Release();
    fzgl::InstallClothStep(nullptr);
}

class ModelChannelOperations : public ModelRig {};

// The joint-matrix combine through a command gives the very bytes of the direct call,
// for every mode (an unknown one leaves the joints).
TEST_F(ModelChannelOperations, CombineJointMatricesMatchesTheDirectCall) {
    fzgl::CModelData* data = Load(datagen::CharacterModel());
    ASSERT_NE(data, nullptr);
    fzgl::CModelObjectChannel* models =
        fzgl::CModelObjectChannel::Create(fzgl::ModelCommandBudget::ForModels(2), nullptr, GameModelChannel(), nullptr);
    ASSERT_NE(models, nullptr);
    constexpr std::uint32_t n = datagen::kCharacterJointCount;
    Matrix44 by[n], start[n];
    for (std::uint32_t i = 0; i < n; ++i) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                by[i].m[r][c] = 0.25f * static_cast<float>(i + 1) - 0.5f * static_cast<float>(r) + 0.125f * static_cast<float>(c);
                start[i].m[r][c] = (r == c ? 1.0f : 0.0f) + 0.0625f * static_cast<float>((i + r * 3 + c) % 5);
            }
    }
    for (std::uint32_t mode : {0u, 1u, 2u, 3u, 4u, 9u}) {
        Matrix44 viaChannel[n], direct[n];
        std::memcpy(viaChannel, start, sizeof start);
        std::memcpy(direct, start, sizeof start);
        fzgl::CModelObject object;
        object.modelData = data;
        object.jointMatrices = direct;
        object.CombineJointMatrices(mode, by);
        alignas(16) std::uint8_t command[fzgl::kModelCommandHeadBytes + 16] = {};
        const std::uint64_t model = reinterpret_cast<std::uintptr_t>(data), joints = reinterpret_cast<std::uintptr_t>(viaChannel),
                            with = reinterpret_cast<std::uintptr_t>(by);
        std::memcpy(command, &model, 8);
        std::memcpy(command + 16, &joints, 8);
        command[fzgl::kModelCommandCodeOffset] = 9;
        std::memcpy(command + fzgl::kModelCommandHeadBytes, &mode, 4);
        std::memcpy(command + fzgl::kModelCommandHeadBytes + 8, &with, 8);
        EXPECT_EQ(models->ExecuteCommand(command), command + sizeof command);
        EXPECT_EQ(std::memcmp(viaChannel, direct, sizeof direct), 0) << "mode " << mode;
        if (mode == 9) {
            EXPECT_EQ(std::memcmp(viaChannel, start, sizeof start), 0);
        }
        object.modelData = nullptr;
        object.jointMatrices = nullptr;
    }
    models->Destroy();
    fzgl::ReleaseRefLocked(data);
}

// What the test's cloth step writes: the draw matrix it moves, after a pause long
// enough for a palette built beside it to have been built already, and once the test
// opens its gate (closed, the write waits until the test has read the palette, so the
// test's reads and the step's write stay ordered).
struct SDrawMatrixWriter {
    Matrix44* joint;
    std::atomic<std::uint32_t> steps{0};
    std::atomic<std::uint32_t> gate{1};
};

void WriteDrawMatrix(fzgl::CClothObjectSet* set, std::uint32_t /*drawGroup*/, float /*timeStep*/,
                     fzgl::S_CLOTH_WORKER_ARENA* arena) {
    auto* writer = reinterpret_cast<SDrawMatrixWriter*>(set);
    plat::SleepMs(20);
    while (writer->gate.load(std::memory_order_acquire) == 0) plat::SleepMs(1);
    writer->joint->m[3][0] += 100.0f;
    if (arena != nullptr && arena->memory != nullptr) writer->steps.fetch_add(1);
}

class ClothChannelPalette : public ModelRig {};

// Opcode 14 through a model channel and a real cloth worker: the palette is built after
// the cloth step, so it carries the draw matrix the step wrote; opcode 10 beside 13
// still builds it at once on the model worker.
TEST_F(ClothChannelPalette, TheWorkerBuildsThePaletteAfterTheClothStep) {
    fzgl::CModelData* data = Load(datagen::CharacterModel());
    ASSERT_NE(data, nullptr);
    fzgl::InstallClothStep(&WriteDrawMatrix);
    fzgl::CClothChannel* cloth = fzgl::CClothChannel::Create(4, 1, 3);
    ASSERT_NE(cloth, nullptr);
    fzgl::ModelChannelConfig config;
    config.stackSize = 0x10000;
    fzgl::CModelObjectChannel* models =
        fzgl::CModelObjectChannel::Create(fzgl::ModelCommandBudget::ForModels(2), cloth, config, nullptr);
    ASSERT_NE(models, nullptr);
    Matrix44 joints[datagen::kCharacterJointCount];
    for (Matrix44& m : joints) m = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    SDrawMatrixWriter writer{&joints[2]};
    std::vector<float> palette(data->Group(0, 0)->paletteTotal * 12 + 4, -7.0f);
    // A command head (model data, joints, draw group 0) and code 14's operand: the
    // palette block (buffer, scaled joints, mode), then the cloth block (set, time step).
    alignas(16) std::uint8_t command[fzgl::kModelCommandHeadBytes + 32] = {};
    const std::uint64_t model = reinterpret_cast<std::uintptr_t>(data), matrices = reinterpret_cast<std::uintptr_t>(joints);
    const std::uint64_t buffer = reinterpret_cast<std::uintptr_t>(palette.data()), set = reinterpret_cast<std::uintptr_t>(&writer);
    const float step = 1.0f / 60.0f;
    std::memcpy(command + 0, &model, 8);
    std::memcpy(command + 16, &matrices, 8);
    command[fzgl::kModelCommandCodeOffset] = 14;
    std::uint8_t* operand = command + fzgl::kModelCommandHeadBytes;
    std::memcpy(operand, &buffer, 8);
    std::memcpy(operand + 16, &set, 8);
    std::memcpy(operand + 24, &step, 4);
    models->ExecuteCommand(command);
    while (models->ClothPending().load() != 0) plat::YieldThread();
    EXPECT_EQ(writer.steps.load(), 1u) << "stepped once, with the worker's arena";
    // Entry 0 of the body palette is the hips (joint 2): its translation column holds
    // the moved matrix times the inverse bind, so x is 100 on from the bind's.
    const Matrix44& bind = data->m_matrices[2];
    EXPECT_NEAR(palette[3], bind.m[3][0] + 100.0f, 1e-3f);
    // Code 13 then 10: the palette is the model worker's, built before the step ends.
    command[fzgl::kModelCommandCodeOffset] = 13;
    command[fzgl::kModelCommandCodeOffset + 1] = 10;
    std::memcpy(operand, &set, 8);
    std::memcpy(operand + 8, &step, 4);
    std::memset(operand + 16, 0, 16);
    std::memcpy(operand + 16, &buffer, 8);
    writer.gate.store(0, std::memory_order_release);
    models->ExecuteCommand(command);
    EXPECT_NEAR(palette[3], bind.m[3][0] + 100.0f, 1e-3f) << "built before this step moved the joint";
    writer.gate.store(1, std::memory_order_release);
    while (models->ClothPending().load() != 0) plat::YieldThread();
    models->Destroy();
    cloth->Release();
    fzgl::InstallClothStep(nullptr);
    fzgl::ReleaseRefLocked(data);
}

} // namespace
