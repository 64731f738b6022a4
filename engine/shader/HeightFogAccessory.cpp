/*
 * Keeps one engine-wide fog state and copies it into the constants of the shaders that carry a fog
 * accessory. The static setters change that state without touching a shader; the values reach one
 * when its accessory's Apply runs. The creator reads the layer count from the record and builds
 * the one, two or three layer class, which reserves four constants, binds its own blocks to them
 * in Initialize and refills them in Apply. Wave phases are shared too, and are recomputed when the
 * engine timer has changed.
 */
#include "engine/shader/HeightFogAccessory.h"

#include <algorithm>

namespace fzgl {

namespace {

// Render-recording thread only, like the draws that read it.
S_HEIGHT_FOG_STATE g_fog;

// Offsets from m_constants.First(), so they must keep the row order of kFogNames.
enum : std::uint32_t { kFogType = 0, kFogColour, kFogParameters, kFogFluctuation };

// One layer declares single values (count 0), more layers declare arrays of N. The fluctuation
// constant is an array in either case: 20, 40 or 60 floats.
template <std::uint32_t N>
constexpr S_SHADER_CONSTANT_DESC kFogNames[4] = {
    {"hFogType", 2, kShaderInt, static_cast<std::uint16_t>(N == 1 ? 0 : N), 0},
    {"cHFog", 2, kShaderFloat4, static_cast<std::uint16_t>(N == 1 ? 0 : N), 0},
    {"hFogParam", 2, kShaderFloat4, static_cast<std::uint16_t>(N == 1 ? 0 : N), 0},
    {"hFogFlucPrms", 2, kShaderFloat, static_cast<std::uint16_t>(kHeightFogFluctuationFloats * N), 0},
};

bool ValidLayer(std::int32_t layer) { return layer >= 0 && layer < static_cast<std::int32_t>(kHeightFogLayers); }

// (1 / span, -start / span), or (0, 1) for an empty span.
void Ramp(float start, float end, float* scale, float* offset) {
    // An equal start and end would divide by zero; scale 0 and offset 1 make the ramp a constant 1
    // instead. Otherwise value * scale + offset runs from 0 at start to 1 at end: for 10 and 50
    // the terms are 0.025 and -0.25, and 30 gives 0.5. An end below start is accepted and gives a
    // falling ramp.
    if (end == start) {
        *scale = 0.0f;
        *offset = 1.0f;
        return;
    }
    *scale = 1.0f / (end - start);
    *offset = -start / (end - start);
}

// For a whole t.y this is the fraction of f * (t.x + t.y * t.z), but f * t.z is wrapped before it
// is multiplied, which keeps the numbers small and the float fraction precise. With f 0.3 and t
// (1, 5, 4), 1.2 wraps to 0.2, times 5 plus 0.3 is 1.3, and the phase is about 0.3, the same as
// from the unwrapped 6.3.
float Phase(float scaledFrequency, const Vector4& t) {
    return SignedFrac(scaledFrequency * t.x + SignedFrac(scaledFrequency * t.z) * t.y);
}

// The layer count a record asks for: 1 without "LayerNum", at most 3.
std::int32_t RecordLayers(const std::uint8_t* record) {
    std::uint32_t value = 1;
    if (!AccessoryKey(record, "LayerNum", &value)) return 1;
    // The comparison is signed: 7 becomes 3, while 0 and values with the top bit set stay below 1,
    // which Construct refuses.
    return std::min(static_cast<std::int32_t>(value), 3);
}

// Limits the upload range to the elements that were written. If layer 2 is the one enabled layer
// of three, its fluctuation range starts at float 40 and spans 20.
void WidenToInclude(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count) {
    S_SHADER_CONSTANT_SLOT* slot = set->Slot(index);
    // A clean range starts afresh rather than from a stale first element.
    if (slot->dirtyCount == 0) {
        slot->dirtyFirst = static_cast<std::uint16_t>(first);
        slot->dirtyCount = static_cast<std::uint16_t>(count);
    } else {
        set->WidenDirty(index, first, count);
    }
    set->MarkDirty(index);
}

} // namespace

void CHeightFogAccessory::SetHeightFogLayer(std::int32_t layer, const Vector4& colour, float nearDistance,
                                            float farDistance, bool heightOn, float bottom, float top) {
    if (!ValidLayer(layer)) return;
    // Setting a layer also switches it on, and apart from ResetStateForTest nothing clears the
    // flag again. The type is separate state, set through SetHeightFogType.
    g_fog.enabled[layer] = 1;
    g_fog.colour[layer] = colour;
    Vector4& p = g_fog.parameters[layer];
    Ramp(nearDistance, farDistance, &p.x, &p.y);
    if (heightOn) {
        Ramp(bottom, top, &p.z, &p.w);
    } else {
        // The same constant 1 that Ramp gives for an empty span, so the height ramp has no effect
        // on the result.
        p.z = 0.0f;
        p.w = 1.0f;
    }
}

void CHeightFogAccessory::SetHeightFogType(std::int32_t type, std::int32_t layer) {
    if (ValidLayer(layer)) g_fog.type[layer] = type;
}

void CHeightFogAccessory::SetHeightFogFluctuationScale(std::int32_t layer, float scale) {
    if (ValidLayer(layer)) g_fog.speedScale[layer] = scale;
}

// The phases are left alone: a new frequency takes effect at the next timer change, when
// UpdateHeightFogPhases runs over the waves.
void CHeightFogAccessory::SetHeightFogFluctuation(std::int32_t layer, std::int32_t wave, float a, float b,
                                                  float frequencyA, float d, float frequencyB) {
    if (!ValidLayer(layer) || wave < 0 || wave >= static_cast<std::int32_t>(kHeightFogWaves)) return;
    S_HEIGHT_FOG_WAVE& w = g_fog.waves[layer][wave];
    w.a = a;
    w.b = b;
    w.frequencyA = frequencyA;
    w.d = d;
    w.frequencyB = frequencyB;
}

void CHeightFogAccessory::UpdateHeightFogPhases(CShader* shader) {
    const S_FLOAT4 v = EngineTimer(shader);
    const Vector4 t{v.x, v.y, v.z, v.w};
    const Vector4& last = g_fog.lastTimer;
    // Several shaders may ask within one timer value, and the first of them does the work for the
    // rest. The timer at load is all zero, which agrees with the zero phases of the initial state.
    if (t.x == last.x && t.y == last.y && t.z == last.z && t.w == last.w) return;
    g_fog.lastTimer = t;
    for (std::uint32_t i = 0; i < kHeightFogLayers; ++i) {
        const float s = g_fog.speedScale[i];
        for (S_HEIGHT_FOG_WAVE& w : g_fog.waves[i]) {
            w.phaseA = Phase(s * w.frequencyA, t);
            w.phaseB = Phase(s * w.frequencyB, t);
        }
    }
}

// The layer is not range-checked, so it must be below kHeightFogLayers, and out needs room for 20
// floats. Wave 2, for example, fills out[10] to out[14]. The frequencies stay behind; their phases
// go out in their place.
void CHeightFogAccessory::FluctuationValues(std::uint32_t layer, float out[kHeightFogFluctuationFloats]) {
    for (std::uint32_t r = 0; r < kHeightFogWaves; ++r) {
        const S_HEIGHT_FOG_WAVE& w = g_fog.waves[layer][r];
        const float v[5] = {w.a, w.b, w.phaseA, w.d, w.phaseB};
        std::memcpy(out + 5 * r, v, sizeof v);
    }
}

const S_HEIGHT_FOG_STATE& CHeightFogAccessory::State() { return g_fog; }

void CHeightFogAccessory::ResetStateForTest() { g_fog = S_HEIGHT_FOG_STATE{}; }

template <std::uint32_t N>
const CShaderConstantTable* CHeightFogAccessoryImplement<N>::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kFogNames<N>, 4);
}

template <std::uint32_t N>
bool CHeightFogAccessoryImplement<N>::Initialize(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return false;
    const std::uint32_t first = m_constants.First();
    std::memset(m_fluctuationBlock, 0, sizeof m_fluctuationBlock);
    if constexpr (N == 1) {
        // Type -1 holds until the first Apply. Colour and parameters are set by value in the
        // one-layer class, so the fluctuation block is the one that needs binding.
        SetShaderParamInt(set, first + kFogType, -1);
        return set->BindExternalStatic(first + kFogFluctuation, m_fluctuationBlock, sizeof m_fluctuationBlock);
    } else {
        std::memset(m_colourBlock, 0, sizeof m_colourBlock);
        std::memset(m_parameterBlock, 0, sizeof m_parameterBlock);
        std::int32_t types[N];
        for (std::int32_t& t : types) t = -1;
        SetShaderParamIntArray(set, first + kFogType, 0, N, types);
        // The slots point straight at this object's arrays, so the accessory must stay at its
        // address for as long as the constant set uses them.
        if (!set->BindExternalStatic(first + kFogColour, m_colourBlock, sizeof m_colourBlock)) return false;
        if (!set->BindExternalStatic(first + kFogParameters, m_parameterBlock, sizeof m_parameterBlock)) return false;
        return set->BindExternalStatic(first + kFogFluctuation, m_fluctuationBlock, sizeof m_fluctuationBlock);
    }
}

template <std::uint32_t N>
void CHeightFogAccessoryImplement<N>::Apply(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return;
    const std::uint32_t first = m_constants.First();
    if constexpr (N == 1) {
        // The type goes out before the enabled test, so a type change reaches the shader even for
        // a layer that was not switched on.
        SetShaderParamInt(set, first + kFogType, g_fog.type[0]);
        if (!g_fog.enabled[0]) return;
        SetConstantVectorCached(set, first + kFogColour, &g_fog.colour[0].x);
        SetConstantVectorCached(set, first + kFogParameters, &g_fog.parameters[0].x);
        if (!m_fluctuation) return;
        UpdateHeightFogPhases(shader);
        set->MarkDirty(first + kFogFluctuation);
        set->WidenDirty(first + kFogFluctuation, 0, kHeightFogFluctuationFloats);
        FluctuationValues(0, m_fluctuationBlock);
    } else {
        // Done once ahead of the loop because the phases of the three layers are updated together.
        if (m_fluctuation) UpdateHeightFogPhases(shader);
        // g_fog.type holds three entries, so N may not exceed 3; the two-layer class takes the
        // first two.
        SetShaderParamIntArray(set, first + kFogType, 0, N, g_fog.type);
        for (std::uint32_t i = 0; i < N; ++i) {
            if (!g_fog.enabled[i]) continue;
            m_colourBlock[i] = g_fog.colour[i];
            m_parameterBlock[i] = g_fog.parameters[i];
            WidenToInclude(set, first + kFogColour, i, 1);
            WidenToInclude(set, first + kFogParameters, i, 1);
            if (!m_fluctuation) continue;
            FluctuationValues(i, m_fluctuationBlock + kHeightFogFluctuationFloats * i);
            WidenToInclude(set, first + kFogFluctuation, kHeightFogFluctuationFloats * i, kHeightFogFluctuationFloats);
        }
    }
}

// The member templates are defined in this source file, so another layer count would need its own
// instantiation here to link.
template class CHeightFogAccessoryImplement<1>;
template class CHeightFogAccessoryImplement<2>;
template class CHeightFogAccessoryImplement<3>;

// Must choose the same class as Construct for the same record, since its result tells how much
// memory that object needs. A count below 1 still gets the one-layer size, although Construct then
// returns null.
std::uint32_t CHeightFogAccessoryCreator::GetAccessorySize(const std::uint8_t* record) {
    switch (RecordLayers(record)) {
    case 2: return sizeof(CHeightFogAccessory2Implement);
    case 3: return sizeof(CHeightFogAccessory3Implement);
    default: return sizeof(CHeightFogAccessory1Implement);
    }
}

// Builds the object in the caller's memory, which must be aligned for it and at least
// GetAccessorySize bytes for this record.
CShaderAccessory* CHeightFogAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    CHeightFogAccessory* a = nullptr;
    switch (RecordLayers(record)) {
    case 1: a = new (memory) CHeightFogAccessory1Implement(); break;
    case 2: a = new (memory) CHeightFogAccessory2Implement(); break;
    case 3: a = new (memory) CHeightFogAccessory3Implement(); break;
    default: return nullptr;
    }
    std::uint32_t fluctuation = 0;
    // A missing key, 0 or a value that is negative as a signed number leaves the waves off.
    if (AccessoryKey(record, "Fluctuation", &fluctuation) && static_cast<std::int32_t>(fluctuation) >= 1) {
        a->m_fluctuation = 1;
    }
    return a;
}

void RegisterHeightFogCreator() { RegisterCreatorOnce<CHeightFogAccessoryCreator>(); }

} // namespace fzgl
