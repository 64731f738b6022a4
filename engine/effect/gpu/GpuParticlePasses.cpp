/*
 * Records the compute passes that simulate an element's particles on the GPU, turn them into
 * vertices and draw arguments, and let light elements live off another element's particles.
 * Emission requests first pile up in the element as links and a pending amount, and a later stage
 * call turns them into a dispatch. The passes find their programs and handles through the
 * element's shader manager and share one particle buffer per element. Passes whose inputs often
 * repeat are kept under a key and replayed while that key matches; the others are recorded anew.
 */
#include "engine/effect/gpu/GpuParticlePasses.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/LightElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/effect/gpu/GpuPassWords.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/HairCommands.h"
#include "engine/shader/SceneInputs.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace el = element;
namespace ge = gpuelement;
namespace cmd = hair; // the compute command words the hair passes record too

namespace {

// These are byte offsets into raw records: the draw mode is a 16-bit value in the element's
// template, the proxy link lies in the element itself, and the mode lies in the record that link
// leads to. A proxy link of 0 means there is none.
constexpr std::uint32_t kDrawModeOffset = 42;
constexpr std::uint32_t kProxyLink = 544;
constexpr std::uint32_t kProxyMode = 4;
constexpr std::uint32_t kCollideBounce = 2;
constexpr std::uint32_t kComputeStage = 5;

CDX11GPUParticleShaderManager* ManagerOf(const std::uint8_t* e) {
    return ElementPointer<CDX11GPUParticleShaderManager>(e, el::kGpuShaderManager);
}
CDX11Buffer* ParticleBufferOf(const std::uint8_t* e) { return ElementPointer<CDX11Buffer>(e, el::kGpuParticleBuffer); }
std::uint32_t Capacity(const std::uint8_t* e) { return EffectU32(e + el::kBlockCapacity); }
// In 64 bits: a count near 2^32 must not wrap to no groups.
std::uint32_t Groups(std::uint32_t count, std::uint32_t size) {
    // Rounds up, so a partly filled last group still runs: 65 items in groups of 64 give 128 / 64
    // = 2, and 0 items give 0.
    return static_cast<std::uint32_t>((std::uint64_t{count} + size - 1) / size);
}

// Byte offsets from the block's start, as the programs address the block buffer.
std::uint32_t ElementAddress(const std::uint8_t* e) {
    // A link holds the signed distance from its own field to its target, so the block starts at e
    // + kBlockLink + value, and the element's address is the negated sum. An element 256 bytes
    // into its block stores -(256 + kBlockLink) there, which comes out as 256.
    return static_cast<std::uint32_t>(-(static_cast<std::int64_t>(el::kBlockLink) + EffectI32(e + el::kBlockLink)));
}
std::uint32_t LinkAddress(const std::uint8_t* e, std::uint32_t field) {
    // The link's target is e + field + link and the block starts at e + kBlockLink + block link;
    // subtracting the two cancels e. A link of 0 would yield the address of the field itself, so
    // callers test for 0 before they ask.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(EffectI32(e + field)) - EffectI32(e + el::kBlockLink) +
                                      field - el::kBlockLink);
}

void PutU32(CDX11GraphicsDevice* g, std::uint32_t handle, std::uint32_t value) {
    cmd::PutConstant(g, kGfxSetCsConstants, handle, &value, 1);
}
void PutF32(CDX11GraphicsDevice* g, std::uint32_t handle, float value) {
    cmd::PutConstant(g, kGfxSetCsConstants, handle, &value, 1);
}
// Word 4c + r holds entry (r, c) of the row-vector matrix: the programs read columns.
void PutMatrix(CDX11GraphicsDevice* g, std::uint32_t handle, const Matrix44& m) {
    float words[16];
    // The entry in row 3, column 0 lands in word 3, next to the rest of its column, rather than in
    // word 12.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) words[4 * c + r] = m.m[r][c];
    cmd::PutConstant(g, kGfxSetCsConstants, handle, words, 16);
}

// Uses the same word order as the overload above, but writes through the pass object, so the
// matrix becomes part of the words that can be kept and replayed.
void PutMatrix(CGpuPassWords& pass, std::uint32_t handle, const Matrix44& m) {
    float words[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) words[4 * c + r] = m.m[r][c];
    pass.Constant(handle, words, 16);
}

// Program bound, work recorded, the program and views let go again.
struct SComputePass {
    CDX11GraphicsDevice* g;
    explicit SComputePass(CDX11GraphicsDevice* device, CDX11HLComputeShader* program) : g(device) {
        g->SetComputeProgram(program);
    }
    // Only the program is released here. Each user clears its own unordered and read views before
    // the scope ends.
    ~SComputePass() { g->SetComputeProgram(nullptr); }
};

// A kept pass's key starts with its program, whether the context holds that program bound
// already (then its words do not bind it), and the pass's first value.
CGpuPassKey PassKey(const CDX11GraphicsDevice* g, CDX11HLComputeShader* program, std::uint32_t first) {
    CGpuPassKey key;
    key.Pointer(program);
    key.Word(program == g->m_computeShader);
    key.Word(first);
    return key;
}

// Stages 0 and 6 both come here. The request is a flag on the element, and without an init program
// the flag stays set, so a later call can still serve it.
bool RecordInit(CDX11GraphicsDevice* g, std::uint8_t* e, const CDX11GPUParticleShaderManager& m) {
    if (!(ElementFlags(e) & el::kFlagGpuReinit) || !m.InitProgram()) return false;
    const std::uint32_t n = Capacity(e);
    const std::uint32_t* h = m.InitHandles();
    {
        // No slot or key is given, so these words are not kept for replay.
        CGpuPassWords pass(g, m.InitProgram());
        pass.U32(h[gpuhandle::kInitMax], n);
        // The particles fill size * n bytes from the start of the buffer, and the counter's
        // address lies 16 bytes past their end. With 64-byte particles and n = 100 that is 6416.
        // The emission passes that take a counter must compute the same address.
        pass.U32(h[gpuhandle::kInitCounter], ElementParticleSize(e) * n + 16);
        std::uint32_t prototype[8];
        std::memcpy(prototype, ElementTemplate(e), 32);
        prototype[1] &= 0x0000FFFFu; // bytes 6 and 7: the state word, dead
        pass.Constant(h[gpuhandle::kInitPrototype], prototype, 8);
        pass.Uav(0, ParticleBufferOf(e));
        pass.Dispatch(Groups(n, 64), 1, 1);
        pass.Uav(0, nullptr);
    }
    // Cleared only once the pass is recorded, so one request leads to one initialisation.
    SetElementFlags(e, ElementFlags(e) & ~el::kFlagGpuReinit);
    return true;
}

// The shape's kind also decides how the pending word is read: as a float amount for a
// TextureSource shape, as an integer count for the others. This test therefore has to come before
// the word is used.
bool IsScreenEmitter(std::uint8_t* emitter) {
    const std::uint8_t* shape = EffectLinkTarget(emitter + 128);
    return EffectI32(shape + shape::kKind) == TextureSource;
}

CDX11Texture* ShapeTexture(const std::uint8_t* shape, std::uint32_t field) {
    // The shape stores the pointer as a plain 64-bit value; a stored 0 becomes a null texture,
    // which the caller tests for.
    return reinterpret_cast<CDX11Texture*>(static_cast<std::uintptr_t>(EffectU64(shape + field)));
}

// The size of what the context draws into: its current target set, else the screen.
void CurrentTargetSize(CDX11GraphicsDevice* g, std::uint32_t* width, std::uint32_t* height) {
    // Within a target set the dedicated size surface wins over the first colour surface. If no
    // surface is found at all the size is 0 by 0, which the caller rejects as having no pixels.
    const S_RENDER_TARGET_ENTRY* entry = g->CurrentEntry();
    const CDX11Surface* surface = entry ? (entry->sizeSurface ? entry->sizeSurface : entry->colors[0]) : nullptr;
    if (!surface) surface = g->GetBackBufferSurface(0);
    *width = surface ? surface->m_width : 0;
    *height = surface ? surface->m_height : 0;
}

// One thread a pixel of the current target: the source texture's probability there, the
// depth texture's point. The amount is spent whether or not a pass could be recorded,
// so that it does not pile up over frames without textures.
bool RecordScreenEmission(CDX11GraphicsDevice* g, std::uint8_t* e, const CDX11GPUParticleShaderManager& m,
                          std::uint8_t* emitter) {
    const float amount = EffectF32(e + ge::kPending);
    SetEffectF32(e + ge::kPending, 0.0f);
    const std::uint32_t kind = static_cast<std::uint32_t>(ElementKind(e));
    CDX11HLComputeShader* program = m.Program(kGpuScreenEmitGroup, kind);
    const std::uint8_t* shape = EffectLinkTarget(emitter + 128);
    CDX11Texture* source = ShapeTexture(shape, shape::kTextureA);
    CDX11Texture* depth = ShapeTexture(shape, shape::kTextureB);
    const auto* camera =
        reinterpret_cast<const S_CAMERA*>(static_cast<std::uintptr_t>(EffectU64(shape + shape::kTextureCamera)));
    const std::uint32_t n = Capacity(e);
    // Written as a negated comparison so that a NaN amount is refused along with zero and negative
    // ones.
    if (!(amount > 0.0f) || !program || !source || !depth || !camera || n == 0) return false;
    std::uint32_t w = 0, h = 0;
    CurrentTargetSize(g, &w, &h);
    // The product is taken in 64 bits because the total goes to the program as one 32-bit word. A
    // target of 70000 by 70000 has 4.9 billion pixels, more than that word holds, and is refused
    // instead of wrapping to a smaller number.
    const std::uint64_t pixels = std::uint64_t{w} * h;
    if (pixels == 0 || pixels > 0xFFFFFFFFull) return false;
    const std::uint32_t* hd = m.Handles(kGpuScreenEmitGroup, kind);
    Matrix44 clipToWorld;
    Vector4 determinant;
    // The inverse view projection takes clip positions back to the world. The determinant is only
    // there because the call has an output for it; it is not read afterwards.
    Matrix44Inverse(&clipToWorld, &determinant, &camera->viewProjection);
    float decode[4], port[4];
    GetTextureSourceDepthDecode(shape, decode);
    GetTextureSourceUvTransform(shape, port);
    SComputePass pass(g, program);
    PutU32(g, hd[gpuhandle::kScreenMax], n);
    PutU32(g, hd[gpuhandle::kScreenCounter], ElementParticleSize(e) * n + 16);
    // The second word is the pixel total, not the height: 1920 by 1080 is sent as 1920 and
    // 2073600, and the dispatch below then takes 32400 groups of 64.
    const std::uint32_t size[2] = {w, static_cast<std::uint32_t>(pixels)};
    cmd::PutConstant(g, kGfxSetCsConstants, hd[gpuhandle::kScreenSize], size, 2);
    const float recip[2] = {1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h)};
    cmd::PutConstant(g, kGfxSetCsConstants, hd[gpuhandle::kScreenRecipSize], recip, 2);
    PutF32(g, hd[gpuhandle::kScreenProbability], amount);
    PutU32(g, hd[gpuhandle::kScreenSource], LinkAddress(e, ge::kEmitterLink));
    PutU32(g, hd[gpuhandle::kScreenFactory], LinkAddress(e, ge::kSourceLink));
    PutU32(g, hd[gpuhandle::kScreenManager], ElementAddress(e));
    PutMatrix(g, hd[gpuhandle::kScreenC2W], clipToWorld);
    PutU32(g, hd[gpuhandle::kScreenDepthFormat], EffectU32(shape + shape::kDepthFormat));
    cmd::PutConstant(g, kGfxSetCsConstants, hd[gpuhandle::kScreenDDot], decode, 4);
    cmd::PutConstant(g, kGfxSetCsConstants, hd[gpuhandle::kScreenDPort], port, 4);
    PutU32(g, hd[gpuhandle::kScreenRandom], EffectRandomInteger());
    g->BindTextureCached(kComputeStage, 1, &source->m_binding);
    g->BindTextureCached(kComputeStage, 2, &depth->m_binding);
    cmd::PutComputeUav(g, 0, ParticleBufferOf(e));
    g->RecordDispatch(Groups(static_cast<std::uint32_t>(pixels), 64), 1, 1);
    cmd::PutComputeUav(g, 0, nullptr);
    // Direct3D 11 does not allow a resource to be bound for reading and for writing at once, so
    // both textures are let go before later work may draw into them.
    g->BindTextureCached(kComputeStage, 1, nullptr);
    g->BindTextureCached(kComputeStage, 2, nullptr);
    return true;
}

bool RecordEmission(CDX11GraphicsDevice* g, std::uint8_t* e, CDX11GPUParticleShaderManager& m) {
    // A link of 0 means no request has named an emitter or source yet. The pending word is left as
    // it is.
    if (EffectI32(e + ge::kEmitterLink) == 0 || EffectI32(e + ge::kSourceLink) == 0) return false;
    const std::uint32_t kind = static_cast<std::uint32_t>(ElementKind(e));
    std::uint8_t* emitter = EffectLinkTarget(e + ge::kEmitterLink);
    // Branches off before the pending word is read as an integer, since screen emission keeps a
    // float there.
    if (IsScreenEmitter(emitter)) return RecordScreenEmission(g, e, m, emitter);
    const std::uint32_t count = EffectU32(e + ge::kPending);
    const std::uint32_t n = Capacity(e);
    CDX11HLComputeShader* program = m.Program(kGpuEmitGroup, kind);
    // Leaving here does not touch the pending count, so births requested before the program is
    // available wait for a later call. The check on n also guards the remainder taken at the end.
    if (count == 0 || n == 0 || !program) return false;
    const std::uint32_t* h = m.Handles(kGpuEmitGroup, kind);
    const std::uint32_t ring = EffectU32(e + ge::kRingPosition);
    // Drawn whether or not the words are kept: the effects' sequence moves as it always did.
    const std::uint32_t random = EffectRandomInteger();
    const std::uint32_t groups = Groups(count, 64);
    const std::uint32_t source = LinkAddress(e, ge::kEmitterLink), factory = LinkAddress(e, ge::kSourceLink);
    CDX11Buffer* particles = ParticleBufferOf(e);
    // The key holds what stays the same from frame to frame. Count, ring position, random number
    // and group count change with each emission, so they are left out of it and patched into the
    // kept words instead. The buffer's view is in the key so that kept words are not replayed
    // against a replaced view.
    CGpuPassKey key = PassKey(g, program, n);
    key.Word(source);
    key.Word(factory);
    key.Word(ElementAddress(e));
    key.Pointer(particles->m_uavView);
    SGpuCachedPass& slot = m.PassCache().Slot(e, kGpuCachedEmission);
    // These four values must stand in the same order as the positions given to Patches below;
    // swapping two in one place only would write a count where a ring position belongs on replay.
    if (!CGpuPassWords::Replay(g, slot, e, kGpuCachedEmission, key, {count, ring, random, groups})) {
        // Marks the slot with the same element and pass that Replay is handed when it is asked
        // about this slot.
        slot.element = e, slot.pass = kGpuCachedEmission;
        CGpuPassWords pass(g, program, &slot, &key);
        pass.U32(h[gpuhandle::kMax], n);
        // The returned position tells where this value sits in the recorded words, which is what
        // lets a replay overwrite just that value.
        const std::uint32_t atCount = pass.U32(h[gpuhandle::kCreate], count);
        const std::uint32_t atRing = pass.U32(h[gpuhandle::kStart], ring);
        pass.U32(h[gpuhandle::kSource], source);
        pass.U32(h[gpuhandle::kFactory], factory);
        pass.U32(h[gpuhandle::kManager], ElementAddress(e));
        const std::uint32_t atRandom = pass.U32(h[gpuhandle::kRandom], random);
        pass.Uav(0, particles);
        const std::uint32_t atGroups = pass.Dispatch(groups, 1, 1);
        pass.Uav(0, nullptr);
        pass.Patches({atCount, atRing, atRandom, atGroups});
    }
    // Reached after a replay as well as after a fresh recording, so the ring moves on in both
    // cases. With n = 100, a ring at 90 and 20 births, the next emission starts at 110 % 100 = 10.
    // The sum is taken in 64 bits because a wrap at 2^32 would give a wrong remainder.
    SetEffectU32(e + ge::kRingPosition, static_cast<std::uint32_t>((std::uint64_t{ring} + count) % n));
    SetEffectU32(e + ge::kPending, 0);
    return true;
}

bool RecordUpdate(CDX11GraphicsDevice* g, std::uint8_t* e, CDX11GPUParticleShaderManager& m, EGpuParticleGroup group,
                  float dt) {
    const std::uint32_t kind = static_cast<std::uint32_t>(ElementKind(e));
    CDX11HLComputeShader* program = m.Program(group, kind);
    const std::uint32_t n = Capacity(e);
    if (!program || n == 0) return false;
    CDX11Buffer* particles = ParticleBufferOf(e);
    CGpuPassKey key = PassKey(g, program, n);
    // The time step is part of the key rather than a patched value: a steady step replays the kept
    // words, and a changed one records them again.
    key.Real(dt);
    key.Word(ElementAddress(e));
    key.Pointer(particles->m_uavView);
    // Gives each update group its own slot by its distance from the first group. This holds only
    // while the update groups and the cached update numbers run in the same consecutive order;
    // otherwise two passes could share a slot.
    const std::uint32_t cached = kGpuCachedUpdate0 + (group - kGpuUpdate0Group);
    SGpuCachedPass& slot = m.PassCache().Slot(e, cached);
    // A replay counts as a recorded pass, so the result is the same as for a fresh one.
    if (CGpuPassWords::Replay(g, slot, e, cached, key)) return true;
    slot.element = e, slot.pass = cached;
    const std::uint32_t* h = m.Handles(group, kind);
    CGpuPassWords pass(g, program, &slot, &key);
    pass.U32(h[gpuhandle::kUpdateMax], n);
    pass.F32(h[gpuhandle::kUpdateDt], dt);
    pass.U32(h[gpuhandle::kUpdateManager], ElementAddress(e));
    pass.Uav(0, particles);
    pass.Dispatch(Groups(n, 64), 1, 1);
    pass.Uav(0, nullptr);
    return true;
}

// Stage 5: only with a proxy description (its collision mode and values) and a depth
// texture the manager was given with its camera.
bool RecordDepthCollision(CDX11GraphicsDevice* g, std::uint8_t* e, const CDX11GPUParticleShaderManager& m, float dt) {
    CDX11HLComputeShader* program = m.DepthCollisionProgram();
    const S_CAMERA* camera = m.DepthCamera();
    const std::uint32_t n = Capacity(e);
    // The program, depth texture, camera, capacity and proxy link are tested together before
    // anything is bound, so a refusal leaves the context's state alone. The link must be known to
    // be non-zero before the next test follows it.
    if (!program || !m.DepthTexture() || !camera || n == 0 || EffectI32(e + kProxyLink) == 0) return false;
    // A bounce needs the surface's normal: without the normal texture it is not run.
    if (EffectU32(EffectLinkTarget(e + kProxyLink) + kProxyMode) == kCollideBounce && !m.NormalTexture()) return false;
    const std::uint32_t* h = m.DepthCollisionHandles();
    Matrix44 viewToWorld;
    // This shortcut inverse is right only for a view matrix made of rotation and translation,
    // without scale.
    Matrix44InverseOrthonormal(&viewToWorld, &camera->view);
    SComputePass pass(g, program);
    // These handles are taken by position, not by name, so the order here must match the order in
    // which the manager fills its list.
    PutU32(g, h[0], n);
    PutF32(g, h[1], dt);
    PutU32(g, h[2], ElementAddress(e));
    PutMatrix(g, h[3], camera->view);
    PutMatrix(g, h[4], viewToWorld);
    PutMatrix(g, h[5], camera->viewProjection);
    PutU32(g, h[6], m.DepthFormat());
    cmd::PutConstant(g, kGfxSetCsConstants, h[7], &m.DepthDot(), 4);
    cmd::PutConstant(g, kGfxSetCsConstants, h[8], &m.DepthPort(), 4);
    g->BindTextureCached(kComputeStage, 1, &m.DepthTexture()->m_binding);
    // Modes other than the bounce may run without normals. The slot is then bound to null
    // explicitly, so that no texture from earlier work is left in it.
    g->BindTextureCached(kComputeStage, 2, m.NormalTexture() ? &m.NormalTexture()->m_binding : nullptr);
    cmd::PutComputeUav(g, 0, ParticleBufferOf(e));
    g->RecordDispatch(Groups(n, 64), 1, 1);
    cmd::PutComputeUav(g, 0, nullptr);
    g->BindTextureCached(kComputeStage, 1, nullptr);
    g->BindTextureCached(kComputeStage, 2, nullptr);
    return true;
}

// Row 0 of the result is the camera's right axis, row 1 its up axis and row 2 its depth axis, all
// in world space; the lighting code below reads them that way.
Matrix44 CameraWorld(const CEffectCamera& camera) {
    Matrix44 world;
    Matrix44InverseOrthonormal(&world, &camera.view);
    return world;
}

bool InModes(std::uint32_t mode, std::initializer_list<std::uint32_t> modes) {
    for (std::uint32_t m : modes)
        if (m == mode) return true;
    return false;
}

void PutDirectionArray(CGpuPassWords& pass, std::uint32_t handle, const float (*directions)[3], std::uint32_t count) {
    // There is room for four directions of three words each, so count must not exceed 4; the
    // callers pass 4 and 2.
    std::uint32_t words[4 * 3];
    for (std::uint32_t k = 0; k < count; ++k) EncodeGpuDirection(directions[k], words + 3 * k);
    pass.ConstantArray(handle, words, 12, count);
}

// The view lighting constants of the sprite kinds, by the particle draw mode.
void PutViewLighting(CGpuPassWords& g, std::uint8_t* e, const std::uint32_t* h, const Matrix44& c) {
    const std::uint32_t mode = EffectU16(ElementTemplate(e) + kDrawModeOffset);
    const float right[3] = {c.m[0][0], c.m[0][1], c.m[0][2]};
    const float up[3] = {c.m[1][0], c.m[1][1], c.m[1][2]};
    const float depth[3] = {c.m[2][0], c.m[2][1], c.m[2][2]};
    std::uint32_t words[3];
    // These modes need both normal arrays. If the program lacks either handle nothing is written,
    // because the mode lists of the later branches do not contain these modes.
    if (InModes(mode, {17, 18, 20, 21, 36, 37, 38, 39}) && h[gpuhandle::kVertexVolumeNormal] &&
        h[gpuhandle::kVertexVolumeNormal2]) {
        constexpr float k = 0.7071068f;
        // Corner directions in camera space, leaning to one side along the depth axis. Each is
        // about 1.17 long, not 1, so a component can exceed 1 once turned; EncodeGpuDirection
        // clamps it.
        const float corners[4][3] = {{-k, k, 0.6f}, {-k, -k, 0.6f}, {k, k, 0.6f}, {k, -k, 0.6f}};
        float turned[4][3], reflected[4][3];
        for (int i = 0; i < 4; ++i) {
            // Weights the camera's axes with the corner's components, which turns the corner from
            // camera space into world space.
            for (int j = 0; j < 3; ++j)
                turned[i][j] = corners[i][0] * c.m[0][j] + corners[i][1] * c.m[1][j] + corners[i][2] * c.m[2][j];
            // d is the part of the direction along the depth axis, and taking it off twice mirrors
            // the direction through the camera plane. With an unturned camera (-k, k, 0.6) has d =
            // 0.6 and becomes (-k, k, -0.6).
            const float d = turned[i][0] * depth[0] + turned[i][1] * depth[1] + turned[i][2] * depth[2];
            for (int j = 0; j < 3; ++j) reflected[i][j] = turned[i][j] - 2.0f * d * depth[j];
        }
        PutDirectionArray(g, h[gpuhandle::kVertexVolumeNormal], turned, 4);
        PutDirectionArray(g, h[gpuhandle::kVertexVolumeNormal2], reflected, 4);
    } else if (InModes(mode, {23, 24, 25})) {
        const float dirs[2][3] = {{right[0], right[1], right[2]}, {-up[0], -up[1], -up[2]}};
        PutDirectionArray(g, h[gpuhandle::kVertexDir], dirs, 2);
    } else if (InModes(mode, {42, 43, 44, 45, 46, 47, 2, 5})) {
        // Modes 2 and 5 share this branch but take only the normal; the tangent is for 42 to 47.
        if (mode >= 42) {
            EncodeGpuDirection(right, words);
            g.Constant(h[gpuhandle::kVertexTangent], words, 3);
        }
        EncodeGpuDirection(depth, words);
        g.Constant(h[gpuhandle::kVertexNormal], words, 3);
    }
}

void RecordVertices(CDX11GraphicsDevice* g, std::uint8_t* e, CDX11GPUParticleShaderManager& m, CEffectCamera* camera) {
    const std::uint32_t kind = static_cast<std::uint32_t>(ElementKind(e));
    CDX11HLComputeShader* program = m.Program(kGpuVertexGroup, kind);
    auto* work = ElementPointer<CDX11Buffer>(e, el::kGpuWorkBuffer);
    const std::uint32_t n = Capacity(e);
    // Without a program, camera, work buffer or particles this returns quietly, and the callers
    // are not told.
    if (!program || !camera || !work || n == 0) return;
    CDX11Buffer* particles = ParticleBufferOf(e);
    // The byte just past the last particle, the same address that the indirect argument pass is
    // given.
    const std::uint32_t indirect = ElementParticleSize(e) * n;
    const float scale[2] = {camera->m_depthProjection.m[0][0] * 0.5f, camera->m_depthProjection.m[1][1] * 0.5f};
    // The camera's world transform and the lighting words come from its view matrix.
    CGpuPassKey key = PassKey(g, program, n);
    key.Word(kind);
    key.Word(indirect);
    // Only kinds 0 and 1 get lighting words, so only for them can the draw mode change what is
    // recorded. Other kinds put 0 here.
    key.Word(kind <= 1 ? EffectU16(ElementTemplate(e) + kDrawModeOffset) : 0u);
    key.Reals(&camera->m_depthViewProjection.m[0][0], 16);
    key.Reals(scale, 2);
    // The key holds the view matrix itself rather than what is derived from it, so a match skips
    // both the matrix inverse and the lighting encoding. Any new input to the words below must be
    // added to the key too, or stale words would be replayed.
    key.Reals(&camera->view.m[0][0], 16);
    key.Pointer(work->m_uavView);
    key.Pointer(particles->m_uavView);
    SGpuCachedPass& slot = m.PassCache().Slot(e, kGpuCachedVertex);
    if (CGpuPassWords::Replay(g, slot, e, kGpuCachedVertex, key)) return;
    slot.element = e, slot.pass = kGpuCachedVertex;
    const std::uint32_t* h = m.Handles(kGpuVertexGroup, kind);
    const Matrix44 world = CameraWorld(*camera);
    CGpuPassWords pass(g, program, &slot, &key);
    pass.U32(h[gpuhandle::kVertexMax], n);
    pass.U32(h[gpuhandle::kVertexIndirect], indirect);
    PutMatrix(pass, h[gpuhandle::kVertexW2C], camera->m_depthViewProjection);
    pass.Constant(h[gpuhandle::kVertexClipScale], scale, 2);
    PutMatrix(pass, h[gpuhandle::kVertexLookAt], world);
    if (kind <= 1) PutViewLighting(pass, e, h, world);
    pass.Uav(0, work);
    pass.Uav(1, particles);
    // Groups here hold 32 particles, not 64 as in the simulation passes: 100 particles take 4
    // groups instead of 2.
    pass.Dispatch(Groups(n, 32), 1, 1);
    pass.Uav(0, nullptr);
    pass.Uav(1, nullptr);
}

} // namespace

// Maps -1..1 to 0..255, one component a word: -1 gives 0, 0 gives 127 (127.5 cut off) and 1 gives
// 255. The clamp comes before the cast because converting a float outside the unsigned range is
// undefined; a NaN fails the first comparison and becomes 0.
void EncodeGpuDirection(const float* d, std::uint32_t* words) {
    for (int k = 0; k < 3; ++k) {
        const float v = (d[k] + 1.0f) * 127.5f;
        words[k] = static_cast<std::uint32_t>(v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f);
    }
}

std::uint8_t GpuParticleRecordPass(std::uint8_t* e, float dt, std::uint32_t stage) {
    CDX11GPUParticleShaderManager* m = ManagerOf(e);
    // An element without a manager reports 1, whereas a manager without a device, or an element
    // without a buffer, reports 0. Past these tests the result says whether the stage recorded its
    // pass.
    if (!m) return 1;
    CDX11GraphicsDevice* g = m->Device();
    if (!g || !ParticleBufferOf(e)) return 0;
    switch (stage) {
    case 0: return RecordInit(g, e, *m);
    case 1: return RecordEmission(g, e, *m);
    case 2: return RecordUpdate(g, e, *m, kGpuUpdate0Group, dt);
    case 3: return RecordUpdate(g, e, *m, kGpuUpdate1Group, dt);
    case 4: return RecordUpdate(g, e, *m, kGpuUpdate2Group, dt);
    case 5: return RecordDepthCollision(g, e, *m, dt);
    default: return 0; // 6 to 8 are the light kinds'
    }
}

// Mode 1 writes the vertices and reports 1 even when RecordVertices had nothing to do. Mode 0
// writes the indirect draw arguments, and any other mode reports 0.
std::uint8_t GpuParticlePrepare(std::uint8_t* e, CEffectCamera* camera, std::uint32_t mode) {
    CDX11GPUParticleShaderManager* m = ManagerOf(e);
    if (!m || !m->Device() || !ParticleBufferOf(e)) return 0;
    CDX11GraphicsDevice* g = m->Device();
    if (mode == 1) {
        RecordVertices(g, e, *m, camera);
        return 1;
    }
    if (mode != 0 || !m->IndirectArgsProgram()) return 0;
    CDX11HLComputeShader* program = m->IndirectArgsProgram();
    CDX11Buffer* particles = ParticleBufferOf(e);
    const std::uint32_t offsets[2] = {ElementParticleSize(e) * Capacity(e), 1};
    // Only the first offset enters the key, as the second is the constant 1 and cannot differ
    // between frames.
    CGpuPassKey key = PassKey(g, program, offsets[0]);
    key.Pointer(particles->m_uavView);
    SGpuCachedPass& slot = m->PassCache().Slot(e, kGpuCachedIndirect);
    if (CGpuPassWords::Replay(g, slot, e, kGpuCachedIndirect, key)) return 1;
    slot.element = e, slot.pass = kGpuCachedIndirect;
    CGpuPassWords pass(g, program, &slot, &key);
    pass.Constant(m->IndirectArgsHandle(), offsets, 2);
    pass.Uav(0, particles);
    // A single group is enough, as the work does not grow with the number of particles.
    pass.Dispatch(1, 1, 1);
    pass.Uav(0, nullptr);
    return 1;
}

void GpuParticleDraw(std::uint8_t* e, CEffectCamera* camera) {
    CDX11GPUParticleShaderManager* m = ManagerOf(e);
    // Takes the same path as mode 1 of GpuParticlePrepare, so with an unchanged camera and buffers
    // the kept words can be replayed.
    if (m && m->Device() && ParticleBufferOf(e)) RecordVertices(m->Device(), e, *m, camera);
}

namespace {

namespace li = light;

// The light kinds read their main element's storage at view slot 1 while writing their
// own at unordered slot 0.
constexpr std::uint32_t kMainView = 1;

std::uint8_t* MainElementOf(std::uint8_t* e) { return EffectLinkTarget(e + li::kMainLink); }

// Stage 7: lights born from the main element's particles, one thread a pending main
// particle from the ring position on; afterwards the next emission starts that many
// main particles on.
bool RecordLightEmission(CDX11GraphicsDevice* g, std::uint8_t* e, const CDX11GPUParticleShaderManager& m,
                         std::uint8_t* main) {
    if (EffectI32(e + li::kEmitterLink) == 0 || EffectI32(e + li::kSourceLink) == 0) return false;
    // Screen emitters have no light emission here; they are refused before the pending word is
    // read as a count.
    if (IsScreenEmitter(EffectLinkTarget(e + li::kEmitterLink))) return false;
    const std::uint32_t pending = EffectU32(e + li::kPending);
    const std::uint32_t kind = static_cast<std::uint32_t>(ElementKind(e));
    CDX11HLComputeShader* program = m.Program(kGpuEmitGroup, kind);
    CDX11Buffer* mainParticles = ParticleBufferOf(main);
    const std::uint32_t n = Capacity(e), mainN = Capacity(main);
    // A refusal leaves the pending count and ring position untouched, since they move only at the
    // end of a recorded pass.
    if (pending == 0 || !program || n == 0 || mainN == 0 || !mainParticles) return false;
    const std::uint32_t* h = m.Handles(kGpuEmitGroup, kind);
    SComputePass pass(g, program);
    PutU32(g, h[gpuhandle::kMax], n);
    PutU32(g, h[gpuhandle::kCreate], pending);
    PutU32(g, h[gpuhandle::kStart], EffectU32(e + li::kRingPosition));
    PutU32(g, h[gpuhandle::kSource], LinkAddress(e, li::kEmitterLink));
    PutU32(g, h[gpuhandle::kFactory], LinkAddress(e, li::kSourceLink));
    PutU32(g, h[gpuhandle::kManager], ElementAddress(e));
    PutU32(g, h[gpuhandle::kRandom], EffectRandomInteger());
    PutU32(g, h[gpuhandle::kEmitMainMax], mainN);
    PutU32(g, h[gpuhandle::kEmitMainManager], ElementAddress(main));
    PutU32(g, h[gpuhandle::kEmitCounter], ElementParticleSize(e) * n + 16);
    // The data's word as it stands: the program reads it as its chance.
    PutU32(g, h[gpuhandle::kEmitProbability], EffectU32(e + li::kProbability));
    cmd::PutComputeUav(g, 0, ParticleBufferOf(e));
    hair::PutBufferView(g, kComputeStage, kMainView, mainParticles);
    g->RecordDispatch(Groups(pending, 64), 1, 1);
    cmd::PutComputeUav(g, 0, nullptr);
    // The main element's own passes write this buffer through an unordered view, so the read view
    // must be gone before they run again.
    hair::PutBufferView(g, kComputeStage, kMainView, nullptr);
    // Has to follow the constants above, which read the pending count and ring position that this
    // moves on. It is given the main element's capacity because the ring runs over main particles,
    // not over light slots.
    AdvanceLightEmission(e, mainN);
    return true;
}

// Stage 8: every light slot checked against its main particle. The parent-link
// matrices have no constants in these programs (their handles are 0).
bool RecordLightUpdate(CDX11GraphicsDevice* g, std::uint8_t* e, const CDX11GPUParticleShaderManager& m,
                       std::uint8_t* main, float dt) {
    const std::uint32_t kind = static_cast<std::uint32_t>(ElementKind(e));
    CDX11HLComputeShader* program = m.Program(kGpuChildUpdateGroup, kind);
    CDX11Buffer* mainParticles = ParticleBufferOf(main);
    const std::uint32_t n = Capacity(e);
    if (!program || n == 0 || !mainParticles) return false;
    const std::uint32_t* h = m.Handles(kGpuChildUpdateGroup, kind);
    SComputePass pass(g, program);
    PutU32(g, h[gpuhandle::kUpdateMax], n);
    PutF32(g, h[gpuhandle::kUpdateDt], dt);
    PutU32(g, h[gpuhandle::kUpdateManager], ElementAddress(e));
    // Both elements' capacities are sent: the dispatch covers the light's own n slots, while this
    // one describes the main element's particles they are checked against.
    PutU32(g, h[gpuhandle::kChildMainMax], Capacity(main));
    PutU32(g, h[gpuhandle::kChildMainManager], ElementAddress(main));
    cmd::PutComputeUav(g, 0, ParticleBufferOf(e));
    hair::PutBufferView(g, kComputeStage, kMainView, mainParticles);
    g->RecordDispatch(Groups(n, 64), 1, 1);
    cmd::PutComputeUav(g, 0, nullptr);
    hair::PutBufferView(g, kComputeStage, kMainView, nullptr);
    return true;
}

} // namespace

std::uint8_t LightGpuRecordPass(std::uint8_t* e, float dt, std::uint32_t stage) {
    CDX11GPUParticleShaderManager* m = ManagerOf(e);
    if (!m) return 1;
    std::uint8_t* main = MainElementOf(e);
    // The light passes read the main element's particles from its GPU buffer, so they do not run
    // when the main element is not simulated there.
    if (!(ElementFlags(main) & el::kFlagGpu)) return 0;
    CDX11GraphicsDevice* g = m->Device();
    if (!g || !ParticleBufferOf(e)) return 0;
    switch (stage) {
    // Lights share the plain initialisation with the other kinds, including its flag; only the
    // stage number differs.
    case 6: return RecordInit(g, e, *m);
    case 7: return RecordLightEmission(g, e, *m, main);
    case 8: return RecordLightUpdate(g, e, *m, main, dt);
    default: return 0; // 0 to 5 are the other kinds'
    }
}

// Binds just two read views and no unordered view, so whatever the program writes to has to be
// bound by the caller beforehand.
void LightRecordOutput(std::uint8_t* e, std::uint32_t startIndex, const std::uint32_t* request) {
    CDX11GPUParticleShaderManager* m = ManagerOf(e);
    if (!m || !m->Device()) return;
    std::uint8_t* main = MainElementOf(e);
    if (!(ElementFlags(main) & el::kFlagGpu)) return;
    const std::uint32_t kind = static_cast<std::uint32_t>(ElementKind(e));
    CDX11HLComputeShader* program = m->Program(kGpuLightOutputGroup, kind);
    CDX11Buffer* lights = ParticleBufferOf(e);
    CDX11Buffer* mainParticles = ParticleBufferOf(main);
    if (!program || !lights || !mainParticles) return;
    CDX11GraphicsDevice* g = m->Device();
    // Worked out on the CPU from the element and the request; its maxParticles also sets the size
    // of the dispatch below.
    const S_LIGHT_OUTPUT_CONSTANTS c = LightOutputConstants(e, startIndex, request);
    const std::uint32_t* h = m->Handles(kGpuLightOutputGroup, kind);
    SComputePass pass(g, program);
    PutU32(g, h[gpuhandle::kLightMax], c.maxParticles);
    PutU32(g, h[gpuhandle::kLightManager], ElementAddress(e));
    PutU32(g, h[gpuhandle::kLightMainMax], Capacity(main));
    PutU32(g, h[gpuhandle::kLightMainManager], ElementAddress(main));
    PutU32(g, h[gpuhandle::kLightExFlags], c.extraAttributeFlags);
    PutU32(g, h[gpuhandle::kLightExCount], c.extraAttributeCount);
    PutU32(g, h[gpuhandle::kLightAttType], c.attenuationType);
    PutF32(g, h[gpuhandle::kLightOccRate], c.occlusionRate);
    cmd::PutConstant(g, kGfxSetCsConstants, h[gpuhandle::kLightScatter], c.scatter, 2);
    PutU32(g, h[gpuhandle::kLightStart], c.startIndex);
    // The light's own particles take slot 1 here and the main element's slot 2, unlike emission
    // and update, where slot 1 holds the main element's.
    hair::PutBufferView(g, kComputeStage, 1, lights);
    hair::PutBufferView(g, kComputeStage, 2, mainParticles);
    g->RecordDispatch(Groups(c.maxParticles, 64), 1, 1);
    hair::PutBufferView(g, kComputeStage, 1, nullptr);
    hair::PutBufferView(g, kComputeStage, 2, nullptr);
}

namespace {
void SetLink(std::uint8_t* e, std::uint32_t field, const std::uint8_t* target) {
    // Stores the distance from the field itself to the target, with 0 for no target. A target 256
    // bytes before the field is stored as 0xFFFFFF00 and read back as -256, so the distance must
    // fit in a signed 32-bit value.
    SetEffectU32(e + field, target ? static_cast<std::uint32_t>(target - (e + field)) : 0u);
}
} // namespace

// Counts add up until a pass is recorded, but the links are overwritten. If two emitters ask
// before that, all the pending particles are born from the later one.
void AddGpuEmission(std::uint8_t* e, std::uint8_t* emitter, std::uint8_t* source, std::uint32_t count) {
    SetLink(e, ge::kEmitterLink, emitter);
    SetLink(e, ge::kSourceLink, source);
    // Saturating: a count that piles up over frames nobody records stays a count.
    const std::uint64_t pending = std::uint64_t{EffectU32(e + ge::kPending)} + count;
    SetEffectU32(e + ge::kPending, pending > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(pending));
    // A linked element receives the same request, with links measured from its own fields and its
    // own saturating sum, so that it emits alongside this one.
    if (EffectI32(e + el::kLinkedGpuElement) == 0) return;
    std::uint8_t* linked = EffectLinkTarget(e + el::kLinkedGpuElement);
    SetLink(linked, ge::kEmitterLink, emitter);
    SetLink(linked, ge::kSourceLink, source);
    const std::uint64_t more = std::uint64_t{EffectU32(linked + ge::kPending)} + count;
    SetEffectU32(linked + ge::kPending, more > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(more));
}

void AddGpuScreenEmission(std::uint8_t* e, std::uint8_t* emitter, std::uint8_t* source, float amount) {
    SetLink(e, ge::kEmitterLink, emitter);
    SetLink(e, ge::kSourceLink, source);
    // The amount is kept as a float in the same word that AddGpuEmission uses for an integer
    // count, so one element must not mix the two before recording. Unlike there, nothing is passed
    // on to a linked element.
    SetEffectF32(e + ge::kPending, EffectF32(e + ge::kPending) + amount);
}

} // namespace fzgl
