/*
 * Records compute work into the device's command stream for the cluster assignments.
 * RecordCounterClear runs first and leaves its program set, so the caller must set the assignment
 * program before putting the camera and boundary constants and calling RecordAssignDispatch.
 * RecordBufferCopy stands apart and moves uploads into the buffers that programs read. Whatever a
 * function binds it also unbinds, so no buffer stays in a compute slot between steps.
 */
#include "game/render/ClusterAssignRecording.h"

#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/model/HairCommands.h"

#include <cstring>

namespace clusterlights {

namespace cmd = fzgl::hair;

void PutMatrixRows(fzgl::CDX11GraphicsDevice* device, std::uint32_t handle, const Matrix44& m) {
    float words[16];
    // Element [r][c] goes to word 4 * r + c, so m[2][1] becomes word 9 and rows stay contiguous.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) words[4 * r + c] = m.m[r][c];
    cmd::PutConstant(device, fzgl::kGfxSetCsConstants, handle, words, 16);
}

void RecordCounterClear(fzgl::CDX11GraphicsDevice* device, fzgl::CDX11HLComputeShader* clear,
                        std::uint32_t clearRegister, std::uint32_t counterStart, fzgl::CDX11Buffer* counter) {
    device->SetComputeProgram(clear);
    cmd::PutConstant(device, fzgl::kGfxSetCsConstants, clearRegister, &counterStart, 1);
    cmd::PutComputeUav(device, 0, counter);
    device->RecordDispatch(1, 1, 1);
    // The assignment binds this same counter in slot 1 and its list in slot 0, so slot 0 is
    // emptied here.
    cmd::PutComputeUav(device, 0, nullptr);
}

void PutAssignCameraConstants(fzgl::CDX11GraphicsDevice* device, const std::uint32_t registers[3],
                              const SAssignInputs& in) {
    const std::int32_t size[2] = {static_cast<std::int32_t>(in.width), static_cast<std::int32_t>(in.height)};
    cmd::PutConstant(device, fzgl::kGfxSetCsConstants, registers[0], size, 2);
    PutMatrixRows(device, registers[1], in.projectionToView);
    PutMatrixRows(device, registers[2], in.worldToView);
}

void PutClusterBoundaries(fzgl::CDX11GraphicsDevice* device, std::uint32_t handle, const SAssignInputs& in) {
    // The programs read 20 boundary words; the slices use the first 17.
    float boundaries[20] = {};
    // The length is that of the source array, which must fit in these 80 bytes; words beyond it
    // stay zero.
    std::memcpy(boundaries, in.clusterZ, sizeof in.clusterZ);
    cmd::PutConstant(device, fzgl::kGfxSetCsConstants, handle, boundaries, 20);
}

void RecordAssignDispatch(fzgl::CDX11GraphicsDevice* device, const SScreen& screen, fzgl::CDX11Buffer* first,
                          fzgl::CDX11Buffer* second, fzgl::CDX11Buffer* list, fzgl::CDX11Buffer* counter) {
    cmd::PutBufferView(device, cmd::kComputeStage, 0, first);
    cmd::PutBufferView(device, cmd::kComputeStage, 1, second);
    cmd::PutComputeUav(device, 0, list);
    cmd::PutComputeUav(device, 1, counter);
    device->RecordDispatch(screen.tilesX, screen.tilesY, kSlices);
    // Direct3D 11 does not let a buffer be written through one view and read through another at
    // once, so these slots are freed before later passes read the list.
    cmd::PutBufferView(device, cmd::kComputeStage, 0, nullptr);
    cmd::PutBufferView(device, cmd::kComputeStage, 1, nullptr);
    cmd::PutComputeUav(device, 0, nullptr);
    cmd::PutComputeUav(device, 1, nullptr);
    device->SetComputeProgram(nullptr);
}

void RecordBufferCopy(fzgl::CDX11GraphicsDevice* device, fzgl::CDX11HLComputeShader* copy, std::uint32_t countRegister,
                      const std::uint32_t* count, fzgl::CDX11Buffer* const* uploads, fzgl::CDX11Buffer* const* buffers,
                      std::uint32_t kinds) {
    device->SetComputeProgram(copy);
    cmd::PutConstant(device, fzgl::kGfxSetCsConstants, countRegister, count, 1);
    for (std::uint32_t k = 0; k < kinds; ++k) {
        // Pair k uses the same index on both sides: upload k is read in slot k and buffer k
        // written in slot k.
        cmd::PutBufferView(device, cmd::kComputeStage, k, uploads[k]);
        cmd::PutComputeUav(device, k, buffers[k]);
    }
    device->RecordDispatch(1, 1, 1);
    for (std::uint32_t k = 0; k < kinds; ++k) {
        cmd::PutBufferView(device, cmd::kComputeStage, k, nullptr);
        cmd::PutComputeUav(device, k, nullptr);
    }
    device->SetComputeProgram(nullptr);
}

} // namespace clusterlights
