// The terrain's blended program as a G-buffer writer: the blended layers' colour unlit as
// the albedo, the world normal and the sun's share (lit by the deferred shading).
#define TERRAIN_BLENDED 1
#include "TerrainLayers.hlsli"
#include "../../shader/shaders/GBuffer.hlsli"

GBufferOut main(TerrainPixel i) {
    return PackGBuffer(TerrainBlendColour(i), i.normal, SunShadowVisibility(i.world), i.pos.z);
}
