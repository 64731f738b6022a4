#pragma once
// The records of a post-effect package ("_SPF", versions "3100" and "4100"), decoded
// from the file's little-endian bytes into these plain records at load. Usage masks
// are kept in the wide layout whatever the version: "3100" records get 0 in words 1, 2.
#include <cstdint>

namespace fzgl {

// "None" of technique, pass, texture and entry indices.
constexpr std::uint32_t kPostEffectNone = 0x7FFFFFFFu;
constexpr std::uint32_t kPostEffectHeaderSize = 100;
constexpr std::uint16_t kPostEffectNoIndex = 0xFFFF;
constexpr std::uint32_t kPostEffectNoSamplingConstant = 0x7FFFFFFFu;
constexpr std::uint32_t kPostEffectTextureParamType = 85;
// Record sizes in the file.
constexpr std::uint32_t kPostEffectConstantBytes = 44, kPostEffectAnnotationBytes = 68, kPostEffectTextureBytes = 24,
                        kPostEffectTextureSizeBytes = 24, kPostEffectSamplerBytes = 20,
                        kPostEffectSamplerStateBytes = 20, kPostEffectTechniqueBytes = 12,
                        kPostEffectPassBytes = 28, kPostEffectPassDescBytes = 48, kPostEffectRenderStateBytes = 12,
                        kPostEffectShaderHeadBytes = 12;

struct S_POSTEFFECT_HEADER {
    char magic[4];
    char version[4];
    std::uint32_t headerSize;
    std::uint16_t constantCount, textureCount, samplerCount, passCount, techniqueCount, annotationCount,
        textureSizeCount, passDescCount, renderStateCount;
    std::uint32_t vertexShaderCount, pixelShaderCount, bodyEnd, stringPoolSize, constantDataSize, maxShaderSize;
    bool wideMasks; // "4100"
};

struct S_POSTEFFECT_CONSTANT {
    std::uint32_t nameOffset, semanticOffset, nameHash, semanticHash, value16, type;
    std::uint8_t byte24, byte25, elementCount, byte27, isParameter, isParameterAlt;
    std::uint16_t annotationIndex;
    std::uint32_t size, dataOffset;
};

struct S_POSTEFFECT_ANNOTATION {
    std::uint32_t strings[3];
    std::uint32_t values[13];
    std::uint32_t flags;
};

struct S_POSTEFFECT_TEXTURE {
    std::uint32_t nameOffset, semanticOffset, nameHash, semanticHash, kind;
    std::uint16_t sizeIndex;
};

struct S_POSTEFFECT_TEXTURE_SIZE {
    std::uint32_t format, width, height;
    float widthScale, heightScale;
    std::uint8_t isRenderTexture, cpuWritable, noFlag;
};

struct S_POSTEFFECT_SAMPLER {
    std::uint32_t nameOffset, semanticOffset, nameHash;
    std::uint16_t stateIndex;
};

struct S_POSTEFFECT_SAMPLER_STATE {
    std::uint32_t textureIndex, stateA, stateB, stateC, stateD;
};

struct S_POSTEFFECT_TECHNIQUE {
    std::uint32_t nameOffset, nameHash;
    std::uint16_t firstPass, passCount;
};

struct S_POSTEFFECT_USAGE_MASK {
    std::uint8_t flag;
    std::uint32_t mask[3];
    bool Has(std::uint32_t pass) const { return pass < 96 && ((mask[pass / 32] >> (pass % 32)) & 1u) != 0; }
};

struct S_POSTEFFECT_PASS {
    std::uint32_t nameOffset, nameHash, vertexShaderIndex, pixelShaderIndex;
    std::uint16_t tag, descIndex;
};

struct S_POSTEFFECT_PASS_DESC {
    std::uint32_t functorOffset;
    float arguments[4];
    std::uint16_t targetId, referenceId;
    std::uint32_t clearColour;
    std::uint8_t clear, clearOnce;
    std::int16_t targetBorderX, targetBorderY, referenceBorderX, referenceBorderY;
    std::uint32_t samplingConstant;
    std::uint8_t functorOptions[4];
};

struct S_POSTEFFECT_RENDER_STATE {
    std::uint8_t blendEnable, alphaTest, alphaReference;
    std::uint32_t blendWord, alphaFunction;
};

struct S_POSTEFFECT_SHADER_HEAD {
    std::uint32_t variant;
    std::int32_t kind;
    std::uint32_t size;
};

// Shape of a parameter type code: four families of 21 (scalar, vectors of 1-4, matrices
// r x c), families 0 and 1 flag B, 2 and 3 flag A; 84 and above carry nothing.
struct S_POSTEFFECT_TYPE_SHAPE {
    std::uint32_t rows, columns;
    bool flagA, flagB;
};
constexpr S_POSTEFFECT_TYPE_SHAPE PostEffectTypeShape(std::uint32_t type) {
    if (type >= 84) return {0, 0, false, false};
    const std::uint32_t family = type / 21, code = type % 21;
    std::uint32_t rows = 1, columns = 1;
    if (code >= 1 && code <= 4) columns = code;
    if (code >= 5) {
        rows = (code - 5) / 4 + 1;
        columns = (code - 5) % 4 + 1;
    }
    return {rows, columns, family >= 2, family < 2};
}
// Bytes of one element of a type: rows x columns x 4 when a flag is set, else 0.
constexpr std::uint32_t ElementSize(std::uint32_t type) {
    const S_POSTEFFECT_TYPE_SHAPE s = PostEffectTypeShape(type);
    return (s.flagA || s.flagB) ? s.rows * s.columns * 4u : 0u;
}

} // namespace fzgl
