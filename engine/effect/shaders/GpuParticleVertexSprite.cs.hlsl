// The vertex pass of the camera-facing sprite (kind 0): the quad lies along the
// camera's right and up axes.
#define PARTICLE_BUFFER_SLOT u1
#include "GpuParticle.hlsli"

uint3 clrSpriteNormal;
uint3 clrSpriteTangent;
uint3 clrSpriteVolumeNormal[4];
uint3 clrSpriteVolumeNormal2[4];
uint3 clrSpriteDir[2];
uint nMaxParticleNum;
uint nIndirectOffset;
float4x4 matW2C;
float2 vecCameraClipScale;
float4x4 matLookAt;

uint Encoded(uint3 d) { return (d.x << 16) | (d.y << 8) | d.z; }
uint NormalWord() { return Encoded(clrSpriteNormal); }
uint TangentWord() { return Encoded(clrSpriteTangent); }
uint CornerWord(uint c) { return Encoded(clrSpriteVolumeNormal[c]); }
uint ReflectionWord(uint c) { return Encoded(clrSpriteVolumeNormal2[c]); }
uint DirWord(uint k) { return Encoded(clrSpriteDir[k]); }

void SpriteAxes(uint n, uint i, out float3 first, out float3 second) {
    first = matLookAt[0].xyz;
    second = matLookAt[1].xyz;
}

#include "GpuParticleVertex.hlsli"

[numthreads(32, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    ExpandSprite(nMaxParticleNum, id.x, nIndirectOffset, matW2C, vecCameraClipScale);
}
