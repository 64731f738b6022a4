/*
 * Runs lists of model pose and skinning commands on a worker thread, using two command halves so
 * that one is written while the other executes. SwapAndSignal waits until the worker's half and
 * its cloth jobs are finished, exchanges the halves and raises the event if there are commands.
 * The worker then walks the packed commands, rebuilding a model object view from each head and
 * running its operation codes in order over one shared pose scratch. Cloth jobs keep pointers into
 * the half, so its buffer may not be rewritten before their pending count is zero. Create and
 * Destroy bracket the thread's life.
 */
#include "engine/model/ModelObjectChannel.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/model/ClothChannel.h"
#include "engine/model/ModelObject.h"
#include "engine/model/TrackResource.h"
#include "platform/AddressWait.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Weight in 8-byte words of each budget entry.
constexpr std::uint8_t kBudgetWeights[29] = {6, 2, 4, 5, 2, 3, 2, 2, 1, 0, 2, 0, 2, 2, 2,
                                             3, 4, 2, 2, 1, 2, 4, 2, 2, 3, 2, 2, 2, 2};
// Operand bytes by code 0-30.
constexpr std::uint8_t kOperandBytes[31] = {0,  40, 32, 32, 16, 16, 0,  16, 24, 16, 16, 0,  0,  16, 32, 8,
                                            16, 8,  16, 32, 24, 16, 24, 16, 16, 0,  16, 16, 16, 16, 0};
// Used when the config leaves its stack size at 0.
constexpr std::uint32_t kDefaultStack = 16384;

// Copying the bytes lets a field be read at any offset without an aligned or type-punned access.
template <class T> T Read(const std::uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}
// Pointers take 8 bytes in the command stream whatever the platform's pointer size, so the stored
// value is read as 64 bits and then narrowed.
template <class T> T* ReadPointer(const std::uint8_t* p) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(Read<std::uint64_t>(p)));
}

// The execution view of one command: a model object over the head's model data and
// joints, bound to a second view over the parent's when the head names one.
struct SCommandView {
    // When a parent is present this object's external points at the member below, so a filled view
    // has to stay where it is: a copy would still refer to the first view's parent.
    CModelObject object;
    CModelObject parent;
};

} // namespace

// Codes above 30 answer 0, which agrees with ExecuteCommand: it skips such a code without moving
// the operand pointer. Writer and reader have to agree on these sizes, or every later operand and
// command is read from the wrong place.
std::uint32_t ModelOperandBytes(std::uint8_t code) { return code <= 30 ? kOperandBytes[code] : 0; }

// Each count is widened before the multiplication, so the sum is made in 64 bits. The result is
// rounded up to 16 bytes, which keeps the second half aligned behind the first: 49 words are 392
// bytes and give 400.
std::uint64_t ModelCommandBudget::HalfBytes() const {
    std::uint64_t words = 0;
    for (std::uint32_t i = 0; i < 29; ++i) words += std::uint64_t{counts[i]} * kBudgetWeights[i];
    return (words * 8 + 15) & ~std::uint64_t{15};
}

// The entries listed here weigh 41 words per model and entry 28 adds 4 * 2 = 8, so with the
// remaining counts zero one model needs 49 words, or 400 bytes after rounding.
ModelCommandBudget ModelCommandBudget::ForModels(std::uint32_t n) {
    ModelCommandBudget budget;
    for (std::uint32_t i : {0u, 4u, 5u, 7u, 10u, 12u, 13u, 14u, 15u, 20u, 21u, 22u, 23u, 24u, 25u, 26u})
        budget.counts[i] = n;
    // Entries 9 and 11 have weight 0 in the table, so these two counts add nothing to HalfBytes.
    budget.counts[9] = 50;
    budget.counts[11] = 20;
    budget.counts[28] = 4 * n;
    return budget;
}

// Makes one block laid out as half 0, half 1, the channel object, then the pose scratch, each
// starting on a 16-byte boundary. With halves of 400 bytes the object sits at offset 800. Answers
// null if the block, the event or the thread cannot be made.
CModelObjectChannel* CModelObjectChannel::Create(const ModelCommandBudget& budget, CClothChannel* cloth,
                                                 const ModelChannelConfig& config, IMemoryAllocator* allocator) {
    // If this still leaves no allocator, global new is used. The channel stores the final choice,
    // so Destroy returns the block by the same route.
    if (allocator == nullptr && GetSystem() != nullptr) allocator = GetSystem()->m_allocator;
    const std::uint64_t half = budget.HalfBytes();
    const std::uint64_t buffers = (2 * half + 15) & ~std::uint64_t{15};
    const std::uint64_t objectBytes = (sizeof(CModelObjectChannel) + 15) & ~std::uint64_t{15};
    const std::uint64_t total = buffers + objectBytes + std::uint64_t{config.poseSlots} * kModelChannelJointBytes;
    void* block = allocator != nullptr ? allocator->AllocAligned(total, 16, S_ALLOC_INFO{12, 0, 0})
                                       : ::operator new(total, std::align_val_t{16}, std::nothrow);
    if (block == nullptr) return nullptr;
    // Captures the allocator and block by value, because the failure path calls it after the
    // channel that also holds them has been destroyed.
    auto free = [allocator, block] {
        if (allocator != nullptr) {
            allocator->Free(block);
        } else {
            ::operator delete(block, std::align_val_t{16});
        }
    };
    auto* bytes = static_cast<std::uint8_t*>(block);
    auto* channel = new (bytes + buffers) CModelObjectChannel;
    channel->m_allocator = allocator;
    channel->m_block = block;
    channel->m_refCount = 1;
    for (std::uint32_t i = 0; i < 2; ++i) {
        channel->m_halves[i].buffer = bytes + i * half;
        channel->m_halves[i].capacity = static_cast<std::uint32_t>(half);
    }
    // The writer starts on half 1, and the first swap hands that half to the worker.
    channel->m_writeHalf = &channel->m_halves[1];
    channel->m_poseScratch = bytes + buffers + objectBytes;
    channel->m_poseSlots = config.poseSlots;
    channel->m_event = plat::CreateEvent(false, false);
    channel->m_stackBytes = config.stackSize != 0 ? config.stackSize : kDefaultStack;
    // The thread starts suspended so that its priority and the cloth pointer are in place before
    // WorkerMain can read the channel.
    channel->m_thread = channel->m_event != nullptr
                            ? plat::CreateThreadSuspended(&CModelObjectChannel::WorkerMain, channel, channel->m_stackBytes)
                            : nullptr;
    if (channel->m_thread == nullptr) {
        if (channel->m_event != nullptr) plat::CloseEvent(channel->m_event);
        channel->~CModelObjectChannel();
        free();
        return nullptr;
    }
    plat::SetThreadPriorityIndex(channel->m_thread, static_cast<int>(config.priorityIndex));
    if (cloth != nullptr) {
        // This reference is dropped in Destroy, after the worker has been joined and can post no
        // more jobs.
        cloth->AddRef();
        channel->m_cloth = cloth;
    }
    plat::ResumeThread(channel->m_thread);
    // Returning only after the ready flag means the worker's stack is already painted when the
    // caller gets the channel.
    plat::WaitUntilEquals(channel->m_ready, 1);
    return channel;
}

// Called from the writing side, this blocks until the previous half is completely done, so at most
// one half is in flight.
void CModelObjectChannel::SwapAndSignal() {
    const std::uint32_t current = m_current.load(std::memory_order_relaxed);
    // The worker and the cloth channel wake these words as they reach zero.
    plat::WaitUntilEquals(m_halves[current].count, 0);
    // This wait has to come second: the worker can post cloth jobs until its count reaches zero,
    // so an earlier zero here could still be followed by new work. The jobs also point into the
    // half about to be handed back to the writer.
    plat::WaitUntilEquals(m_clothPending, 0);
    const std::uint32_t next = 1 - current;
    m_writeHalf = &m_halves[current];
    // The release store pairs with the worker's acquire load, so the commands written into the
    // half are visible before the worker picks it.
    m_current.store(next, std::memory_order_release);
    // Every written half runs on the worker, however short: the commands hand cloth to
    // the cloth workers and write joints the render reads, and one thread owning them
    // keeps the pose scratch and the cloth pending count the worker's alone.
    if (m_halves[next].count.load(std::memory_order_relaxed) != 0) plat::SetEvent(m_event);
}

// Commands written since the last swap are dropped, while a half already running is allowed to
// finish along with its cloth jobs. The swap finds an empty half and raises no event, so the
// explicit one further down is the stop signal.
void CModelObjectChannel::Destroy() {
    m_writeHalf->count.store(0, std::memory_order_relaxed);
    m_writeHalf->used.store(0, std::memory_order_relaxed);
    SwapAndSignal();
    m_writeHalf->count.store(0, std::memory_order_relaxed);
    m_writeHalf->used.store(0, std::memory_order_relaxed);
    // The worker's half is empty now: the wake-up ends its loop.
    const std::uint32_t current = m_current.load(std::memory_order_relaxed);
    m_halves[current].count.store(0, std::memory_order_release);
    plat::SetEvent(m_event);
    plat::JoinThread(m_thread);
    plat::CloseThread(m_thread);
    plat::CloseEvent(m_event);
    if (m_cloth != nullptr) m_cloth->Release();
    // The allocator and block are copied out first, because both members end with the destructor
    // and the block contains the channel itself.
    IMemoryAllocator* allocator = m_allocator;
    void* block = m_block;
    this->~CModelObjectChannel();
    if (allocator != nullptr) {
        allocator->Free(block);
    } else {
        ::operator delete(block, std::align_val_t{16});
    }
}

std::uint32_t CModelObjectChannel::WorkerThreadId() const { return plat::GetThreadId(m_thread); }

std::uint32_t CModelObjectChannel::WorkerMain(void* self) {
    auto* channel = static_cast<CModelObjectChannel*>(self);
    // Painted before the ready flag, so the creator never races the paint.
    const plat::StackPaint paint = plat::PaintCurrentThreadStack();
    // The paint record lives on this thread's stack. It stays valid because WorkerMain does not
    // return while RunHalf can still use it.
    channel->m_paint = paint.painted ? &paint : nullptr;
    channel->m_ready.exchange(1, std::memory_order_acq_rel);
    plat::WakeAllOnWord(channel->m_ready);
    for (;;) {
        plat::WaitEvent(channel->m_event, plat::kInfinite);
        ModelCommandHalf& half = channel->m_halves[channel->m_current.load(std::memory_order_acquire)];
        // A zero count means stop. That is why SwapAndSignal raises no event for an empty half:
        // doing so would end the thread.
        if (half.count.load(std::memory_order_acquire) == 0) return 0;
        channel->RunHalf(half);
    }
}

void CModelObjectChannel::RunHalf(ModelCommandHalf& half) {
    const std::uint32_t n = half.count.load(std::memory_order_acquire);
    const std::uint8_t* command = half.buffer;
    // Commands have no stored length; each call returns where the next one begins.
    for (std::uint32_t i = 0; i < n; ++i) command = ExecuteCommand(command);
    m_executed.fetch_add(n, std::memory_order_release);
    // The used size is cleared before the release store of the count, so a writer that sees the
    // count at zero also sees an empty buffer.
    half.used.store(0, std::memory_order_relaxed);
    half.count.store(0, std::memory_order_release);
    plat::WakeAllOnWord(half.count);
    // Read after the half is given back: the read walks the whole stack, and the writer
    // need not wait for it.
    if (m_paint != nullptr) m_stackHighWater.store(plat::StackDepthSincePaint(*m_paint), std::memory_order_release);
}

namespace {
// Head layout: model data at 0, parent model data at 8, joints at 16, parent joints at 24, the two
// 16-bit skeleton indices at 32 and 34, attach joint at 36. With a null parent pointer the parent
// fields are ignored, external stays null and the attach joint stays -1.
void FillCommandView(SCommandView* view, const std::uint8_t* command) {
    CModelObject& object = view->object;
    object.modelData = ReadPointer<CModelData>(command + 0);
    object.jointMatrices = ReadPointer<Matrix44>(command + 16);
    object.skeletonIndex = Read<std::uint16_t>(command + 32);
    if (CModelData* parentData = ReadPointer<CModelData>(command + 8)) {
        view->parent.modelData = parentData;
        view->parent.jointMatrices = ReadPointer<Matrix44>(command + 24);
        view->parent.skeletonIndex = Read<std::uint16_t>(command + 34);
        object.external = &view->parent;
        object.m_attachJoint = static_cast<std::int32_t>(Read<std::uint32_t>(command + 36));
    }
}
} // namespace

// Rebuilds its own view from the command head, so it shares no view or pose scratch with
// ExecuteCommand. The palette argument has the layout of code 10's operand: buffer pointer at 0,
// scaled flag at 8, mode at 9.
void BuildCommandPalette(const std::uint8_t* command, const std::uint8_t* palette) {
    SCommandView view;
    FillCommandView(&view, command);
    view.object.CalcDrawMatrixPalette(ReadPointer<void>(palette), palette[8], palette[9]);
}

// Runs the codes in the order the head lists them and returns the address just past the last
// operand. For codes 24, 11, 7, 10, 0 the operands start at 0, 16, 16 and 32, and the next command
// begins 48 bytes after this head.
const std::uint8_t* CModelObjectChannel::ExecuteCommand(const std::uint8_t* command) {
    SCommandView view;
    CModelObject& object = view.object;
    FillCommandView(&view, command);
    CJointPose pose;
    // The scratch belongs to the channel and is not cleared between commands, so a blending code
    // works on whatever pose was last left there.
    CJointPose::Attach(&pose, &object, reinterpret_cast<S_JOINT_TRANSFORM*>(m_poseScratch));
    // A skeleton longer than the scratch is a writer's fault; its pose work is skipped.
    const bool poseFits = object.PosedCount() <= m_poseSlots;
    const std::uint8_t* operand = command + kModelCommandHeadBytes;
    for (std::uint32_t c = 0; c < kModelCommandCodes; ++c) {
        const std::uint8_t code = command[kModelCommandCodeOffset + c];
        if (code == 0) break;
        if (code > 30) continue;
        const std::uint8_t* o = operand;
        // The pointer moves before the switch, so a code whose work is skipped, for a long
        // skeleton or a missing cloth channel, still consumes its operand.
        operand += kOperandBytes[code];
        switch (code) {
        case 7:
            // CalcHierarchy has no scale parameter, so the flag is placed in the object
            // beforehand. It lasts for this command only, and the palette codes take their own
            // flag from their operand.
            object.m_scaledJoints = o[0];
            object.CalcHierarchy(ReadPointer<const Matrix44>(o + 8));
            break;
        case 8:
            object.m_scaledJoints = o[0];
            object.CalcHierarchyScaled(ReadPointer<const Matrix44>(o + 8), ReadPointer<const Vector4>(o + 16));
            break;
        case 9: object.CombineJointMatrices(Read<std::uint32_t>(o), ReadPointer<const Matrix44>(o + 8)); break;
        case 10: object.CalcDrawMatrixPalette(ReadPointer<void>(o), o[8], o[9]); break;
        case 11:
            if (poseFits) object.ApplySkeleton(&pose);
            break;
        case 13:
            // Without a cloth channel this code does nothing. The null in the job is the palette
            // operand, which code 14 fills in.
            if (m_cloth != nullptr) {
                m_clothPosted.fetch_add(1, std::memory_order_relaxed);
                m_cloth->PostWork(S_CLOTH_JOB{ReadPointer<CClothObjectSet>(o), Read<float>(o + 8), object.skeletonIndex,
                                              command, nullptr, &m_clothPending});
            }
            break;
        case 14:
            // The cloth worker builds the palette after its step: the cloth writes draw
            // matrices the palette must carry, and this worker must not read them meanwhile.
            if (m_cloth != nullptr) {
                m_clothPosted.fetch_add(1, std::memory_order_relaxed);
                // The first 16 bytes of this operand match code 10's, so o itself serves as the
                // palette description, with the set at 16 and the float at 24. Both command and o
                // point into the half, which stays untouched until the pending count is zero.
                m_cloth->PostWork(S_CLOTH_JOB{ReadPointer<CClothObjectSet>(o + 16), Read<float>(o + 24),
                                              object.skeletonIndex, command, o, &m_clothPending});
            } else {
                object.CalcDrawMatrixPalette(ReadPointer<void>(o), o[8], o[9]);
            }
            break;
        case 15:
            // The set's own jobs of this half are posted after it (a set is posted at most
            // once a half), so no cloth worker steps it meanwhile.
            if (CClothObjectSet* set = ReadPointer<CClothObjectSet>(o); set != nullptr)
                if (ClothPoseSuspend suspend = InstalledClothPoseSuspend()) suspend(set);
            break;
        case 17: object.CalcDrawBlendingPalette(ReadPointer<Vector4>(o)); break;
        case 18:
        case 27:
            if (poseFits) {
                void* buffer = ReadPointer<void>(o + 8);
                const std::size_t bytes = std::size_t{object.PosedCount()} * kModelChannelJointBytes;
                // A nonzero flag saves the scratch pose to the buffer and zero loads it back. Only
                // the posed joints are copied, so the buffer must hold that many transforms.
                if (Read<std::uint32_t>(o) != 0) {
                    std::memcpy(buffer, m_poseScratch, bytes);
                } else {
                    std::memcpy(m_poseScratch, buffer, bytes);
                }
            }
            break;
        case 21:
            if (poseFits)
                object.ApplyLinearInterpolateMotion(&pose, ReadPointer<const CMotionData2>(o), Read<float>(o + 8),
                                                    Read<float>(o + 12));
            break;
        case 22:
            if (poseFits)
                object.ApplyLinearInterpolateMotionOp(&pose, ReadPointer<const std::uint8_t>(o + 8),
                                                      ReadPointer<const CMotionData2>(o), Read<float>(o + 16),
                                                      Read<float>(o + 20));
            break;
        case 24:
            if (poseFits) object.ApplyMotion(&pose, ReadPointer<const CMotionData2>(o), Read<float>(o + 8));
            break;
        case 25:
            if (poseFits) object.ApplyDefaultMotion(&pose);
            break;
        case 26:
            if (poseFits)
                object.ApplyBoneOperationList(&pose, ReadPointer<const S_BONE_OPERATION>(o + 8), Read<std::uint32_t>(o));
            break;
        // Codes 1 to 6 and 16 work on the object's joint matrices and never use the pose scratch,
        // so they run without the poseFits check.
        case 6: object.ResetToBindPose(); break;
        case 5: object.SampleMotion(ReadPointer<const CMotionData2>(o), Read<float>(o + 8)); break;
        case 1:
            object.BlendTracksSelected(ReadPointer<const CTrackResource>(o), Read<std::uint16_t>(o + 36),
                                       ReadPointer<const CTrackResource>(o + 8), Read<std::uint16_t>(o + 38),
                                       ReadPointer<const std::uint8_t>(o + 16), Read<float>(o + 24),
                                       Read<float>(o + 28), Read<float>(o + 32));
            break;
        case 2:
            object.BlendTracks(ReadPointer<const CTrackResource>(o), Read<std::uint16_t>(o + 28),
                               ReadPointer<const CTrackResource>(o + 8), Read<std::uint16_t>(o + 30),
                               Read<float>(o + 16), Read<float>(o + 20), Read<float>(o + 24));
            break;
        case 3:
            object.BlendMotions(ReadPointer<const CMotionData2>(o), ReadPointer<const CMotionData2>(o + 8),
                                Read<float>(o + 16), Read<float>(o + 20), Read<float>(o + 24));
            break;
        case 4:
            object.SampleTrack(Read<std::uint16_t>(o + 12), ReadPointer<const CTrackResource>(o), Read<float>(o + 8));
            break;
        case 12:
            // Reads the scratch as rotation vectors, so it belongs after codes 28 to 30, while
            // code 11 expects the quaternion form.
            if (poseFits) object.SetJointsFromRotationVectorPose(&pose);
            break;
        case 16:
            object.ApplyJointOverrides(Read<std::uint32_t>(o), ReadPointer<const S_BONE_OPERATION>(o + 8));
            break;
        case 19:
            if (poseFits)
                pose.BlendTrackSelected(Read<std::uint16_t>(o + 24), ReadPointer<const std::uint8_t>(o + 8),
                                        ReadPointer<const CTrackResource>(o), Read<float>(o + 16), Read<float>(o + 20));
            break;
        case 20:
            if (poseFits)
                pose.BlendTrack(Read<std::uint16_t>(o + 16), ReadPointer<const CTrackResource>(o), Read<float>(o + 8),
                                Read<float>(o + 12));
            break;
        case 23:
            if (poseFits)
                pose.SampleTrack(Read<std::uint16_t>(o + 12), ReadPointer<const CTrackResource>(o), Read<float>(o + 8));
            break;
        // The rotation-vector pose lives in the same scratch as the quaternion one.
        case 28:
            if (poseFits)
                pose.BlendMotionRotationVector(ReadPointer<const CMotionData2>(o), Read<float>(o + 8),
                                               Read<float>(o + 12));
            break;
        case 29:
            if (poseFits) pose.SampleMotionRotationVector(ReadPointer<const CMotionData2>(o), Read<float>(o + 8));
            break;
        case 30:
            if (poseFits) pose.ResetToBindPoseRotationVector();
            break;
        default: break;
        }
    }
    // The views answer nothing once the command ends; they hold no resources.
    object.external = nullptr;
    object.modelData = nullptr;
    view.parent.modelData = nullptr;
    return operand;
}

} // namespace fzgl
