#pragma once
// The overlays that colour each screen tile by how many lights, or decals, the clustered
// assignment put into it: a screen-covering pass over the tile list buffer, its tile
// count from the viewport and the tile size of the parameter record. The two classes are
// twins, apart from the ceiling's name, the record's length and the word that names the
// list buffer's register.
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {
class CDX11Buffer;
} // namespace fzgl

enum E_CLUSTER_COUNT_CONSTANT : std::uint32_t {
    kCountEmptyCol, kCountMinCol, kCountMaxCol, kCountNumCeil, kCountClusterNum, kCountClusterIndexZ, kCountConstants
};

// Tiles of `tile` pixels over `pixels` (signed division, as the record's word is read);
// 0 for a tile size of 0 or below.
std::int32_t ClusterTileCount(std::uint32_t pixels, std::int32_t tile);

template <std::uint32_t kWords, std::uint32_t kRegisterWord>
class CClusterCountShaderBase : public fzgl::CShader {
public:
    ~CClusterCountShaderBase() override;
    bool Begin() override;
    // Unbinds the list buffer's register; the base End is not run.
    void End() override;
    // The tile counts and the list buffer, then the base apply; a tile size of 0 or below
    // draws nothing (no count written, no buffer bound).
    void Apply() override;
    // The overlay's colours and ceilings, each written only when it differs.
    bool Setup() override;
    // The base's answer and every word of the two records equal.
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    // Takes a reference on the buffer, drops the one on the old.
    void SetListBuffer(fzgl::CDX11Buffer* buffer);
    fzgl::CDX11Buffer* m_listBuffer = nullptr;
};

// Lights: five record words, the register in word 4, "nLitNumCeil".
class CClusterLightCountShader : public CClusterCountShaderBase<5, 4> {
public:
    static const fzgl::CShaderConstantTable* ConstantTable();
};

namespace fzgl {
// Decals: four record words, the register in word 3, "nDclNumCeil".
class CClusterDecalCountShader : public CClusterCountShaderBase<4, 3> {
public:
    static const CShaderConstantTable* ConstantTable();
};
} // namespace fzgl
