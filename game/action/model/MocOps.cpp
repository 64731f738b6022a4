/*
 * Turns the pose operations recorded for one model object into commands in a worker's byte stream.
 * The Record calls queue operations, and EncodeOperationList measures them, tests that the whole
 * list fits the current worker's half, then lets each write its code into the command head and its
 * block behind it. A list with too many codes is split over several commands, joined by saving and
 * loading the skeleton. Blocks hold addresses, so what they point to must live until a worker has
 * run the command. SignalAll hands the written halves to the channels, which the recorder also
 * creates and destroys.
 */
#include "game/action/model/MocOps.h"

#include "engine/cloth/ClothObjectSet.h"
#include "engine/model/ClothChannel.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/MotionData.h"
#include "platform/Assert.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <cstring>

namespace {

// The reader of the stream must know the same values and the block layout each one implies: a head
// lists the codes, and the blocks follow in the same order without any length of their own.
constexpr std::uint8_t kCodeHierarchy = 7, kCodeHierarchyScaled = 8, kCodePalette = 10, kCodeApplySkeleton = 11,
                       kCodeCloth = 13, kCodeClothPalette = 14, kCodeBlending = 17, kCodeSaveLoad = 18,
                       kCodeBlend = 21, kCodeBlendSelected = 22, kCodeMotion = 24, kCodeDefault = 25,
                       kCodeBones = 26;
// Used both by the writer of save and load blocks and by MeasureListOf, so the measured size and
// the written size stay equal.
constexpr std::uint32_t kSaveBlockBytes = 16;
// In a split list a command takes at most this many codes before the save that closes it. The load
// that opens a continued command counts among them.
constexpr std::uint32_t kCodesBeforeSave = 7;
constexpr std::uint32_t kClothWorkers = 4, kClothPriority = 3, kModelPriority = 4, kWorkerStack = 0x10000;

// Stores the address as 64 bits whatever the pointer size, and copies it bytewise so the
// destination needs no alignment.
void Put64(std::uint8_t* p, const void* pointer) {
    const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    std::memcpy(p, &value, 8);
}
// The argument's type decides how many bytes are written, which is why the head's 16-bit fields
// name their type at the call.
template <class T> void Put(std::uint8_t* p, T value) { std::memcpy(p, &value, sizeof(T)); }

// The palette block of code 10 (also the first half of 14's).
void PutPalette(std::uint8_t* block, const fzgl::CModelObject& object) {
    // Bytes 0-7 hold the palette address, 8 the joint scaling variant, 9 the palette mode; the
    // rest stays zero from WriteModelCode.
    Put64(block, object.m_paletteBuffer);
    block[8] = object.m_scaledJoints;
    block[9] = object.m_paletteMode;
}

// Shared by Measure and Encode of the blending operation so both decide alike. An external set
// also needs a parent object; without one nothing is written.
bool WritesBlending(const fzgl::CModelObject& object) {
    const fzgl::S_MODEL_EXTR_SET* set = object.modelData != nullptr ? object.modelData->m_extra : nullptr;
    return set != nullptr && set->count != 0 && object.m_blendBuffer != nullptr &&
           !(set->external && object.external == nullptr);
}

// Code 14 carries the palette with the cloth when the set holds objects of kind 1 or 4.
bool ClothSetHasPaletteLists(const fzgl::CClothObjectSet* set) {
    return set != nullptr && (set->GetCount(1) != 0 || set->GetCount(4) != 0);
}

// An entry of the matrices through the skeleton's id map, or null.
Matrix44* MappedJointMatrix(const fzgl::S_MODEL_OBJECT& state, std::uint32_t jointId) {
    const fzgl::S_MODEL_MESH_GROUP* group = state.Group();
    if (group == nullptr || state.jointMatrices == nullptr) return nullptr;
    const std::int32_t index = group->skeleton->JointOfId(jointId);
    // The id map may name joints beyond the posed ones. Those have no entry in the matrices, so
    // they answer null as an unknown id does.
    if (index < 0 || static_cast<std::uint32_t>(index) >= group->skeleton->posedCount) return nullptr;
    return &state.jointMatrices[index];
}

void PutClothBlock(std::uint8_t* block, const fzgl::CClothObjectSet* set, float step) {
    Put64(block, set);
    Put(block + 8, step);
}

// A second parent turns code 7 with 16 bytes into code 8 with 24, the extra 8 bytes holding its
// address.
bool EncodeHierarchyBlock(SMocOpWriter* writer, const Matrix44* matrix, const void* secondParent) {
    const fzgl::CModelObject& object = *writer->object;
    std::uint8_t* block = WriteModelCode(writer, secondParent != nullptr ? kCodeHierarchyScaled : kCodeHierarchy,
                                         secondParent != nullptr ? 24 : 16);
    if (block == nullptr) return false;
    block[0] = object.m_scaledJoints;
    const Matrix44* attach = GetAttachJointMatrix(object);
    // The caller's matrix is a fallback: a root matrix or a joint found on the parent takes its
    // place.
    Put64(block + 8, attach != nullptr ? attach : matrix);
    if (secondParent != nullptr) Put64(block + 16, secondParent);
    return true;
}

// The direction is a 32-bit value at byte 0, 0 to load and 1 to save, and the buffer's address
// follows at byte 8.
bool EncodeSaveLoad(SMocOpWriter* writer, const void* buffer, std::uint32_t direction) {
    std::uint8_t* block = WriteModelCode(writer, kCodeSaveLoad, kSaveBlockBytes);
    if (block == nullptr) return false;
    Put(block, direction);
    Put64(block + 8, buffer);
    return true;
}

} // namespace

// Opens a command by reserving a zeroed head at the end of the half. It fails, changing nothing,
// while another command is open, without a half, or when the head does not fit. The codes written
// next go into this head until EndModelCommand.
bool BeginModelCommand(SMocOpWriter* writer, const fzgl::CModelObject* object) {
    fzgl::ModelCommandHalf* half = writer->half;
    if (writer->head != nullptr || half == nullptr) return false;
    const std::uint32_t used = half->used.load(std::memory_order_relaxed);
    // Added in 64 bits, so a large count cannot wrap around and pass the test.
    if (std::uint64_t{used} + fzgl::kModelCommandHeadBytes > half->capacity) return false;
    std::uint8_t* head = half->buffer + used;
    std::memset(head, 0, fzgl::kModelCommandHeadBytes);
    // The counters are loaded and stored in separate steps, so a half can have just one recording
    // thread at a time; two would overwrite each other's additions.
    half->used.store(used + fzgl::kModelCommandHeadBytes, std::memory_order_relaxed);
    half->count.store(half->count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    writer->head = head;
    writer->codeCount = 0;
    writer->object = object;
    // Head layout: model data at 0, the parent's at 8, joint matrices at 16, the parent's at 24,
    // the two skeleton indices at 32 and 34, the attach joint at 36. Without a parent its three
    // fields stay zero, and an attach joint of -1 is stored as 0xFFFFFFFF.
    Put64(head + 0, object->modelData);
    Put64(head + 16, object->jointMatrices);
    Put<std::uint16_t>(head + 32, static_cast<std::uint16_t>(object->skeletonIndex));
    Put<std::uint32_t>(head + 36, static_cast<std::uint32_t>(object->m_attachJoint));
    if (const fzgl::S_MODEL_OBJECT* parent = object->external) {
        Put64(head + 8, parent->modelData);
        Put64(head + 24, parent->jointMatrices);
        Put<std::uint16_t>(head + 34, static_cast<std::uint16_t>(parent->skeletonIndex));
    }
    return true;
}

// Only the writer changes here: the half's used bytes and command count already advanced when the
// command began. Code writes are refused until the next begin.
void EndModelCommand(SMocOpWriter* writer) { writer->head = nullptr; }

// Tests both limits, the codes left in the open head and the bytes left in the half, and changes
// nothing. A caller writing several codes asks for all of them at once, so that it writes either
// all or none.
bool CanWriteModelCodes(const SMocOpWriter* writer, std::uint32_t codes, std::uint32_t bytes) {
    const fzgl::ModelCommandHalf* half = writer->half;
    if (writer->head == nullptr || half == nullptr || writer->codeCount + codes > fzgl::kModelCommandCodes) return false;
    return std::uint64_t{half->used.load(std::memory_order_relaxed)} + bytes <= half->capacity;
}

// Reserves n bytes at the end and returns where they start, or null with the half unchanged. The
// bytes are not cleared; that is left to the caller.
std::uint8_t* StreamAppend(fzgl::ModelCommandHalf* half, std::uint32_t n) {
    if (half == nullptr) return nullptr;
    const std::uint32_t used = half->used.load(std::memory_order_relaxed);
    if (std::uint64_t{used} + n > half->capacity) return nullptr;
    half->used.store(used + n, std::memory_order_relaxed);
    return half->buffer + used;
}

// Adds one code and its zeroed block together, or neither. For a code without a block the result
// is still non-null when it succeeds, but points at the stream's end and must not be written
// through.
std::uint8_t* WriteModelCode(SMocOpWriter* writer, std::uint8_t code, std::uint32_t blockBytes) {
    if (!CanWriteModelCodes(writer, 1, blockBytes)) return nullptr;
    writer->head[fzgl::kModelCommandCodeOffset + writer->codeCount++] = code;
    // Cannot return null here, since the room for exactly these bytes was tested above.
    std::uint8_t* block = StreamAppend(writer->half, blockBytes);
    std::memset(block, 0, blockBytes);
    return block;
}

// Finds the matrix the object hangs from, in order: its own root matrix, the attach joint on the
// parent object, then the parent recorded in the first joint of its own skeleton. A set attach
// joint that cannot be found answers null and does not go on to the last case.
const Matrix44* GetAttachJointMatrix(const fzgl::CModelObject& object) {
    if (object.m_rootMatrix != nullptr) return object.m_rootMatrix;
    const fzgl::S_MODEL_OBJECT* parent = object.external;
    if (parent == nullptr) return nullptr;
    if (object.m_attachJoint >= 0) return MappedJointMatrix(*parent, static_cast<std::uint32_t>(object.m_attachJoint));
    const fzgl::S_MODEL_MESH_GROUP* group = object.Group();
    if (group == nullptr || group->skeleton->posedCount == 0) return nullptr;
    const std::int32_t value = group->joints[0].parent;
    // The sign bit marks a joint id to be looked up in the parent's map: 0x80000005 is read as id
    // 5. Without that bit the value is used as an index directly.
    if (value < 0) return MappedJointMatrix(*parent, static_cast<std::uint32_t>(value) & 0x7FFFFFFFu);
    // A plain index into the parent's matrices.
    if (parent->jointMatrices == nullptr || static_cast<std::uint32_t>(value) >= parent->PosedCount()) return nullptr;
    return &parent->jointMatrices[value];
}

Matrix44* GetModelJointMatrixEntry(const fzgl::S_MODEL_OBJECT& object, std::uint32_t jointId) {
    return MappedJointMatrix(object, jointId);
}

bool EncodeCalcHierarchy(SMocOpWriter* writer, const Matrix44* matrix) {
    return EncodeHierarchyBlock(writer, matrix, nullptr);
}

bool EncodeCalcHierarchyWithParent(SMocOpWriter* writer, const Matrix44* matrix, const void* secondParent) {
    return EncodeHierarchyBlock(writer, matrix, secondParent);
}

bool EncodeSimulateCloth(SMocOpWriter* writer, fzgl::CClothObjectSet* set, float step) {
    // The room is tested before the set is touched. Swapping its buffers without a command to
    // follow would leave a snapshot that no step takes.
    if (!CanWriteModelCodes(writer, 1, 16)) return false;
    // Snapshots only for the objects the step of this draw group takes, so each
    // object's producer and consumer halves stay paired.
    if (set != nullptr) {
        set->SwapOutputBuffers(1);
        set->WriteFrameSnapshots(*writer->object);
    }
    // The block cannot be null after the test above. A null set still writes its code and step, so
    // the size does not depend on the set.
    PutClothBlock(WriteModelCode(writer, kCodeCloth, 16), set, step);
    return true;
}

// Writes cloth and palette as codes 13 and 10 with 16 bytes each, or as the single code 14 with 32
// bytes when the set has objects of kind 1 or 4. The byte count is the same either way; only the
// number of codes differs.
bool EncodeSimulateClothAndCalcDrawMatrixPalette(SMocOpWriter* writer, fzgl::CClothObjectSet* set, float step) {
    const fzgl::CModelObject& object = *writer->object;
    if (!ClothSetHasPaletteLists(set)) {
        // Room for both codes is asked for at once, so the cloth is never recorded without the
        // palette that follows it.
        if (!CanWriteModelCodes(writer, 2, 32)) return false;
        (void)EncodeSimulateCloth(writer, set, step);
        PutPalette(WriteModelCode(writer, kCodePalette, 16), object);
        return true;
    }
    // The block is reserved first, so a full stream returns before the set's buffers are swapped.
    std::uint8_t* block = WriteModelCode(writer, kCodeClothPalette, 32);
    if (block == nullptr) return false;
    set->SwapOutputBuffers(1);
    set->WriteFrameSnapshots(object);
    PutPalette(block, object);
    // The palette fills the first half; the cloth set's address then lands at byte 16 and the step
    // at byte 24.
    PutClothBlock(block + 16, set, step);
    return true;
}

bool EncodeSkeletonApplyMotion(SMocOpWriter* writer, const fzgl::CMotionData2* motion, float frame) {
    std::uint8_t* block = WriteModelCode(writer, kCodeMotion, 16);
    if (block == nullptr) return false;
    Put64(block, motion);
    Put(block + 8, frame);
    return true;
}

bool EncodeSkeletonApplyLinearInterpolateMotion(SMocOpWriter* writer, const fzgl::CMotionData2* motion, float a,
                                                float b) {
    // The two floats are stored unchanged at bytes 8 and 12. The recorded operation passes its
    // seconds as the first and its weight as the second.
    std::uint8_t* block = WriteModelCode(writer, kCodeBlend, 16);
    if (block == nullptr) return false;
    Put64(block, motion);
    Put(block + 8, a);
    Put(block + 12, b);
    return true;
}

bool EncodeSkeletonLoad(SMocOpWriter* writer, const void* buffer) { return EncodeSaveLoad(writer, buffer, 0); }
bool EncodeSkeletonSave(SMocOpWriter* writer, const void* buffer) { return EncodeSaveLoad(writer, buffer, 1); }

void CVeskMocOpEnqSkeletonApplyDefaultMotion::Encode(SMocOpWriter* writer) const {
    (void)WriteModelCode(writer, kCodeDefault, 0);
}

// The scale palette stands in the second parent's place, so giving one selects code 8.
void CVeskMocOpEnqCalcHierarchy::Encode(SMocOpWriter* writer) const {
    (void)EncodeHierarchyBlock(writer, m_base, m_palette);
}

// Must match the branch Encode takes. The set's counts of kinds 1 and 4 therefore have to stay the
// same between measuring and encoding.
SMocOpSize CVeskMocOpEnqEnqSimulateClothAndCalcDrawMatrixPalette::Measure(const fzgl::CModelObject&) const {
    return ClothSetHasPaletteLists(m_set) ? SMocOpSize{1, 32} : SMocOpSize{2, 32};
}

void CVeskMocOpEnqEnqSimulateClothAndCalcDrawMatrixPalette::Encode(SMocOpWriter* writer) const {
    (void)EncodeSimulateClothAndCalcDrawMatrixPalette(writer, m_set, m_step);
}

void CVeskMocOpEnqEnqSimulateCloth::Encode(SMocOpWriter* writer) const {
    (void)EncodeSimulateCloth(writer, m_set, m_step);
}

void CVeskMocOpEnqCalcDrawMatrixPalette::Encode(SMocOpWriter* writer) const {
    if (std::uint8_t* block = WriteModelCode(writer, kCodePalette, 16)) PutPalette(block, *writer->object);
}

SMocOpSize CVeskMocOpEnqCalcDrawBlendingPalette::Measure(const fzgl::CModelObject& object) const {
    return WritesBlending(object) ? SMocOpSize{1, 8} : SMocOpSize{};
}

void CVeskMocOpEnqCalcDrawBlendingPalette::Encode(SMocOpWriter* writer) const {
    // The same test as in Measure: an object without blending adds neither a code nor a block.
    if (!WritesBlending(*writer->object)) return;
    if (std::uint8_t* block = WriteModelCode(writer, kCodeBlending, 8)) Put64(block, writer->object->m_blendBuffer);
}

void CVeskMocOpEnqApplySkeleton::Encode(SMocOpWriter* writer) const {
    (void)WriteModelCode(writer, kCodeApplySkeleton, 0);
}

void CVeskMocOpEnqSkeletonLoad::Encode(SMocOpWriter* writer) const { (void)EncodeSkeletonLoad(writer, m_buffer); }

void CVeskMocOpEnqSkeletonSave::Encode(SMocOpWriter* writer) const { (void)EncodeSkeletonSave(writer, m_buffer); }

// A motion operation whose holder holds no usable motion writes nothing: the worker
// would read a freed motion.
SMocOpSize CVeskMocOpEnqSkeletonApplyMotion::Measure(const fzgl::CModelObject&) const {
    // The holder is read when the list is encoded, not when the operation is recorded, so a motion
    // released in between drops out.
    return UsableMotion(m_holder) != nullptr ? SMocOpSize{1, 16} : SMocOpSize{};
}

void CVeskMocOpEnqSkeletonApplyMotion::Encode(SMocOpWriter* writer) const {
    if (const fzgl::CMotionData2* motion = UsableMotion(m_holder)) (void)EncodeSkeletonApplyMotion(writer, motion, m_seconds);
}

SMocOpSize CVeskMocOpEnqSkeletonApplyLinearInterpolateMotionOp::Measure(const fzgl::CModelObject&) const {
    return UsableMotion(m_holder) != nullptr ? SMocOpSize{1, 24} : SMocOpSize{};
}

void CVeskMocOpEnqSkeletonApplyLinearInterpolateMotionOp::Encode(SMocOpWriter* writer) const {
    const fzgl::CMotionData2* motion = UsableMotion(m_holder);
    if (motion == nullptr) return;
    std::uint8_t* block = WriteModelCode(writer, kCodeBlendSelected, 24);
    if (block == nullptr) return;
    // Layout: motion at 0, the modes' address at 8, seconds at 16, weight at 20. The modes
    // themselves are not copied, so their table must still exist when the worker runs the command.
    Put64(block, motion);
    Put64(block + 8, m_modes);
    Put(block + 16, m_seconds);
    Put(block + 20, m_weight);
}

SMocOpSize CVeskMocOpEnqSkeletonApplyLinearInterpolateMotion::Measure(const fzgl::CModelObject&) const {
    return UsableMotion(m_holder) != nullptr ? SMocOpSize{1, 16} : SMocOpSize{};
}

void CVeskMocOpEnqSkeletonApplyLinearInterpolateMotion::Encode(SMocOpWriter* writer) const {
    if (const fzgl::CMotionData2* motion = UsableMotion(m_holder))
        (void)EncodeSkeletonApplyLinearInterpolateMotion(writer, motion, m_seconds, m_weight);
}

void CVeskMocOpEnqSkeletonApplyBoneOperationList::Encode(SMocOpWriter* writer) const {
    std::uint8_t* block = WriteModelCode(writer, kCodeBones, 16);
    if (block == nullptr) return;
    // The count takes 4 bytes at 0 and the list's address starts at 8. The list stays with the
    // caller and must outlive the worker's run.
    Put(block, m_count);
    Put64(block + 8, m_list);
}

CVeskMocOpRecorder::CVeskMocOpRecorder() { Initialize(); }
CVeskMocOpRecorder::~CVeskMocOpRecorder() {
    // Queued operations are destroyed before the channels go.
    Clear();
    DestroyChannels();
}

void CVeskMocOpRecorder::Initialize() {
    // Every operation type belongs in this list, because the largest size decides the area's
    // capacity. A bigger type left out would make room for fewer operations than kAreaOperations.
    m_largestOperation = std::max<std::size_t>(
        {sizeof(CVeskMocOpEnqSkeletonApplyDefaultMotion), sizeof(CVeskMocOpEnqCalcHierarchy),
         sizeof(CVeskMocOpEnqEnqSimulateClothAndCalcDrawMatrixPalette), sizeof(CVeskMocOpEnqEnqSimulateCloth),
         sizeof(CVeskMocOpEnqCalcDrawMatrixPalette), sizeof(CVeskMocOpEnqCalcDrawBlendingPalette),
         sizeof(CVeskMocOpEnqApplySkeleton), sizeof(CVeskMocOpEnqSkeletonLoad), sizeof(CVeskMocOpEnqSkeletonSave),
         sizeof(CVeskMocOpEnqSkeletonApplyMotion), sizeof(CVeskMocOpEnqSkeletonApplyLinearInterpolateMotionOp),
         sizeof(CVeskMocOpEnqSkeletonApplyLinearInterpolateMotion),
         sizeof(CVeskMocOpEnqSkeletonApplyBoneOperationList)});
    static_assert(sizeof(CVeskMocOpEnqSkeletonApplyLinearInterpolateMotionOp) == 40);
    // An index equal to the worker count means that no worker is chosen: HalfOf finds no stream
    // for it.
    m_currentWorker = m_workerCount;
}

// Points the area at storage the recorder already has, so it cannot fail. The counters are set to
// zero without running destructors, so operations still queued must be cleared first.
bool CVeskMocOpRecorder::AllocateArea() {
    m_area = m_areaStorage;
    m_capacity = kAreaOperations * m_largestOperation;
    m_used = 0;
    m_operationCount = 0;
    return true;
}

void CVeskMocOpRecorder::FreeArea() {
    // Comes before the area is dropped, as the queued operations still lie in it.
    Clear();
    m_area = nullptr;
    m_capacity = 0;
}

// Replaces the present channels, which are destroyed even when zero workers are asked for and
// false is returned. On success no worker is chosen yet, so SetCurrentWorker has to come before
// encoding.
bool CVeskMocOpRecorder::CreateChannels(std::uint32_t workers, std::uint32_t models) {
    DestroyChannels();
    workers = std::min(workers, kMaxWorkers);
    if (workers == 0) return false;
    // Rounded up, so that the workers together have room for every model: 10 models on 4 workers
    // give (10 + 3) / 4 = 3 each. The return above keeps the divisor from being zero.
    const std::uint32_t n = (models + workers - 1) / workers;
    fzgl::InstallClothWorkerStep();
    // Sized for all models, not for one worker's share, because every model channel is given this
    // one cloth channel.
    m_cloth = fzgl::CClothChannel::Create(models, kClothWorkers, kClothPriority);
    fzgl::ModelChannelConfig config;
    config.stackSize = kWorkerStack;
    config.priorityIndex = kModelPriority;
    config.poseSlots = fzgl::kModelChannelPoseJoints;
    const fzgl::ModelCommandBudget budget = fzgl::ModelCommandBudget::ForModels(n);
    for (std::uint32_t i = 0; i < workers; ++i) {
        m_channels[i] = fzgl::CModelObjectChannel::Create(budget, m_cloth, config, nullptr);
        if (m_channels[i] == nullptr) {
            // A partial set is not kept: the channels made so far and the recorder's cloth
            // reference are given up together.
            DestroyChannels();
            return false;
        }
    }
    // The channels hold the cloth channel now.
    if (m_cloth != nullptr) {
        // Drops the recorder's own reference, and the null keeps DestroyChannels from releasing it
        // a second time.
        m_cloth->Release();
        m_cloth = nullptr;
    }
    m_workerCount = m_activeWorkers = workers;
    m_currentWorker = workers;
    return true;
}

void CVeskMocOpRecorder::DestroyChannels() {
    // Has to come first, since the logged figures are read from the channels about to be
    // destroyed.
    LogChannelWork();
    for (fzgl::CModelObjectChannel*& channel : m_channels) {
        if (channel != nullptr) channel->Destroy();
        channel = nullptr;
    }
    // Still set here when CreateChannels gave up midway; after a success the recorder's reference
    // is already gone.
    if (m_cloth != nullptr) m_cloth->Release();
    m_cloth = nullptr;
    for (fzgl::ModelCommandHalf*& half : m_halfOverrides) half = nullptr;
    m_workerCount = m_activeWorkers = 0;
    m_currentWorker = 0;
}

// What the battle's model workers did, that no cloth job ran on a model worker, and how
// deep each worker's stack went against what it was given.
void CVeskMocOpRecorder::LogChannelWork() const {
    // All channels share the cloth channel, so the first one leads to the totals. Without
    // channels, as with halves given from outside, nothing is logged.
    const fzgl::CClothChannel* cloth = m_channels[0] != nullptr ? m_channels[0]->Cloth() : nullptr;
    if (cloth == nullptr) return;
    for (std::uint32_t i = 0; i < m_workerCount; ++i) {
        if (m_channels[i] == nullptr) continue;
        LogPrintf(GetLog(),
                  "Model channel %u : %llu commands run, %llu cloth jobs handed to the cloth workers, stack high-water "
                  "%llu of %u bytes\n",
                  i, static_cast<unsigned long long>(m_channels[i]->ExecutedCommands()),
                  static_cast<unsigned long long>(m_channels[i]->PostedClothJobs()),
                  static_cast<unsigned long long>(m_channels[i]->StackHighWater()), m_channels[i]->StackBytes());
    }
    // Jobs run on a posting thread are taken out of the workers' figure: 100 completed with 5 of
    // them posted-side log as 95 and 5.
    LogPrintf(GetLog(), "Cloth channel : %u workers ran %llu cloth jobs, %llu on a posting thread, stack high-water %llu of %llu bytes\n",
              cloth->WorkerCount(), static_cast<unsigned long long>(cloth->CompletedJobs() - cloth->PosterJobs()),
              static_cast<unsigned long long>(cloth->PosterJobs()), static_cast<unsigned long long>(cloth->StackHighWater()),
              static_cast<unsigned long long>(fzgl::kClothWorkerStackBytes));
}

void CVeskMocOpRecorder::SignalAll() {
    ++m_signals;
    // Goes over all workers, not just the active ones, so work written before the active count was
    // lowered is still handed over.
    for (std::uint32_t i = 0; i < m_workerCount; ++i)
        if (m_channels[i] != nullptr) m_channels[i]->SwapAndSignal();
}

bool CVeskMocOpRecorder::SetActiveWorkers(std::uint32_t n) {
    // Limits which workers are offered for new work; the channels beyond the limit stay alive.
    m_activeWorkers = std::min(n, m_workerCount);
    return true;
}

bool CVeskMocOpRecorder::SetCurrentWorker(std::uint32_t worker) {
    // The index is stored even when the answer is false, so a caller that ignores the result
    // encodes to that worker all the same.
    m_currentWorker = worker;
    return worker < m_activeWorkers;
}

std::uint32_t CVeskMocOpRecorder::LeastLoadedWorker() const {
    // With one active worker or none the answer is 0, so 0 alone does not prove that a worker
    // exists.
    if (m_activeWorkers < 2) return 0;
    std::uint32_t best = 0;
    // The strict comparison keeps the lowest index on a tie: loads of 5, 3 and 3 choose worker 1.
    for (std::uint32_t i = 1; i < m_activeWorkers; ++i)
        if (m_loads[i] < m_loads[best]) best = i;
    return best;
}

void CVeskMocOpRecorder::ClearLoads() { std::fill(std::begin(m_loads), std::end(m_loads), 0u); }

void CVeskMocOpRecorder::RecordApplyDefaultMotion() { Record<CVeskMocOpEnqSkeletonApplyDefaultMotion>(); }
void CVeskMocOpRecorder::RecordCalcHierarchy(const Matrix44* base, const Vector4* scalePalette) {
    Record<CVeskMocOpEnqCalcHierarchy>(base, scalePalette);
}
void CVeskMocOpRecorder::RecordSimulateClothAndCalcDrawMatrixPalette(fzgl::CClothObjectSet* set, float step) {
    Record<CVeskMocOpEnqEnqSimulateClothAndCalcDrawMatrixPalette>(set, step);
}
void CVeskMocOpRecorder::RecordSimulateCloth(fzgl::CClothObjectSet* set, float step) {
    Record<CVeskMocOpEnqEnqSimulateCloth>(set, step);
}
void CVeskMocOpRecorder::RecordCalcDrawMatrixPalette() { Record<CVeskMocOpEnqCalcDrawMatrixPalette>(); }
void CVeskMocOpRecorder::RecordCalcDrawBlendingPalette() { Record<CVeskMocOpEnqCalcDrawBlendingPalette>(); }
void CVeskMocOpRecorder::RecordApplySkeleton() { Record<CVeskMocOpEnqApplySkeleton>(); }
void CVeskMocOpRecorder::RecordSkeletonLoad(void* buffer) { Record<CVeskMocOpEnqSkeletonLoad>(buffer); }
void CVeskMocOpRecorder::RecordSkeletonSave(void* buffer) { Record<CVeskMocOpEnqSkeletonSave>(buffer); }
void CVeskMocOpRecorder::RecordApplyMotion(std::uint32_t layer, MotionHolder holder, float seconds) {
    Record<CVeskMocOpEnqSkeletonApplyMotion>(layer, holder, seconds);
}
void CVeskMocOpRecorder::RecordApplyLinearInterpolateMotionOp(std::uint32_t layer, const std::uint8_t* modes,
                                                              MotionHolder holder, float seconds, float weight) {
    Record<CVeskMocOpEnqSkeletonApplyLinearInterpolateMotionOp>(layer, modes, holder, seconds, weight);
}
void CVeskMocOpRecorder::RecordApplyLinearInterpolateMotion(std::uint32_t layer, MotionHolder holder, float seconds,
                                                            float weight) {
    Record<CVeskMocOpEnqSkeletonApplyLinearInterpolateMotion>(layer, holder, seconds, weight);
}
void CVeskMocOpRecorder::RecordApplyBoneOperationList(const fzgl::S_BONE_OPERATION* list, std::uint32_t count) {
    Record<CVeskMocOpEnqSkeletonApplyBoneOperationList>(list, count);
}

// Makes the recorder write into halves given by the caller, with no channels behind them. The
// recorder does not own them: it only forgets the pointers later, so they must outlive their use
// here.
void CVeskMocOpRecorder::UseWriteHalves(fzgl::ModelCommandHalf* const* halves, std::uint32_t n) {
    // Must run before the halves are stored, as it also clears the earlier ones.
    DestroyChannels();
    n = std::min(n, kMaxWorkers);
    for (std::uint32_t i = 0; i < kMaxWorkers; ++i) m_halfOverrides[i] = i < n ? halves[i] : nullptr;
    m_workerCount = m_activeWorkers = m_currentWorker = n;
}

// A half given through UseWriteHalves wins over the channel's own. Null means the worker has no
// stream, which EncodeOperationList treats as a lost list.
fzgl::ModelCommandHalf* CVeskMocOpRecorder::HalfOf(std::uint32_t worker) const {
    if (worker >= kMaxWorkers) return nullptr;
    if (m_halfOverrides[worker] != nullptr) return m_halfOverrides[worker];
    return m_channels[worker] != nullptr ? m_channels[worker]->WriteHalf() : nullptr;
}

// Needs a model object and an array with an entry for each queued operation.
std::uint32_t CVeskMocOpRecorder::MeasureOperations(SMocOpSize* sizes) const {
    std::uint32_t codes = 0;
    for (std::uint32_t i = 0; i < m_operationCount; ++i) {
        sizes[i] = OperationAt(i)->Measure(*m_modelObject);
        codes += sizes[i].codes;
    }
    return codes;
}

// The walk of EncodeOperationList without writing: a head per command, each save and
// load block, and every operation's own codes and blocks.
std::uint32_t CVeskMocOpRecorder::MeasureListOf(const SMocOpSize* sizes, std::uint32_t codes) const {
    std::uint32_t bytes = fzgl::kModelCommandHeadBytes;
    // A list that fits one head is never split, even with more than seven codes, because it needs
    // no save at its end.
    const bool continued = codes > fzgl::kModelCommandCodes;
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < m_operationCount; ++i) {
        // With one code per operation the first command takes 7; the eighth would make 8, so it
        // opens a new command. There the load already counts as 1, leaving room for 6 more. An
        // operation without codes never starts a new command.
        if (continued && sizes[i].codes != 0 && k + sizes[i].codes > kCodesBeforeSave) {
            // A split costs one save block, one load block and a further head.
            bytes += 2 * kSaveBlockBytes + fzgl::kModelCommandHeadBytes;
            k = 1;
        }
        bytes += sizes[i].bytes;
        k += sizes[i].codes;
    }
    return bytes;
}

std::uint32_t CVeskMocOpRecorder::MeasureList() const {
    if (m_operationCount == 0 || m_modelObject == nullptr) return 0;
    SMocOpSize sizes[kMaxOperations];
    return MeasureListOf(sizes, MeasureOperations(sizes));
}

// Encodes the queued list for the current worker as a whole or not at all. Apart from an empty
// list, every way out clears the queue and the model object, so the next list starts fresh even
// after a failure.
void CVeskMocOpRecorder::EncodeOperationList() {
    if (m_operationCount == 0) return;
    fzgl::ModelCommandHalf* half = HalfOf(m_currentWorker);
    if (half == nullptr || m_modelObject == nullptr) {
        // Nothing to size against: the list is lost whatever the halves hold. Told once,
        // as a caller that encodes without channels does so every frame.
        if (m_unplacedTotal++ == 0)
            LogPrintf(GetLog(), "Model System : a model's operation list has %s (worker %u of %u)\n",
                      half == nullptr ? "no stream to go to" : "no model object", m_currentWorker, m_workerCount);
        Clear();
        return;
    }
    // Each operation measured once: the size decides the fit and the continuations.
    SMocOpSize sizes[kMaxOperations];
    const std::uint32_t codes = MeasureOperations(sizes);
    const std::uint32_t need = MeasureListOf(sizes, codes);
    // Tested for the complete list before the first byte is written, so the worker never gets a
    // pose with its later operations cut off.
    const bool fits = std::uint64_t{half->used.load(std::memory_order_relaxed)} + need <= half->capacity;
    if (!fits) {
        // Logs just when the counter stands at zero, while the total below counts each dropped
        // list.
        if (m_droppedInPass++ == 0)
            LogPrintf(GetLog(), "Model System : a model's operation list (%u bytes) did not fit worker %u's stream\n",
                      need, m_currentWorker);
        ++m_droppedTotal;
        Clear();
        return;
    }
    SMocOpWriter writer;
    writer.half = half;
    (void)BeginModelCommand(&writer, m_modelObject);
    const bool continued = codes > fzgl::kModelCommandCodes;
    // All split lists of one worker share its buffer. This relies on the worker running its
    // commands in stream order, so that each load follows its own save before another list
    // overwrites it.
    void* save = m_saveBuffers[m_currentWorker < kMaxWorkers ? m_currentWorker : 0];
    for (std::uint32_t i = 0; i < m_operationCount; ++i) {
        // Must stay the same condition as in MeasureListOf, whose counter follows codeCount. If
        // the two split at different places, the size tested above would be wrong.
        if (continued && sizes[i].codes != 0 && writer.codeCount + sizes[i].codes > kCodesBeforeSave) {
            (void)EncodeSkeletonSave(&writer, save);
            // The save is the last code of the closed command and the load the first of the next,
            // which carries the pose across. Both commands are for the same object.
            EndModelCommand(&writer);
            (void)BeginModelCommand(&writer, m_modelObject);
            (void)EncodeSkeletonLoad(&writer, save);
        }
        OperationAt(i)->Encode(&writer);
    }
    EndModelCommand(&writer);
    Clear();
}

void CVeskMocOpRecorder::Clear() {
    // The operations lie in the raw area, so their destructors are called by hand, and this needs
    // the count before it is reset.
    for (std::uint32_t i = 0; i < m_operationCount; ++i) OperationAt(i)->~CVeskMocOpBase();
    m_operationCount = 0;
    m_used = 0;
    // The object goes with its list and has to be set again before anything more is encoded.
    m_modelObject = nullptr;
}
