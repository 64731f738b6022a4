#pragma once
// The game's slice of effect management: the engine's effect system with the device,
// the battle's effect data by id, and the running effects the action effect manager's
// requests become. Requests are turned into effect objects, moved, stopped and stepped
// on the step thread, registered into one display list for the field view, and drawn
// on the main thread with the effect shader of file 4371 (the default effect shader
// without it).
//
// The effects are authored in metres and the battle's world is in centimetres: their
// placements and the camera they are seen by are scaled by kEffectWorldScale, which
// keeps the depths the scene's own camera gives.
#include "engine/core/MemoryHeap.h"
#include "engine/effect/draw/PrimitiveRecorder.h"
#include "engine/math/MathTypes.h"
#include "engine/model/Camera.h"
#include "game/effect/ActionEffectManager.h"
#include "game/effect/EffFixedSizeAllocator.h"
#include "game/effect/EffectOperateManager.h"
#include "game/effect/EffectTables.h"
#include "game/effect/NormalEffectObject.h"
#include "game/effect/StageEffectManager.h"
#include "game/effect/WeatherEffectManager.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class CGlobalTextureTable;
class CPackedContainer;
class CView;

namespace fzgl {
class CDX11Buffer;
class CDX11EffectDisplayList;
class CEffectChannel;
class CDX11GraphicsDevice;
class CDX11HLComputeShader;
class CDX11TexContext;
class CEffectData;
class CEffectMeshContainer;
class CEffectObject;
class CEffectSystem;
class CFZGLEffectShader;
class CDX11HLPixelShader;
class CDX11Texture;
} // namespace fzgl

namespace Effect {

struct SEffectSystemCounts {
    std::uint32_t loadedIds = 0;
    std::uint32_t playedIds = 0;   // distinct ids made into effects
    std::uint32_t plays = 0;       // effects made
    std::uint32_t refused = 0;     // plays of ids without data, or that could not be made
    std::uint32_t refusedByRule = 0; // reserved ids, pooled ids on the plain paths and the reverse
    std::uint32_t deferred = 0;    // instances made unbound while the battle frame ran
    std::uint32_t queued = 0;      // operations replayed from the two queues
    std::uint32_t lostOperations = 0; // operations a queue refused
    std::uint32_t instancePeak = 0;
    std::uint32_t pooledPlays = 0; // pooled plays made into effects
    std::uint32_t retired = 0;     // finished instances let go
    std::uint32_t liveObjects = 0;
    // Live GPU particles as read back (two frames late): the last frame's and the peak.
    std::uint32_t gpuLive = 0, gpuPeak = 0, gpuFramesCounted = 0, gpuNoisePeak = 0, gpuRotationPeak = 0;
    std::uint64_t drawnEntries = 0;
    std::uint64_t drawnFrames = 0;
    std::uint32_t slotPeak = 0;         // most slots of the slot arena open after an update
    std::uint32_t groupIdPeak[3] = {};  // most ids listed in each draw group in one frame
};

// The ids a battle played, for its end-of-battle line: the first kNamed in ascending
// order, then how many more; " none" when the set is empty.
struct SPlayedIdText {
    static constexpr std::uint32_t kNamed = 32;
    char text[kNamed * 6 + 24] = {};
};
SPlayedIdText DescribePlayedIds(const std::uint8_t* bits, std::size_t bytes);

class CEffectSystem {
public:
    static constexpr std::uint32_t kSlots = CActionEffectManager::kSlots;
    static constexpr std::uint32_t kBuckets = 256;
    static constexpr std::uint32_t kEntries = 2048;
    static constexpr std::uint32_t kFrames = 3;
    static constexpr float kStep = 1.0f / 60.0f;
    // Effect texture indices run 0..510 over the eight texture containers.
    static constexpr std::uint32_t kTextureCount = 511;
    // Effect memory, apart from the rest of the game: a general arena for everything of
    // variable size and a slot arena each engine effect of most ids is built in.
    static constexpr std::uint64_t kGeneralArenaBytes = 52208288;
    static constexpr std::uint64_t kSlotArenaBytes = 12u << 20;
    static constexpr std::uint32_t kSlotBytes = 0x10000;
    // The ids whose engine effects are built in the general arena.
    static constexpr std::int32_t kGeneralIdFirst = 1380, kGeneralIdLast = 1659;
    static constexpr std::uint32_t kInstancesPerId = 30;
    static constexpr std::uint16_t kInstanceAllocTag = 44;

    CEffectSystem() = default;
    ~CEffectSystem();
    CEffectSystem(const CEffectSystem&) = delete;
    CEffectSystem& operator=(const CEffectSystem&) = delete;

    // Main thread, with the device: both effect arenas (from the system heap), the
    // engine system and the field view's display list in the general one.
    bool Create(fzgl::CDX11GraphicsDevice* device);
    void Destroy();
    // The effect tables (files 136, 137, 138 or 139 by the GPU-particle flag, and 140);
    // false at the first missing or refused one, the later ones then stay unloaded.
    bool LoadTables();
    void ReleaseTables();
    CEffectTables& GetTables() { return m_tables; }
    const CEffectTables& GetTables() const { return m_tables; }
    // System flags: bit 0 channel mode (set by the first battle start, kept), bit 2 the
    // battle's resources ready (its shaders loaded; cleared at battle end).
    static constexpr std::uint32_t kChannelModeFlag = 1u << 0;
    static constexpr std::uint32_t kResourcesReadyFlag = 1u << 2;
    std::uint32_t GetSystemFlags() const { return m_systemFlags; }
    void SetChannelMode() { m_systemFlags |= kChannelModeFlag; }
    // The battle's start and end (the battle scene's thread). The start: pending list and
    // pass shaders forgotten, the channels, the render manager's effect jobs, the slot
    // arena and the instance tables reset, the managers and queues reset, then the
    // shaders; only when they load the mesh container, flag bit 2 and the ids the need
    // bitmaps (bit 1 in a scene without combat, bit 0 otherwise) and the stage mark.
    void BeginBattle(CGlobalTextureTable& shaderTable, bool nonCombat, std::int32_t stageIndex);
    void EndBattle();
    // The render manager's effect jobs: per view, group and frame buffer. View 0's
    // capacities of the three groups depend on the scene kind; view 1's are fixed.
    struct SEffectJobCapacities {
        std::uint32_t view0[3];
        std::uint32_t view1[3];
    };
    static SEffectJobCapacities GetEffectJobCapacities(bool nonCombat);
    void RegisterWithRenderManager(bool nonCombat);
    void UnregisterFromRenderManager();
    // Only while registered: unregistered and registered again with the same capacities.
    void ReregisterWithRenderManager();
    bool IsRegistered() const { return m_registered != 0; }
    std::uint32_t GetRegistrationCount() const { return m_registrations; }
    const SEffectJobCapacities& GetRegisteredCapacities() const { return m_capacities; }
    // The render-manager effect jobs, finished under the render lock (nothing while not
    // registered).
    void WaitForEffectJobs();
    // Every instance's channel-busy bit cleared.
    void ClearChannelHolds();
    // The four effect channels (made at a battle start in channel mode, released at its
    // end): instances go to channel id mod 4, each frame runs through them in groups.
    static constexpr std::uint32_t kEffectChannels = 4;
    bool HasChannels() const { return m_channels[0] != nullptr; }
    // All four or none (a worker that cannot be made leaves none: the frames then step
    // and register on the calling thread).
    bool CreateChannels();
    void ReleaseChannels();
    fzgl::CEffectChannel* GetChannel(std::uint32_t i) const { return i < kEffectChannels ? m_channels[i] : nullptr; }
    // Entries each channel ran (the live channels' and the released ones'), and the
    // deepest any worker's stack reached.
    std::uint64_t GetChannelEntries(std::uint32_t i) const;
    std::uint64_t GetChannelStackHighWater() const;
    // Needed ids: the landed per-id table the loaders below this layer mark too.
    static void MarkNeeded(std::int32_t id);
    static void ClearNeeded();
    static bool IsNeeded(std::int32_t id);
    // Every id whose need bitmap has the bit; false for a bit past 1279 or without the
    // table.
    bool MarkNeededByBit(std::uint32_t bit);
    // Bit 1024 + the stage index, then the effect of each of the stage's stage effect
    // numbers (those below 512 whose entry names one, id 2420 + its offset) when the id
    // lies in 0..2859.
    void MarkStageEffectsNeeded(std::uint32_t stageIndex, const std::uint16_t* numbers, std::uint32_t count);
    // The needed ids' ground variants and the battle units' effect sets, marked before
    // each load.
    void MarkGroundVariantsNeeded();
    void MarkUnitEffectSetsNeeded();
    // File 4386 or 4387 into the mesh container every new engine effect draws from.
    bool LoadMeshContainer();
    void ReleaseMeshContainer();
    // Battle release: the render registration, then every needed id's data and
    // instances (the needed flags stay).
    void ReleaseBattleEffects();
    // Battle start, once the scene's shader table stands: the two effect shaders and the
    // offscreen pixel program of file 4371. Each shader is prepared for the stage (view 0's
    // environment map, constant-usage tracking) and handed to the table under slot 135 or
    // 136, which then holds its reference; the entries are kept for the release. False
    // (effects then draw with the default shader, nothing held) when the file is missing,
    // is not three items, an item does not make its shader or the table has no room.
    // What an earlier load left is released first, so nothing piles up battle on battle.
    bool LoadShaders(CGlobalTextureTable& table);
    // The same from the three items of a container already read (a file 4371 held in
    // memory); false when it is not three items.
    bool LoadShadersFrom(const CPackedContainer& file, CGlobalTextureTable& table);
    // Battle end, before the shader table goes: both entries unregistered with their
    // references dropped, the offscreen program dropped.
    void ReleaseShaders();
    // The effect shader of pass shader entry 0 or 1, null while none is loaded.
    fzgl::CFZGLEffectShader* GetEffectShader(std::uint32_t entry) const { return entry < 2 ? m_shaders[entry] : nullptr; }
    // The shader table entry of pass shader 0 or 1, kNoPassShader while none is loaded.
    static constexpr std::uint32_t kNoPassShader = 0xFFFFFFFFu;
    static constexpr std::uint32_t kPassShaderSlots[2] = {135, 136};
    std::uint32_t GetPassShaderEntry(std::uint32_t entry) const { return entry < 2 ? m_passShaderEntries[entry] : kNoPassShader; }
    // The needed ids that have no data yet from the archive's container (the GPU variant
    // when GPU particles are on), then their textures; answers the ids this call loaded.
    // A second call loads only what was marked in between.
    std::uint32_t LoadBattleEffects();
    // One id's effect data from its plain bytes (copied); false when the id has data
    // already or the bytes are refused.
    bool SetEffectData(std::int32_t id, const void* plain, std::uint32_t size);
    // Every running effect goes; with `data`, the loaded effect data, meshes and textures too.
    void ReleaseEffects(bool data);
    // The display list's frames hold the GPU objects they listed last; those objects live
    // in the instances' and the data's memory, so they are let go of before either goes.
    void ReleaseListedGpuObjects();
    // One id's effect data dropped (nothing without it).
    void ReleaseEffectData(std::int32_t id);
    // The textures the needed ids use (texture-use pairs) from the eight effect texture
    // containers into the texture context every effect object shares; answers false
    // when a container is missing or its items would reach index 511. An empty item or
    // a texture that cannot be made ends the loading early and still succeeds.
    bool LoadTextures();
    std::uint32_t CountTextures() const;
    void ReleaseTextures();
    // Index below 511: holds the texture and points the context's slot at its first view.
    void SetTexture(std::uint32_t index, fzgl::CDX11TexContext* texture);
    fzgl::CDX11TexContext* GetTextureContext() const { return m_textures; }

    // Step thread, after the action jobs, under the request lock: the pending
    // instances bound, the second queue replayed, pooled plays started, the first
    // queue replayed, then every instance stepped and the finished ones retired.
    void UpdateEffects();
    // The action manager whose requests this system plays (its pooled ids and the
    // records that name instances).
    void AttachActionManager(CActionEffectManager* manager);
    CActionEffectManager* GetActionManager() const { return m_actions; }
    // The weather's effects around the players' units (cleared at every battle start,
    // moved in every update).
    CWeatherEffectManager& GetWeatherEffectManager() { return m_weather; }
    // The stage's long-lived effects (reset at every battle start and end, updated and
    // asked for evictions by this system).
    CStageEffectManager& GetStageManager() { return m_stage; }
    // Step thread: the effects registered into the view's list and recorded (views 0
    // and 1, each with its own list and camera): the stepped instances of the ids listed
    // this frame, group by group, an instance restricted to the other view left out.
    static constexpr std::uint32_t kViews = 2;
    void RecordEffectPasses(std::uint32_t view);
    // Step thread, the record step's last call (not in the battle's start-up states):
    // every instance being released counts one down; the update after it reaches 0
    // gives the instance up, so nothing is given up while the battle starts.
    void TickEffectReleases();
    // Instances registered into each view's list since the last report.
    std::uint64_t GetViewRegistrations(std::uint32_t view) const { return view < kViews ? m_viewRegistrations[view] : 0; }
    // The draw groups' id lists of the frame: an id is listed once, through its first
    // alive instance, in that instance's group (1: ids 2580-2586 and 2589; 2: the
    // instances with the group flag; 0: the rest), and at most 256 ids a group; the
    // ids past that are not drawn that frame.
    static constexpr std::uint32_t kDrawGroups = 3;
    static constexpr std::uint32_t kDrawListIds = 256;
    std::uint32_t GetDrawListCount(std::uint32_t group) const { return group < kDrawGroups ? m_drawCounts[group] : 0; }
    std::int32_t GetDrawListId(std::uint32_t group, std::uint32_t i) const {
        return group < kDrawGroups && i < m_drawCounts[group] ? m_drawIds[group][i] : -1;
    }
    // Main thread, at two points of the battle draw: the main draw of the view (group 0
    // into the scene, then the offscreen pass) runs at the one that matches whether the
    // view has a screen effect running, so once a view.
    void DrawEffectsWithScreenEffect(std::uint32_t view);
    void DrawEffectsWithoutScreenEffect(std::uint32_t view);
    void DrawEffects(std::uint32_t view);
    // Main thread, at the view's overlay point: group 1, when the frame recorded any of
    // its ids, with pass shader 0 over the scene colour.
    void DrawSecondaryEffectPass(std::uint32_t view);
    // Frames whose group g was drawn (group 2: composited from the offscreen targets).
    std::uint64_t GetGroupDraws(std::uint32_t group) const {
        return group < kDrawGroups ? m_groupDraws[group].load(std::memory_order_relaxed) : 0;
    }
    // The scene's depth as the GPU particles collide with it, read with the camera of
    // the frame about to be drawn, and the surface normals they bounce off (the G-buffer
    // normal layer: world normals as n / 2 + 1/2); the main draw hands the device's depth
    // texture and the renderer's normal layer over each time (null lets them go; no depth
    // lets the normals go too). The pass shaders' soft passes read the same depth.
    void SetSceneDepth(fzgl::CDX11Texture* depth, fzgl::CDX11Texture* normal, std::uint32_t view = 0);
    // Main thread, from the renderer's light lists: the point lights of view 0's GPU light
    // particles written into its three point buffers (positions and radii, colours and
    // attenuations, the extra words) from light `first` on, an effect's lights only where
    // they all fit in `room`; answers how many light slots were written. The lights are
    // written in the effects' metres and brought into the scene's centimetres there.
    std::uint32_t AppendGpuLights(fzgl::CDX11Buffer* const buffers[3], std::uint32_t first, std::uint32_t room);
    // The same for the spot lights, into the renderer's three spot buffers (sphere, the
    // fifteen-float record, the extra bytes) after its own spot lights.
    std::uint32_t AppendGpuSpotLights(fzgl::CDX11Buffer* const buffers[3], std::uint32_t first, std::uint32_t room);
    void ScaleGpuLights(fzgl::CDX11GraphicsDevice* device, fzgl::CDX11Buffer* const buffers[3], std::uint32_t first,
                        std::uint32_t count, bool spots);
    // Frames that handed the renderer any light slot, and the most in one frame.
    std::uint32_t GetGpuLightFrames() const { return m_gpuLightFrames.load(std::memory_order_relaxed); }
    std::uint32_t GetGpuLightPeak() const { return m_gpuLightPeak.load(std::memory_order_relaxed); }
    // Per view, set by the game's screen-effect coordinator on the stepping thread (the
    // renderer's seam, while the scene director's spot blur runs) and read by the draw on
    // the main thread. The draw takes the switch once a frame, at its first point, so a
    // switch that changes between its two points neither skips nor repeats the view.
    void SetScreenEffectActive(std::uint32_t view, bool on);
    bool IsScreenEffectActive(std::uint32_t view) const {
        return view < 2 && m_screenEffect[view].load(std::memory_order_relaxed) != 0;
    }
    // The offscreen pass's colour and depth targets at half the screen size (made by the
    // battle's resource set-up, dropped by its release); false when one cannot be made.
    bool CreateRenderTargets(std::uint32_t screenWidth, std::uint32_t screenHeight);
    void ReleaseRenderTargets();
    fzgl::CDX11Texture* GetOffscreenColourTarget() const { return m_offscreenColour; }
    fzgl::CDX11Texture* GetOffscreenDepthTarget() const { return m_offscreenDepth; }
    fzgl::CDX11Texture* GetSceneCopyTarget() const { return m_sceneCopy; }
    std::uint32_t GetSceneCopies() const { return m_sceneCopies; }
    // Whether the offscreen pass of the last main draw had something to draw; the clears
    // of its targets, made by the first main draw after they were made or drawn into.
    bool IsOffscreenDrawn() const { return m_offscreenDrawn != 0; }
    std::uint32_t GetOffscreenClears() const { return m_offscreenClears; }
    // The display reset: before the device is rebuilt the pass shaders lose their
    // scene-colour input and the GPU particles the scene's depth; after it the render registration is made again and offscreen
    // targets that exist are made again at the new screen size.
    void ReleasePassShaderInputs();
    void RebuildScreenTargets(std::uint32_t screenWidth, std::uint32_t screenHeight);

    bool HasData(std::int32_t id) const;
    const fzgl::CEffectData* GetEffectData(std::int32_t id) const { return HasData(id) ? m_data[id] : nullptr; }
    fzgl::CEffectSystem* GetEngineSystem() const { return m_engine; }
    const SEffectSystemCounts& GetCounts() const { return m_counts; }
    // Effect play must not reach the system heap: every request through the play
    // interface and every update counts the heap calls its own thread made meanwhile.
    // Only a thread's outermost watch counts, so a play inside the update counts once.
    class CPlayHeapWatch {
    public:
        explicit CPlayHeapWatch(CEffectSystem* system);
        ~CPlayHeapWatch();
        CPlayHeapWatch(const CPlayHeapWatch&) = delete;
        CPlayHeapWatch& operator=(const CPlayHeapWatch&) = delete;

    private:
        CEffectSystem* m_system = nullptr; // null: an inner watch, or no system
        std::uint64_t m_start = 0;
    };
    // Heap calls from effect play since the scene started.
    std::uint64_t GetPlayHeapCalls() const { return m_playHeapCalls.load(std::memory_order_relaxed); }
    // Entries drawn since the last report.
    std::uint64_t GetDrawnEntries() const;
    // The first ids played without data (up to 8), for the end-of-battle line.
    std::uint32_t GetRefusedIds(std::int32_t* out, std::uint32_t capacity) const;
    // Names the plays, draws and refusals since the last report, then forgets them.
    void LogReport();
    // The action requests' admissions and the weather's switches since the last such
    // lines, `when` naming the point ("minute 3", "scene end").
    void LogManagerCounts(const char* when);
    // The engine effect of the action manager's request slot, or null.
    fzgl::CEffectObject* GetSlotObject(std::uint32_t slot) const;
    // The instance registry. Every instance is listed under its id with the lowest free
    // number 0..29 and named by a cell of the handle table (id, number), which reads
    // all ones once the instance is destroyed, so a holder of a stale cell finds
    // nothing until that id and number exist again.
    // While deferring, an instance is made unbound and kept pending until the next
    // update binds it; its operations wait in the second queue.
    CNormalEffectObject* NewInstance(std::int32_t id);
    // The plain play paths' instance: null for the screen effects' ids (770-778) and
    // pooled ids; the playing bit set.
    CNormalEffectObject* CreateInstance(std::int32_t id);
    // A pooled id's instance to play again (a live one absorbs every play as another
    // emission; more appear only while older ones are being released).
    CNormalEffectObject* TakePooledInstance(std::int32_t id);
    EffectHandle* PlayAttached(std::int32_t id, const CVeskModuleModelBase* owner, std::uint16_t node,
                               const Matrix44& local, float scale, std::uint8_t flags);
    // Rate mode 1 stops at once whatever is asked.
    void StopInstance(EffectHandle handle, bool soft);
    void StopAttachedInstance(EffectHandle handle, bool soft);
    // An attach owner going away: its queued attached plays dropped, its attached
    // instances stopped at once.
    void ReleaseOwner(const CVeskModuleModelBase* owner);
    bool IsInstanceStopping(EffectHandle handle) const;
    void RequestReleaseOfId(std::int32_t id);
    CNormalEffectObject* RequestRelease(EffectHandle handle);
    // The battle frame is running outside this system's update: engine work waits.
    bool IsDeferring() const;
    std::uint8_t GetOperationMode() const { return m_operationMode; }
    void SetOperationMode(std::uint8_t mode) { m_operationMode = mode; }
    float GetTimeRate() const { return m_timeRate; }
    CEffectOperateManager& GetFirstOperationQueue() { return m_queues[0]; }
    CEffectOperateManager& GetSecondOperationQueue() { return m_queues[1]; }
    std::uint32_t CountPending() const;
    // The lock every entry point game logic calls takes (actor jobs run on two threads
    // at once), held by the update step.
    std::recursive_mutex& GetRequestLock() { return m_requestLock; }
    // Whether the battle scene's frame is the current frame (installed by the
    // application; without it no frame is the battle's).
    using BattleFrameQuery = bool (*)();
    static void SetBattleFrameQuery(BattleFrameQuery query);
    static bool IsBattleFrame();
    // A refused play of an id: counted, and named for the end-of-battle line.
    void CountRefusal(std::int32_t id, bool byRule);
    // A play laid on the ground (aligned to the slope or not) and how far it moved down
    // (negative: lifted, as water above the ground does), for the end-of-battle line.
    // Plays come from the requesting threads and the update's replays.
    void CountGroundPlay(bool aligned, float moved);
    std::uint32_t GetGroundPlays() const { return m_groundPlays.load(std::memory_order_relaxed); }
    bool BindInstance(std::int32_t id, CNormalEffectObject* instance);
    bool InsertInstance(std::int32_t id, CNormalEffectObject* instance);
    bool UnlinkInstance(std::int32_t id, CNormalEffectObject* instance);
    // Number 0 answers the list's head, whatever its number.
    CNormalEffectObject* FindInstance(std::int32_t id, std::uint32_t number) const;
    // Destroys an instance already out of its list.
    void DestroyInstance(CNormalEffectObject* instance);
    void DestroyInstanceByHandle(EffectHandle handle);
    void DestroyInstancesOfId(std::int32_t id);
    // Every id from first to last inclusive; nothing when first > last.
    void DestroyInstancesInRange(std::int32_t first, std::int32_t last);
    // Battle end: every instance not channel busy stopped at once (its stop queued while
    // deferring), then idle with no flags, no channel and no release countdown.
    void StopAllInstances();
    bool HasLiveElementsOfId(std::int32_t id) const;
    // The handle's instance put at the owner's node, the translation being `local` (the
    // node's origin by default) taken through the node's matrix.
    void MoveInstanceToNode(EffectHandle handle, const CVeskModuleModelBase* owner, std::uint16_t node,
                            const Vector4* local = nullptr);
    bool IsInstanceAlive(EffectHandle handle) const;
    std::uint32_t CountInstances() const;
    // Appended once (an instance already listed stays where it is); removed once.
    void AddToAttachedList(CNormalEffectObject* instance);
    void RemoveFromAttachedList(CNormalEffectObject* instance);
    std::uint32_t CountAttached() const;
    fzgl::CMemoryAllocator& GetGeneralAllocator() { return m_general; }
    CEffFixedSizeAllocator& GetSlotAllocator() { return m_slotAllocator; }
    // General arena bytes in use once the system stood (engine system, display list).
    std::uint64_t GetGeneralBaseline() const { return m_generalBaseline; }

private:
public:
    // The live instance a cell names (exactly its number), or null.
    CNormalEffectObject* InstanceOf(const EffectHandle* handle) const;

private:
    void DeleteInstance(CNormalEffectObject* instance);
    // Every manager that may hold the cell of an instance about to go lets go of it.
    void ForgetCell(const EffectHandle* cell);
    void EvictStageEffect();
    bool Keep(std::int32_t id, void* bytes, std::uint32_t size);
    bool IsRefusedByRule(std::int32_t id, bool pooledPath) const;
    void NotePlayed(std::int32_t id);
    void BindPending();
    void StepInstances();
    void WaitChannelsIdle();
    // One group of the view into its list (step thread, under the request lock).
    void RecordPass(std::uint32_t group, std::uint32_t view);
    // Main thread: the group's list drawn with the shader (null: the default one) and
    // the frame's scene lights; false when no recorded frame waited.
    bool DrawGroup(std::uint32_t group, std::uint32_t view, fzgl::CFZGLEffectShader* shader);
    // The distorting passes' scene input: the copy target, copied here before the
    // effects with the view's screen effect, else by the shaders at their first
    // distorting pass.
    void BindSceneCopy(std::uint32_t view, fzgl::CDX11GraphicsDevice* device);
    // Group 2 into the half-resolution targets, composited over the scene's viewport.
    void DrawOffscreenGroup(std::uint32_t view, fzgl::CDX11GraphicsDevice* device);
    // Opens a group on every channel (null list: the update group).
    void BeginChannelGroups(fzgl::CDX11EffectDisplayList* list);
    void EndChannelGroups();
    void RemovePending(CNormalEffectObject* instance);

    bool MakeArenas();
    void FreeArenas();

    void* m_generalBlock = nullptr;
    void* m_slotBlock = nullptr;
    fzgl::CMemoryAllocator m_general;
    CEffFixedSizeAllocator m_slotAllocator;
    std::uint64_t m_generalBaseline = 0;
    static void BuildViewCamera(const CView& view, fzgl::CCamera& camera);
    // Hands the engine the camera of `view` for the steps that follow.
    void SelectEffectCamera(std::uint32_t view, bool stepsQueued);
    fzgl::CEffectSystem* m_engine = nullptr;
    // One display list per view and draw group: each view's frame is recorded with its
    // own camera, each group drawn at its own point of the frame.
    fzgl::CDX11EffectDisplayList* m_lists[kViews][kDrawGroups] = {};
    std::uint32_t AppendLightOutput(bool spots, fzgl::CDX11Buffer* const buffers[3], std::uint32_t first,
                                    std::uint32_t room);
    // The scatter words the light outputs write beside the renderer's buffers, which keep
    // none: made with the first lights, one pair a light of the renderer's room.
    fzgl::CDX11Buffer* m_lightScatter = nullptr;
    // The program that brings the written lights from the effects' metres into the
    // scene's centimetres, made with the first lights, and its constants' handles.
    fzgl::CDX11HLComputeShader* m_lightScale = nullptr;
    std::uint32_t m_lightScaleHandles[4] = {};
    std::atomic<std::uint32_t> m_gpuLightFrames{0};
    std::atomic<std::uint32_t> m_gpuLightPeak{0};
    fzgl::CEffectMeshContainer* m_meshes = nullptr;
    CEffectTables m_tables;
    std::uint32_t m_systemFlags = 0;
    std::uint8_t m_registered = 0;
    std::uint32_t m_registrations = 0;
    bool m_nonCombat = false;
    SEffectJobCapacities m_capacities{};
    // Serialises every finish of this system's render-manager effect jobs.
    std::mutex m_renderLock;
    // Borrowed from the shader table, which holds their references while registered.
    fzgl::CFZGLEffectShader* m_shaders[2] = {};
    std::uint32_t m_passShaderEntries[2] = {kNoPassShader, kNoPassShader};
    CGlobalTextureTable* m_shaderTable = nullptr;
    fzgl::CDX11HLPixelShader* m_offscreenProgram = nullptr;
    fzgl::CDX11Texture* m_offscreenColour = nullptr;
    fzgl::CDX11Texture* m_offscreenDepth = nullptr;
    fzgl::CDX11Texture* m_sceneCopy = nullptr;
    std::uint32_t m_sceneCopies = 0; // copies taken before the effects (screen effect)
    std::uint8_t m_offscreenDrawn = 0;
    bool m_offscreenStale = false; // the targets may hold something the next draw must clear
    std::uint32_t m_offscreenClears = 0;
    std::atomic<std::uint8_t> m_screenEffect[2] = {};
    std::uint8_t m_drawScreenEffect[2] = {}; // the switch as this frame's draw took it
    std::int32_t m_drawIds[kDrawGroups][kDrawListIds] = {};
    std::uint32_t m_drawCounts[kDrawGroups] = {};
    fzgl::CDX11TexContext* m_textures = nullptr;
    fzgl::CDX11TexContext* m_textureSets[kTextureCount] = {};
    fzgl::CEffectData* m_data[kEffectIdCount] = {};
    void* m_dataBytes[kEffectIdCount] = {};
    std::uint8_t m_playedIds[(kEffectIdCount + 7) / 8] = {};
    std::int32_t m_refusedIds[8] = {};
    std::uint32_t m_refusedIdCount = 0;
    CActionEffectManager* m_actions = nullptr;
    CStageEffectManager m_stage;
    CWeatherEffectManager m_weather;
    CNormalEffectObject* m_instanceHeads[kEffectIdCount] = {};
    EffectHandle m_handleCells[kEffectIdCount][kInstancesPerId];
    std::uint32_t m_listed = 0; // instances in the id lists
    CNormalEffectObject* m_attachedHead = nullptr;
    CNormalEffectObject* m_attachedTail = nullptr;
    CNormalEffectObject* m_pendingHead = nullptr;
    CNormalEffectObject* m_pendingTail = nullptr;
    CEffectOperateManager m_queues[2];
    std::uint8_t m_operationMode = 2;
    float m_timeRate = 1.0f;
    std::recursive_mutex m_requestLock;
    fzgl::CCamera m_cameras[kViews];
    std::uint64_t m_viewRegistrations[kViews] = {};
    fzgl::EffectPrimitiveRecorder m_recorder{};
    fzgl::CEffectChannel* m_channels[kEffectChannels] = {};
    std::uint64_t m_releasedChannelEntries[kEffectChannels] = {};
    std::uint64_t m_channelStackHighWater = 0;
    bool m_channelsMade = false; // some battle ran its frames through the channels
    // The channels' entries as of the last scene's report: each report names its own scene's.
    std::uint64_t m_reportedChannelEntries[kEffectChannels] = {};
    SEffectSystemCounts m_counts;
    // Game time in sixtieths since the battle's start and the minutes logged of it.
    std::uint32_t m_managerFrames = 0;
    std::uint32_t m_managerMinutes = 0;
    // Since the last manager line: the most slots open after an update and the heap
    // calls from effect play; the scene's heap calls in all.
    std::uint32_t m_intervalSlotPeak = 0;
    std::atomic<std::uint64_t> m_intervalPlayHeapCalls{0};
    std::atomic<std::uint64_t> m_playHeapCalls{0};
    std::uint64_t m_reportedEntries[kViews][kDrawGroups] = {};
    std::atomic<std::uint64_t> m_drawnFrames{0};
    std::atomic<std::uint64_t> m_groupDraws[kDrawGroups] = {};
    std::atomic<std::uint32_t> m_groundPlays{0}, m_alignedPlays{0};
    std::atomic<std::int32_t> m_mostGroundDrop{0}; // whole units, the largest magnitude
};

// The one system of the running game (made by the start-up step "EffectSystem" in a
// block of the system heap).
void CreateEffectSystem();
void DestroyEffectSystem();
CEffectSystem* GetEffectSystem();
bool IsEffectSystemCreated();

// The play interface over this system: game/effect/EffectPlayInterface.h.

// Start-up and shut-down beside the creation: the tables read, and every effect, the
// data and the tables let go.
void InitializeEffectSystem();
void TerminateEffectSystem();
// The battle scene's drive of the system (nothing without one). The start reads the
// scene kind and stage from the battle environment and turns channel mode on; the
// start loads the shaders into the scene's shader table, the end releases them before
// that table goes. The load runs twice in the scene's start, the second adding what
// was marked in between; the release (before the end) drops the marked ids' data and
// instances.
void BeginBattleEffects(CGlobalTextureTable& shaderTable);
void EndBattleEffects();
std::uint32_t LoadBattleEffects();
void ReleaseBattleEffects();
void ClearChannelHolds();
void WaitForEffectJobs();
void ClearNeededEffects();
void MarkEffectNeeded(std::int32_t id);

// The battle's effect slots over that system (nothing without one).
void UpdateEffects();
void RecordEffectPasses(std::uint32_t view);
void TickEffectReleases();
void DrawEffectsWithScreenEffect(std::uint32_t view);
void DrawEffectsWithoutScreenEffect(std::uint32_t view);
void DrawSecondaryEffectPass(std::uint32_t view);
// The offscreen targets at half the screen's resolution, and their release.
void CreateEffectRenderTargets();
void ReleaseEffectRenderTargets();
bool IsOffscreenDrawn();
fzgl::CDX11Texture* GetOffscreenColourTarget();
fzgl::CDX11Texture* GetOffscreenDepthTarget();
// The display reset's two steps.
void RefreshEffectScreenTargets();
void RebuildEffectScreenTargets();

} // namespace Effect
