// The terrain's base program as a G-buffer writer: layer 0's colour unlit as the albedo,
// the terrain's world normal, and how much of the sun reaches the ground (the deferred
// shading lights it with the view's ambient and sun).
#include "TerrainLayers.hlsli"
#include "../../shader/shaders/GBuffer.hlsli"

GBufferOut main(TerrainPixel i) {
    return PackGBuffer(TerrainBaseColour(i), i.normal, SunShadowVisibility(i.world), i.pos.z);
}
