#pragma once
// The model operations an actor's model records each step and the recorder that turns
// one model's list into commands of a model worker's stream: a 48-byte head (model
// data, parent, joint arrays, skeleton indices, attach joint, eight operation codes)
// followed by one parameter block per code. A list longer than a head holds goes on in
// continuations that save the working pose before the break and load it after. A list
// is sized before anything is written: one that does not fit the half whole is dropped
// whole and counted, so a half never holds a torn list.
#include "engine/math/MathTypes.h"
#include "engine/model/ModelObjectChannel.h"
#include "game/action/model/MocOpRecorder.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace fzgl {
class CModelObject;
class CMotionData2;
class CClothObjectSet;
class CClothChannel;
struct S_BONE_OPERATION;
struct S_MODEL_OBJECT;
} // namespace fzgl


// The open command of one channel's write half.
struct SMocOpWriter {
    fzgl::ModelCommandHalf* half = nullptr;
    std::uint8_t* head = nullptr;
    std::uint32_t codeCount = 0;
    const fzgl::CModelObject* object = nullptr;
};

// Opens a head for the object at the half's end: false when a head is open or 48 bytes
// do not fit.
bool BeginModelCommand(SMocOpWriter* writer, const fzgl::CModelObject* object);
void EndModelCommand(SMocOpWriter* writer);
// Whether `codes` more codes with `bytes` of blocks fit the open command and its half:
// a command that cannot be written whole is not begun, so a ninth code never lands on
// the first block and no block runs past the half.
bool CanWriteModelCodes(const SMocOpWriter* writer, std::uint32_t codes, std::uint32_t bytes);
// Appends the code to the open head and reserves its block (zeroed); null, nothing
// written, when they do not fit.
std::uint8_t* WriteModelCode(SMocOpWriter* writer, std::uint8_t code, std::uint32_t blockBytes);
// n bytes at the half's end; null, nothing taken, when they do not fit.
std::uint8_t* StreamAppend(fzgl::ModelCommandHalf* half, std::uint32_t n);

// The encoders of the operations, from values; each writes its code(s) and block(s)
// whole or, answering false, nothing.
bool EncodeCalcHierarchy(SMocOpWriter* writer, const Matrix44* matrix);
bool EncodeCalcHierarchyWithParent(SMocOpWriter* writer, const Matrix44* matrix, const void* secondParent);
// Swaps the set's double-buffered outputs and registers its objects with its channel.
bool EncodeSimulateCloth(SMocOpWriter* writer, fzgl::CClothObjectSet* set, float step);
bool EncodeSimulateClothAndCalcDrawMatrixPalette(SMocOpWriter* writer, fzgl::CClothObjectSet* set, float step);
bool EncodeSkeletonApplyMotion(SMocOpWriter* writer, const fzgl::CMotionData2* motion, float frame);
bool EncodeSkeletonApplyLinearInterpolateMotion(SMocOpWriter* writer, const fzgl::CMotionData2* motion, float a,
                                                float b);
bool EncodeSkeletonLoad(SMocOpWriter* writer, const void* buffer);
bool EncodeSkeletonSave(SMocOpWriter* writer, const void* buffer);

// Where a hierarchy starts: the object's root override, else the parent's joint matrix
// at the attach joint (or at the one the skeleton's root names). Null when there is no
// parent or the joint does not resolve to one of the parent's matrices (a map entry of
// -1, or an index past the parent's matrices): the encoders then write their matrix.
const Matrix44* GetAttachJointMatrix(const fzgl::CModelObject& object);
// The object's own joint matrix of a joint id through its skeleton's map; null for an
// id past the map, an unmapped id or an index past the matrices.
Matrix44* GetModelJointMatrixEntry(const fzgl::S_MODEL_OBJECT& object, std::uint32_t jointId);

// What an operation will write for a model object: codes and block bytes. A plain
// aggregate (SMocOpSize{} is zero): the per-list size arrays are filled before they are
// read, and clearing 80 entries for every model cost more than the encoding.
struct SMocOpSize {
    std::uint32_t codes;
    std::uint32_t bytes;
};

class CVeskMocOpBase {
public:
    virtual ~CVeskMocOpBase() = default;
    virtual void Encode(SMocOpWriter* writer) const = 0;
    virtual SMocOpSize Measure(const fzgl::CModelObject& object) const = 0;
};

class CVeskMocOpEnqSkeletonApplyDefaultMotion final : public CVeskMocOpBase {
public:
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject&) const override { return {1, 0}; }
};

class CVeskMocOpEnqCalcHierarchy final : public CVeskMocOpBase {
public:
    CVeskMocOpEnqCalcHierarchy(const Matrix44* base, const Vector4* palette) : m_base(base), m_palette(palette) {}
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject&) const override { return {1, m_palette != nullptr ? 24u : 16u}; }

private:
    const Matrix44* m_base;
    const Vector4* m_palette;
};

class CVeskMocOpEnqEnqSimulateClothAndCalcDrawMatrixPalette final : public CVeskMocOpBase {
public:
    CVeskMocOpEnqEnqSimulateClothAndCalcDrawMatrixPalette(fzgl::CClothObjectSet* set, float step)
        : m_set(set), m_step(step) {}
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject& object) const override;

private:
    fzgl::CClothObjectSet* m_set;
    float m_step;
};

class CVeskMocOpEnqEnqSimulateCloth final : public CVeskMocOpBase {
public:
    CVeskMocOpEnqEnqSimulateCloth(fzgl::CClothObjectSet* set, float step) : m_set(set), m_step(step) {}
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject&) const override { return {1, 16}; }

private:
    fzgl::CClothObjectSet* m_set;
    float m_step;
};

class CVeskMocOpEnqCalcDrawMatrixPalette final : public CVeskMocOpBase {
public:
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject&) const override { return {1, 16}; }
};

class CVeskMocOpEnqCalcDrawBlendingPalette final : public CVeskMocOpBase {
public:
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject& object) const override;
};

class CVeskMocOpEnqApplySkeleton final : public CVeskMocOpBase {
public:
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject&) const override { return {1, 0}; }
};

class CVeskMocOpEnqSkeletonLoad final : public CVeskMocOpBase {
public:
    explicit CVeskMocOpEnqSkeletonLoad(void* buffer) : m_buffer(buffer) {}
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject&) const override { return {1, 16}; }

private:
    void* m_buffer;
};

class CVeskMocOpEnqSkeletonSave final : public CVeskMocOpBase {
public:
    explicit CVeskMocOpEnqSkeletonSave(void* buffer) : m_buffer(buffer) {}
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject&) const override { return {1, 16}; }

private:
    void* m_buffer;
};

class CVeskMocOpEnqSkeletonApplyMotion final : public CVeskMocOpBase {
public:
    CVeskMocOpEnqSkeletonApplyMotion(std::uint32_t layer, MotionHolder holder, float seconds)
        : m_layer(layer), m_holder(holder), m_seconds(seconds) {}
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject&) const override;

private:
    [[maybe_unused]] std::uint32_t m_layer; // kept with the operation; the encoded command has no layer word
    MotionHolder m_holder;
    float m_seconds;
};

class CVeskMocOpEnqSkeletonApplyLinearInterpolateMotionOp final : public CVeskMocOpBase {
public:
    CVeskMocOpEnqSkeletonApplyLinearInterpolateMotionOp(std::uint32_t layer, const std::uint8_t* modes,
                                                        MotionHolder holder, float seconds, float weight)
        : m_layer(layer), m_modes(modes), m_holder(holder), m_seconds(seconds), m_weight(weight) {}
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject&) const override;

private:
    [[maybe_unused]] std::uint32_t m_layer; // kept with the operation; the encoded command has no layer word
    const std::uint8_t* m_modes;
    MotionHolder m_holder;
    float m_seconds;
    float m_weight;
};

class CVeskMocOpEnqSkeletonApplyLinearInterpolateMotion final : public CVeskMocOpBase {
public:
    CVeskMocOpEnqSkeletonApplyLinearInterpolateMotion(std::uint32_t layer, MotionHolder holder, float seconds,
                                                      float weight)
        : m_layer(layer), m_holder(holder), m_seconds(seconds), m_weight(weight) {}
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject&) const override;

private:
    [[maybe_unused]] std::uint32_t m_layer; // kept with the operation; the encoded command has no layer word
    MotionHolder m_holder;
    float m_seconds;
    float m_weight;
};

class CVeskMocOpEnqSkeletonApplyBoneOperationList final : public CVeskMocOpBase {
public:
    CVeskMocOpEnqSkeletonApplyBoneOperationList(const fzgl::S_BONE_OPERATION* list, std::uint32_t count)
        : m_list(list), m_count(count) {}
    void Encode(SMocOpWriter* writer) const override;
    SMocOpSize Measure(const fzgl::CModelObject&) const override { return {1, 16}; }

private:
    const fzgl::S_BONE_OPERATION* m_list;
    std::uint32_t m_count;
};

class CVeskMocOpRecorder final : public IMocOpRecorder {
public:
    static constexpr std::uint32_t kMaxWorkers = 4;
    static constexpr std::uint32_t kAreaOperations = 16;
    // The area holds 16 of the largest operations, or up to 80 of the smallest.
    static constexpr std::uint32_t kMaxOperations = kAreaOperations * 40 / 8;
    static constexpr std::uint32_t kSaveBufferBytes = 6144;

    CVeskMocOpRecorder();
    ~CVeskMocOpRecorder() override;

    // The largest operation's size (40) and the area of 16 of them.
    void Initialize();
    bool AllocateArea();
    void FreeArea();
    // Makes the cloth channel and the model channels (models / workers commands each);
    // false, with nothing left, when one cannot be made.
    bool CreateChannels(std::uint32_t workers, std::uint32_t models);
    void DestroyChannels();
    void SignalAll();
    bool HasChannels() const { return m_workerCount != 0; }

    bool SetActiveWorkers(std::uint32_t n);
    void ResetActiveWorkers() { m_activeWorkers = m_workerCount; }
    bool SetCurrentWorker(std::uint32_t worker);
    void ClearCurrentWorker() { m_currentWorker = m_workerCount; }
    void SetModelObject(fzgl::CModelObject* object, std::uint8_t flag) {
        m_modelObject = object;
        m_listFlag = flag;
    }
    std::uint32_t LeastLoadedWorker() const;
    void AddLoad(std::uint32_t worker, std::uint32_t joints) {
        if (worker < kMaxWorkers) m_loads[worker] += joints;
    }
    void ClearLoads();
    std::uint32_t GetLoad(std::uint32_t worker) const { return worker < kMaxWorkers ? m_loads[worker] : 0; }
    std::uint32_t GetWorkerCount() const { return m_workerCount; }
    std::uint32_t GetActiveWorkers() const { return m_activeWorkers; }
    std::uint32_t GetCurrentWorker() const { return m_currentWorker; }
    std::uint32_t GetOperationCount() const { return m_operationCount; }
    fzgl::CModelObjectChannel* GetChannel(std::uint32_t worker) const {
        return worker < kMaxWorkers ? m_channels[worker] : nullptr;
    }

    void RecordApplyDefaultMotion();
    void RecordCalcHierarchy(const Matrix44* base, const Vector4* scalePalette);
    void RecordSimulateClothAndCalcDrawMatrixPalette(fzgl::CClothObjectSet* set, float step);
    void RecordSimulateCloth(fzgl::CClothObjectSet* set, float step);
    void RecordCalcDrawMatrixPalette();
    void RecordCalcDrawBlendingPalette();
    void RecordApplySkeleton();
    void RecordSkeletonLoad(void* buffer);
    void RecordSkeletonSave(void* buffer);
    void RecordApplyMotion(std::uint32_t layer, MotionHolder holder, float seconds) override;
    void RecordApplyLinearInterpolateMotionOp(std::uint32_t layer, const std::uint8_t* modes, MotionHolder holder,
                                              float seconds, float weight) override;
    void RecordApplyLinearInterpolateMotion(std::uint32_t layer, MotionHolder holder, float seconds, float weight) override;
    void RecordApplyBoneOperationList(const fzgl::S_BONE_OPERATION* list, std::uint32_t count) override;

    // Writes the recorded list into the current worker's channel and empties the
    // recorder; a list that does not fit whole is dropped and counted, and so is one
    // with no stream to go to (no channels, or a worker past them) or no model object,
    // apart: that is no overflow, and the halves' sizing cannot mend it.
    void EncodeOperationList();

    // Lists dropped for want of room since the last BeginPass, and in all.
    std::uint32_t GetDroppedLists() const { return m_droppedInPass; }
    std::uint64_t GetDroppedListsTotal() const { return m_droppedTotal; }
    // Lists dropped with no stream or no model object, in all.
    std::uint64_t GetUnplacedListsTotal() const { return m_unplacedTotal; }
    void BeginPass() { m_droppedInPass = 0; }
    // Bytes the recorded list takes in the stream, continuations included.
    std::uint32_t MeasureList() const;
    // Plain halves in place of channels (tests read the stream from them): n workers
    // whose lists go to halves[0..n-1], nothing signalled.
    void UseWriteHalves(fzgl::ModelCommandHalf* const* halves, std::uint32_t n);
    // Hand-overs since creation (each SignalAll counts one).
    std::uint32_t GetSignalCount() const { return m_signals; }

private:
    template <class Op, class... Args> void Record(Args... args) {
        if (m_area == nullptr || m_used + sizeof(Op) > m_capacity || m_operationCount == kMaxOperations) return;
        new (m_area + m_used) Op(args...);
        m_offsets[m_operationCount++] = static_cast<std::uint16_t>(m_used);
        m_used += (sizeof(Op) + 7) & ~std::size_t{7};
    }
    const CVeskMocOpBase* OperationAt(std::uint32_t i) const {
        return std::launder(reinterpret_cast<const CVeskMocOpBase*>(m_area + m_offsets[i]));
    }
    fzgl::ModelCommandHalf* HalfOf(std::uint32_t worker) const;
    void LogChannelWork() const;
    // Each operation's size into sizes[0..count-1]; the codes in all.
    std::uint32_t MeasureOperations(SMocOpSize* sizes) const;
    std::uint32_t MeasureListOf(const SMocOpSize* sizes, std::uint32_t codes) const;
    void Clear();

    fzgl::CModelObjectChannel* m_channels[kMaxWorkers] = {};
    fzgl::ModelCommandHalf* m_halfOverrides[kMaxWorkers] = {};
    fzgl::CClothChannel* m_cloth = nullptr;
    alignas(16) std::uint8_t m_saveBuffers[kMaxWorkers][kSaveBufferBytes];
    std::uint32_t m_loads[kMaxWorkers] = {};
    std::uint32_t m_activeWorkers = 0;
    std::uint32_t m_workerCount = 0;
    std::uint32_t m_operationCount = 0;
    std::uint32_t m_currentWorker = 0;
    std::uint64_t m_largestOperation = 0;
    alignas(16) std::uint8_t m_areaStorage[kAreaOperations * 40];
    fzgl::CModelObject* m_modelObject = nullptr;
    std::uint8_t m_listFlag = 0;
    std::uint8_t* m_area = nullptr;
    std::size_t m_used = 0;
    std::size_t m_capacity = 0;
    std::uint16_t m_offsets[kMaxOperations] = {};
    std::uint32_t m_signals = 0;
    std::uint32_t m_droppedInPass = 0;
    std::uint64_t m_droppedTotal = 0;
    std::uint64_t m_unplacedTotal = 0;
};
