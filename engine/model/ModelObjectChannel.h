#pragma once
// One model worker: a thread that runs the model commands of the half it was handed
// (a 48-byte head naming the model and its parent, up to eight operation codes, then
// their operands) while the writer fills the other half. The only hand-over is
// SwapAndSignal, which waits until the worker has emptied its half and its cloth jobs
// have run; every written half runs on the worker. The half index and
// the halves' counts are published with acquire and release so that each side sees
// the other's bytes.
#include "engine/core/Resource.h"

#include <atomic>
#include <cstdint>

namespace plat {
struct Event;
struct Thread;
struct StackPaint;
} // namespace plat

namespace fzgl {

class IMemoryAllocator;
class CClothChannel;
class CModelData;

// Byte offsets of a command head.
constexpr std::uint32_t kModelCommandHeadBytes = 48;
constexpr std::uint32_t kModelCommandCodes = 8;
constexpr std::uint32_t kModelCommandCodeOffset = 40;
// The worker's working pose holds this many joints; longer skeletons never reach it.
constexpr std::uint32_t kModelChannelPoseJoints = 128;
constexpr std::uint32_t kModelChannelJointBytes = 48;

// Operand bytes of operation code c (1-30); 0 for codes without operand and beyond 30.
std::uint32_t ModelOperandBytes(std::uint8_t code);
// Builds the draw-matrix palette a command's palette operand names, over the command
// head's model data and joints (the cloth workers, after their step).
void BuildCommandPalette(const std::uint8_t* command, const std::uint8_t* palette);

struct ModelCommandHalf {
    std::uint8_t* buffer = nullptr;
    std::uint32_t capacity = 0;
    std::atomic<std::uint32_t> used{0};
    std::atomic<std::uint32_t> count{0};
};

// Counts of commands (entry 0) and of operations by operand size (1-28) one half must hold.
struct ModelCommandBudget {
    std::uint32_t counts[29] = {};
    // 8 x the weighted sum, rounded up to 16.
    std::uint64_t HalfBytes() const;
    // What the model system asks for n model objects per channel.
    static ModelCommandBudget ForModels(std::uint32_t n);
};

struct ModelChannelConfig {
    std::uint32_t stackSize = 0; // 0: 16384
    std::uint32_t priorityIndex = 3;
    std::uint32_t processorHint = 0;
    std::uint32_t poseSlots = kModelChannelPoseJoints;
};

class CModelObjectChannel final : public CResource {
public:
    // A running channel whose worker has reported ready, or null when the memory or the
    // thread cannot be had. Null allocator: the engine system's (plain aligned memory
    // without a system object).
    static CModelObjectChannel* Create(const ModelCommandBudget& budget, CClothChannel* cloth,
                                       const ModelChannelConfig& config, IMemoryAllocator* allocator);
    // Drops pending commands, lets the worker end and frees everything.
    void Destroy() override;

    // Waits for the worker's half (and its cloth work), flips the halves and wakes the
    // worker when the half just written holds a command.
    void SwapAndSignal();
    // The half the writer appends to.
    ModelCommandHalf* WriteHalf() { return m_writeHalf; }
    std::uint32_t HalfCapacity() const { return m_halves[0].capacity; }
    std::atomic<std::uint32_t>& ClothPending() { return m_clothPending; }
    // Commands the worker has run since creation.
    std::uint64_t ExecutedCommands() const { return m_executed.load(std::memory_order_acquire); }
    // Cloth jobs the commands handed to the cloth channel since creation.
    std::uint64_t PostedClothJobs() const { return m_clothPosted.load(std::memory_order_acquire); }
    CClothChannel* Cloth() const { return m_cloth; }
    std::uint32_t WorkerThreadId() const;
    // The deepest the worker's stack reached running halves (bytes; 0 where the platform
    // cannot tell), against StackBytes() reserved; read after each half is given back.
    std::uint64_t StackHighWater() const { return m_stackHighWater.load(std::memory_order_acquire); }
    std::uint32_t StackBytes() const { return m_stackBytes; }

    // Runs one command on the calling thread; the address past its operands.
    const std::uint8_t* ExecuteCommand(const std::uint8_t* command);

private:
    CModelObjectChannel() = default;
    ~CModelObjectChannel() override = default;
    static std::uint32_t WorkerMain(void* self);
    void RunHalf(ModelCommandHalf& half);

    IMemoryAllocator* m_allocator = nullptr;
    void* m_block = nullptr;
    plat::Thread* m_thread = nullptr;
    plat::Event* m_event = nullptr;
    CClothChannel* m_cloth = nullptr;
    std::atomic<std::uint32_t> m_current{0};
    std::atomic<std::uint32_t> m_ready{0};
    std::atomic<std::uint32_t> m_clothPending{0};
    std::atomic<std::uint64_t> m_executed{0};
    std::atomic<std::uint64_t> m_clothPosted{0};
    std::atomic<std::uint64_t> m_stackHighWater{0};
    std::uint32_t m_stackBytes = 0;
    const plat::StackPaint* m_paint = nullptr; // the worker's own, on its stack; only it reads it
    ModelCommandHalf m_halves[2];
    ModelCommandHalf* m_writeHalf = nullptr;
    std::uint8_t* m_poseScratch = nullptr;
    std::uint32_t m_poseSlots = 0;
};

} // namespace fzgl
