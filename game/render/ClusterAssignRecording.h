#pragma once
// What the light and the decal cluster assignments record alike: the list counter
// cleared to its start, and the camera's constants every assignment program reads
// (screen size, inverse projection, view matrix, slice boundaries).
#include "game/render/ClusterLightLayout.h"

#include <cstdint>

namespace fzgl {
class CDX11Buffer;
class CDX11GraphicsDevice;
class CDX11HLComputeShader;
} // namespace fzgl

namespace clusterlights {

void PutMatrixRows(fzgl::CDX11GraphicsDevice* device, std::uint32_t handle, const Matrix44& m);
void RecordCounterClear(fzgl::CDX11GraphicsDevice* device, fzgl::CDX11HLComputeShader* clear,
                        std::uint32_t clearRegister, std::uint32_t counterStart, fzgl::CDX11Buffer* counter);
// `registers` are the size, inverse projection and view matrix constants.
void PutAssignCameraConstants(fzgl::CDX11GraphicsDevice* device, const std::uint32_t registers[3],
                              const SAssignInputs& in);
void PutClusterBoundaries(fzgl::CDX11GraphicsDevice* device, std::uint32_t handle, const SAssignInputs& in);
// The assignment over every cluster: the two inputs read, the list and the counter
// written, all unbound again with the program.
void RecordAssignDispatch(fzgl::CDX11GraphicsDevice* device, const SScreen& screen, fzgl::CDX11Buffer* first,
                          fzgl::CDX11Buffer* second, fzgl::CDX11Buffer* list, fzgl::CDX11Buffer* counter);

// The upload copies into the frame's buffers, `kinds` pairs of them, by one dispatch of
// the copy program given the entry count.
void RecordBufferCopy(fzgl::CDX11GraphicsDevice* device, fzgl::CDX11HLComputeShader* copy, std::uint32_t countRegister,
                      const std::uint32_t* count, fzgl::CDX11Buffer* const* uploads, fzgl::CDX11Buffer* const* buffers,
                      std::uint32_t kinds);

} // namespace clusterlights
