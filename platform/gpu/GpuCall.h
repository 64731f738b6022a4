#pragma once
// One context call as a record, and the pipeline state a context holds. Contexts
// trace every call as a record, deferred contexts keep them in their command list,
// and the backend executes the immediate context's records in order with the state
// each leaves behind.
#include "platform/Assert.h"
#include "platform/gpu/GpuResource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace plat {

class GpuCommandList;

enum class GpuOp : std::uint8_t {
    SetShader, SetShaderViews, SetSamplers, SetConstantBuffers,
    SetInputLayout, SetVertexBuffers, SetIndexBuffer, SetTopology,
    SetRasterizer, SetViewports, SetScissors, SetBlend, SetDepthStencil,
    SetTargets, SetComputeUnorderedViews, SetStreamOutTargets,
    ClearTarget, ClearDepth, ClearUnorderedUint, ClearUnorderedFloat,
    Draw, DrawIndexed, DrawInstanced, DrawIndexedInstanced, DrawInstancedIndirect,
    DrawIndexedInstancedIndirect, DrawAuto, Dispatch, DispatchIndirect,
    CopyResource, CopySubresourceRegion, UpdateSubresource, ResolveSubresource, GenerateMips,
    Map, Unmap, Begin, End, GetData, Flush, ClearState, RestoreState,
    FinishCommandList, ExecuteCommandList, BeginEvent, EndEvent, SetMarker,
};
const char* GpuOpName(GpuOp op);

// A record's list of arguments: the first N in the record itself, more (a wide range
// of views, many viewports) spilled to the heap. Every call of every frame makes a
// record and a deferred list copies it, so the few arguments most calls carry must
// not cost an allocation each.
template <class T, std::size_t N>
class GpuCallItems {
public:
    GpuCallItems() = default;
    GpuCallItems(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    GpuCallItems(const GpuCallItems& other) { *this = other; }
    GpuCallItems(GpuCallItems&& other) noexcept { *this = std::move(other); }
    // Copied whole, not item by item: a deferred list copies every record it keeps.
    GpuCallItems& operator=(const GpuCallItems& other) {
        if (this == &other) return *this;
        m_size = other.m_size;
        if (m_size <= N) {
            m_spill.clear();
            std::copy(other.m_inline, other.m_inline + m_size, m_inline);
        } else {
            m_spill = other.m_spill;
        }
        return *this;
    }
    GpuCallItems& operator=(GpuCallItems&& other) noexcept {
        if (this == &other) return *this;
        m_size = other.m_size;
        m_spill = std::move(other.m_spill);
        // Spilled items live in m_spill alone; the inline ones are copied.
        for (std::size_t i = 0; m_size <= N && i < m_size; ++i) m_inline[i] = other.m_inline[i];
        other.m_size = 0;
        other.m_spill.clear();
        return *this;
    }
    GpuCallItems& operator=(std::initializer_list<T> items) {
        assign(items.begin(), items.end());
        return *this;
    }

    template <class It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first) push_back(*first);
    }
    void push_back(const T& item) {
        if (m_size < N) {
            m_inline[m_size++] = item;
            return;
        }
        if (m_size == N) m_spill.assign(m_inline, m_inline + N);
        m_spill.push_back(item);
        ++m_size;
    }
    // Appends only: every caller adds at the end.
    template <class It>
    void insert(const T* at, It first, It last) {
        OVT_ASSERT(at == end());
        (void)at;
        for (; first != last; ++first) push_back(*first);
    }
    void insert(const T* at, std::initializer_list<T> items) { insert(at, items.begin(), items.end()); }
    void clear() {
        m_size = 0;
        m_spill.clear();
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_size > N ? m_spill.data() : m_inline; }
    const T* data() const { return m_size > N ? m_spill.data() : m_inline; }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }
    T& operator[](std::size_t i) {
        OVT_ASSERT(i < m_size);
        return data()[i];
    }
    const T& operator[](std::size_t i) const {
        OVT_ASSERT(i < m_size);
        return data()[i];
    }

    friend bool operator==(const GpuCallItems& a, const std::vector<T>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < b.size(); ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }

private:
    std::size_t m_size = 0;
    T m_inline[N] = {};
    std::vector<T> m_spill; // all the items once there are more than N
};

// Arguments by position; each operation documents the ones it uses in GpuContext.h.
// `objects` are not counted by the record itself: a command list holds references
// to everything its records name.
struct GpuCall {
    GpuOp op;
    std::int32_t stage = -1;
    std::uint32_t start = 0, count = 0;
    GpuCallItems<GpuObject*, 8> objects;
    GpuCallItems<std::uint32_t, 8> u;
    GpuCallItems<float, 8> f;
    GpuBox box{};
    bool hasBox = false;
    const std::uint8_t* bytes = nullptr; // update data, valid while the call runs or its list lives
    std::uint32_t byteSize = 0;
    std::u16string text;
    GpuResult result = kGpuOk; // what the context answered
};

struct GpuStageBindings {
    GpuShader* shader = nullptr;
    GpuShaderView* views[kMaxShaderViews] = {};
    GpuSamplerState* samplers[kMaxSamplers] = {};
    GpuBuffer* constants[kMaxConstantBuffers] = {};
};

// The whole bindable state. Every pointer is a counted reference while the record
// belongs to a context; copies made with GpuCopyState count too.
struct GpuPipelineState {
    GpuStageBindings stages[kShaderStageCount];
    GpuInputLayout* inputLayout = nullptr;
    GpuBuffer* vertexBuffers[kMaxVertexBuffers] = {};
    std::uint32_t strides[kMaxVertexBuffers] = {};
    std::uint32_t offsets[kMaxVertexBuffers] = {};
    GpuBuffer* indexBuffer = nullptr;
    GpuFormat indexFormat = GpuFormat::Unknown;
    std::uint32_t indexOffset = 0;
    std::uint32_t topology = kTopologyUndefined;
    GpuRasterizerState* rasterizer = nullptr;
    GpuViewport viewports[kMaxViewports] = {};
    std::uint32_t viewportCount = 0;
    GpuRect scissors[kMaxViewports] = {};
    std::uint32_t scissorCount = 0;
    GpuBlendState* blend = nullptr;
    float blendFactor[4] = {1, 1, 1, 1};
    std::uint32_t sampleMask = 0xFFFFFFFFu;
    GpuDepthStencilState* depthStencil = nullptr;
    std::uint32_t stencilRef = 0;
    GpuTargetView* targets[kMaxRenderTargets] = {};
    GpuDepthView* depth = nullptr;
    GpuUnorderedView* outputUnordered[kMaxUnorderedViews] = {}; // by slot; slots below the targets stay empty
    GpuUnorderedView* computeUnordered[kMaxUnorderedViews] = {};
    GpuBuffer* streamOut[kMaxStreamOutTargets] = {};
    std::uint32_t streamOutOffsets[kMaxStreamOutTargets] = {};
};

// Copies `from` into `to`, counting the new references and dropping the old ones.
void GpuCopyState(GpuPipelineState& to, const GpuPipelineState& from);
// Back to the defaults, dropping every reference.
void GpuResetState(GpuPipelineState& state);
// Adds (+1) or drops (-1) one reference of every object the record names.
void GpuCountState(const GpuPipelineState& state, int delta);

} // namespace plat
