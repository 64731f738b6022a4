// The vertex pass of the free sprite (kind 1): the camera's right and up axes turned by
// the particle's angle in the view plane.
#define PARTICLE_BUFFER_SLOT u1
#include "GpuParticle.hlsli"

uint3 clrSpriteNormal;
uint nMaxParticleNum;
uint nIndirectOffset;
float4x4 matW2C;
float2 vecCameraClipScale;
float4x4 matLookAt;

uint NormalWord() { return (clrSpriteNormal.x << 16) | (clrSpriteNormal.y << 8) | clrSpriteNormal.z; }
// The rotated quad's other words turn with the particle: this program leaves them 0.
uint TangentWord() { return 0u; }
uint CornerWord(uint c) { return 0u; }
uint ReflectionWord(uint c) { return 0u; }
uint DirWord(uint k) { return 0u; }

void SpriteAxes(uint n, uint i, out float3 first, out float3 second) {
    const float a = ParticleFloat(n, SPRITE_ANGLE, i);
    const float3 r = matLookAt[0].xyz, u = matLookAt[1].xyz;
    first = cos(a) * r + sin(a) * u;
    second = cos(a) * u - sin(a) * r;
}

#include "GpuParticleVertex.hlsli"

[numthreads(32, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    ExpandSprite(nMaxParticleNum, id.x, nIndirectOffset, matW2C, vecCameraClipScale);
}
