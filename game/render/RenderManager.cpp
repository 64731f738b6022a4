/*
 * Hands render data from an update side to a draw side through a small ring of buffers, so that
 * one can fill the next frame while the other draws a finished one. BeginUpdateFrame opens and
 * empties a buffer, the setters and CommitFrameSnapshot fill it, and EndUpdateFrame copies the
 * lists, cameras and showcase records in and offers it; BeginDrawFrame then takes it, the getters
 * and DrawViewLists read it, and EndDrawFrame lets it go. The indices, serials and in-use marks
 * that decide who may touch which buffer are shared under m_frameLock, while buffer contents are
 * written without it. Showcase records have their own lock, taken before m_frameLock where both
 * are held.
 */
#include "game/render/RenderManager.h"

#include "engine/core/Resource.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/model/ModelData.h"
#include "engine/model/Scene.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/SceneCoordinatorCloth.h"
#include "game/render/PostEffectManager.h"
#include "engine/model/BoneMatrixBinding.h"
#include "game/render/DisplayListPublication.h"
#include "game/render/LightManager.h"
#include "game/render/MaterialAccessors.h"
#include "game/render/ModelSceneCoordinators.h"
#include "game/render/PreLightAccessories.h"
#include "game/render/RenderMath.h"
#include "game/render/ViewManager.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstring>
#include <new>

namespace {
// Published with release so a thread that sees the pointer sees the constructed manager.
std::atomic<CRenderManager*> g_renderManager{nullptr};
} // namespace

namespace {

// The record emptied: its models' references go.
void DropShowcaseModels(SShowcaseFrame& record) {
    // Walks the slots in use, so the count must still be the old one here. Releasing and nulling
    // go together: a second drop of the same record finds no model and releases nothing twice.
    for (std::uint32_t i = 0; i < record.count; ++i) {
        SShowcaseFrame::SModel& slot = record.models[i];
        if (slot.model != nullptr) fzgl::ReleaseRefLocked(slot.model);
        slot.model = nullptr;
        slot.sheets.Clear();
    }
    record.count = 0;
    // Serial 0 marks a record as holding nothing to draw; PublishShowcaseRecords and
    // ShowcaseFrameLocked both go by it.
    record.serial = 0;
}

// `to` becomes a copy of `from` (only the joints and sheets in use), with references of its own.
void CopyShowcaseRecord(const SShowcaseFrame& from, SShowcaseFrame& to) {
    // The target is emptied first, so the two records must be different objects. A model held by
    // both survives the drop, because the source keeps its own reference until the copy has taken
    // another.
    DropShowcaseModels(to);
    to.view = from.view;
    for (std::uint32_t i = 0; i < from.count; ++i) {
        const SShowcaseFrame::SModel& source = from.models[i];
        SShowcaseFrame::SModel& slot = to.models[i];
        if (source.model != nullptr) fzgl::AddRefLocked(source.model);
        slot.model = source.model;
        slot.jointCount = source.jointCount;
        // Copying the joints in use rather than the whole array keeps the per-frame cost in step
        // with the model; what lies past jointCount is left from earlier use and must not be read.
        std::copy_n(source.joints, source.jointCount, slot.joints);
        slot.sheets.sheetCount = source.sheets.sheetCount;
        slot.sheets.used = source.sheets.used;
        std::copy_n(source.sheets.sheets, source.sheets.sheetCount, slot.sheets.sheets);
        std::copy_n(source.sheets.positions, source.sheets.used, slot.sheets.positions);
    }
    to.count = from.count;
    to.serial = from.serial;
}

} // namespace

// Answers the standing manager if there is one. When memory runs out it answers null and stores
// nothing, so a later call tries again.
CRenderManager* CRenderManager::Create() {
    if (CRenderManager* standing = g_renderManager.load(std::memory_order_acquire)) return standing;
    auto* made = new (std::nothrow) CRenderManager;
    if (made != nullptr) g_renderManager.store(made, std::memory_order_release);
    return made;
}

void CRenderManager::Destroy() {
    // Withdrawn first: a late Get sees null rather than a manager being taken down.
    delete g_renderManager.exchange(nullptr, std::memory_order_acq_rel);
}

CRenderManager* CRenderManager::Get() { return g_renderManager.load(std::memory_order_acquire); }

// Both allocations may fail without stopping construction. The methods that use the snapshots or
// the showcase records test for null and then behave as if nothing had been recorded.
CRenderManager::CRenderManager()
    : m_snapshots(new (std::nothrow) SFrameSnapshot[kBuffers]),
      m_showcaseRecords(new (std::nothrow) SShowcaseRecords) {
    ResetFrameContent();
    CreateStageModelPool();
}

// Gives each buffer a neutral look before the first commit: a fixed environment colour, empty
// light sets and the default occlusion scale. With lightsCommitted at 0, FrameSceneLights and
// FrameMainLight refuse the frame and callers fall back to the view's own sun.
void CRenderManager::ResetFrameContent() {
    if (m_snapshots == nullptr) return;
    for (std::uint32_t b = 0; b < kBuffers; ++b) {
        SFrameSnapshot& frame = m_snapshots[b];
        for (Vector4& colour : frame.environment) colour = Vector4{0.4f, 0.47f, 0.55f, 1.0f};
        frame.directional.Init();
        frame.points.Init();
        frame.spots.Init();
        frame.occlusionScale = SFrameSnapshot::kOcclusionScale;
        frame.lightsCommitted = 0;
        for (SFrameEnvironmentLights& record : frame.environmentLights) record = SFrameEnvironmentLights{};
        for (SFrameEnvironmentRecord& record : frame.environmentRecords) record.present = 0;
    }
}

// The showcase records are cleared while they still exist, since they hold counted references to
// models that would otherwise not be given back. The display buffers go last, under the frame lock
// their release expects.
CRenderManager::~CRenderManager() {
    Terminate();
    ClearShowcaseFrames();
    if (m_published.load() != 0) {
        LogPrintf(GetLog(),
                  "Render Manager : %llu update frames handed over, %llu drawn, %llu draws with nothing new, "
                  "%llu actor list entries published, %llu lists past their buffer\n",
                  static_cast<unsigned long long>(m_published.load()),
                  static_cast<unsigned long long>(m_drawnFrames.load()),
                  static_cast<unsigned long long>(m_skippedDraws.load()),
                  static_cast<unsigned long long>(m_publishedEntries),
                  static_cast<unsigned long long>(m_failedPublications));
    }
    // A manager going away while the draw list still asks it would leave a dangling seam.
    if (GetDrawListSnapshots() == this) SetDrawListSnapshots(nullptr);
    m_shaderTable.Terminate();
    DestroyStageModelPool();
    std::lock_guard<std::mutex> lock(m_frameLock);
    FreeDisplayBuffersLocked();
}

// Takes a reference for the table before registering, and gives it back if the table refuses. A
// refusal shows as an entry at or past kEntries, which is returned as it came, so callers compare
// the result with kEntries. A null shader registers an entry without any reference counting.
std::uint32_t CRenderManager::RegisterShader(std::uint32_t id, fzgl::CShader* shader) {
    if (shader != nullptr) fzgl::AddRefLocked(shader);
    const std::uint32_t entry = m_shaderTable.Register(id, shader);
    if (entry >= CGlobalTextureTable::kEntries) {
        if (shader != nullptr) fzgl::ReleaseRefLocked(shader);
        return entry;
    }
    m_shaderTable.Bind(entry);
    return entry;
}

// A buffer can be taken when it is complete (its serial is not 0) and newer than the last one
// taken. If serial 5 was taken last, a buffer completed as 4 or 5 is refused and one completed as
// 6 passes, so the picture does not step back in time.
bool CRenderManager::MayBeReadyLocked(std::uint32_t b) const {
    return b < kBuffers && m_completeSerial[b] != 0 && m_completeSerial[b] > m_takenSerial;
}

bool CRenderManager::BeginUpdateFrame() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    return BeginUpdateFrameLocked();
}

// Blocks until a write buffer is open. The thread that already has one open must not call this:
// the loop ends only once that buffer is closed, so it would wait for itself.
void CRenderManager::WaitBeginUpdateFrame() {
    std::unique_lock<std::mutex> lock(m_frameLock);
    // Woken when either side lets a buffer go; the bound only keeps a stopped draw
    // side from holding the step for ever between looks.
    while (!BeginUpdateFrameLocked()) m_bufferFreed.wait_for(lock, std::chrono::milliseconds(16));
}

bool CRenderManager::BeginUpdateFrameLocked() {
    // One write buffer at a time. Ending the open one is what makes the next begin possible.
    if (m_writing >= 0) return false;
    // The write side steps round the ring unless the draw side still holds the next buffer. With
    // buffer 0 drawn last and 2 just finished, the next would be 0, so 2 is written again and (2 +
    // 2) % 3 = 1, the one finished before it, is offered instead. That step back by adding 2
    // relies on a ring of three.
    std::uint32_t next = (m_writeIndex + 1) % kBuffers;
    if (next == m_drawIndexLocked || next == m_lastDrawnIndex) {
        // The next buffer may still be replayed: the current one is written again, so
        // the one written before it is the newest complete buffer.
        next = m_writeIndex;
        SetReadyLocked((m_writeIndex + 2) % kBuffers);
    } else {
        SetReadyLocked(m_writeIndex);
    }
    NoteUndrawnLocked();
    // The chosen buffer can still be in use when the draw side has just taken it. Failing here
    // changes no write state, but the ready buffer has already been reconsidered above, so a retry
    // simply starts again from the same write index.
    if (m_inUse[next] != 0) return false;
    m_writeIndex = next;
    m_inUse[next] = 1;
    m_writing = static_cast<std::int32_t>(next);
    // Clearing the complete serial withdraws the buffer from the draw side before its contents are
    // wiped; MayBeReadyLocked answers false for it until EndUpdateFrame stores the new serial.
    m_completeSerial[next] = 0;
    const std::uint32_t i = next;
    // The published count grows when a frame ends, and one frame is open at a time, so this number
    // is unique. A buffer begun after three published frames gets serial 4, whichever index it
    // has.
    const std::uint64_t serial = m_published.load() + 1;
    m_frames[i] = SRenderFrameData{};
    m_frames[i].serial = serial;
    m_drawListCopies[i] = SDrawListCopy{};
    // The buffer's copies of the lists are remade by this frame's publication, over the
    // display memory the buffer has now.
    LayDisplayBufferLocked(i);
    // Work buffer, model count and palette chain are reset along with the display memory, since
    // what they held was this buffer's previous frame.
    m_workBuffers[i].Reset();
    m_stageModelCounts[i] = 0;
    m_palettes[i] = nullptr;
    for (auto& lists : m_publishedLists) {
        for (auto& list : lists) list.Clear(i);
    }
    for (auto& lists : m_categoryLists) {
        for (CDisplayListMgr::SDisplayListBase* list : lists) {
            if (list != nullptr) list->Clear(i);
        }
    }
    // Each update frame collects its shadow casters afresh.
    m_mainShadow.Clear();
    for (SShadowCasterRecord& record : m_cascadeShadows) record.Clear();
    for (SShadowCasterArray& casters : m_casters) casters.count = 0;
    // Stored last and with release, so a thread that reads the new index without the lock also
    // sees the emptied lists behind it.
    m_updateIndex.store(i, std::memory_order_release);
    return true;
}

// Null when no update frame is open. The pointer is used after the lock is gone, which works
// because the open buffer belongs to the step until EndUpdateFrame.
SRenderFrameData* CRenderManager::GetWriteFrame() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    return m_writing >= 0 ? &m_frames[m_writing] : nullptr;
}

// Copies each registered coordinator's entries into the buffer's own lists and display memory, so
// the coordinators can be refilled while the draw side still reads this frame.
void CRenderManager::PublishViewLists(std::uint32_t b) {
    for (std::uint32_t view = 0; view < kViews; ++view) {
        for (std::uint32_t list = 0; list < kViewLists; ++list) {
            // Without a registered list the category keeps what was committed into it (the
            // frame began it empty).
            m_bufferLists[b][view][list] = m_lists[view][list];
            if (m_lists[view][list] == nullptr) continue;
            CDisplayListMgr::SDisplayList<CVeskMainModelObject>& published = ActorList(view, list);
            // The actors' cloth meshes are bound to one joint each.
            SnapshotCoordinatorPalettes(*m_lists[view][list], m_display[b], &m_palettes[b]);
            // A list that does not fit is counted and the frame goes on; the destructor reports
            // the total.
            if (!PublishDisplayListEntries(b, *m_lists[view][list], m_display[b], published)) ++m_failedPublications;
            m_publishedEntries += published.opaqueCount[b] + published.blendCount[b];
        }
    }
}

// Chooses the camera each view's lists will be drawn with: one given through SetViewCamera wins
// over the snapshot's. The snapshot camera is this frame's only if CommitFrameSnapshot ran before
// EndUpdateFrame. A view with neither keeps its flag at 0, and GetListCamera then answers null.
void CRenderManager::PublishListCameras(std::uint32_t b) {
    SRenderFrameData& frame = m_frames[b];
    for (std::uint32_t view = 0; view < kViews; ++view) {
        frame.listCameraSet[view] = 0;
        if (m_hasCamera[view]) {
            frame.listCameras[view] = m_cameras[view];
        } else if (m_snapshots != nullptr && CViewManager::IsViewEnabled(view)) {
            frame.listCameras[view] = m_snapshots[b].cameras[view];
        } else {
            continue;
        }
        frame.listCameraSet[view] = 1;
    }
}

// Works in two stages: the copying, outside the frame lock, and then the hand-over, which changes
// the indices and serials in one locked step so that the draw side sees either none of it or all
// of it.
void CRenderManager::EndUpdateFrame() {
    std::int32_t writing;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        writing = m_writing;
    }
    // The write buffer is the step's alone until it is published: copied without the lock.
    if (writing >= 0) {
        // These must stay outside m_frameLock. Besides keeping the draw side from waiting on the
        // copies, PublishShowcaseRecords takes m_showcaseLock, and ShowcaseFrameLocked takes the
        // two in the opposite order, so holding the frame lock here could deadlock.
        PublishViewLists(static_cast<std::uint32_t>(writing));
        PublishListCameras(static_cast<std::uint32_t>(writing));
        PublishPostEffectFrame(m_frames[writing]);
        PublishShowcaseRecords(static_cast<std::uint32_t>(writing));
    }
    std::lock_guard<std::mutex> lock(m_frameLock);
    // Looked at again because the lock was let go in between, and InitFrameData may have closed
    // the frame meanwhile.
    if (m_writing < 0) return;
    const std::uint32_t w = static_cast<std::uint32_t>(m_writing);
    m_lastPublished = m_writing;
    m_inUse[w] = 0;
    m_writing = -1;
    m_bufferFreed.notify_all();
    // The buffer is complete from here on. Waiters were notified a line earlier but cannot look
    // before this lock is released, so they see the finished state.
    m_completeSerial[w] = m_frames[w].serial;
    m_published.fetch_add(1);
    const std::uint32_t after = (w + 1) % kBuffers;
    // Followed by a buffer the draw may replay, this one is written again next: it is
    // let go only when the draw has nothing else to take (after a resync dropped the
    // rest), at the cost of one wait of the update side should the draw take it.
    const bool blocked = after == m_drawIndexLocked || after == m_lastDrawnIndex;
    // Say buffer 0 was drawn last, 1 is complete and undrawn, and 2 is ending. The buffer after 2
    // is 0, so 2 is held back and 1 stays on offer, leaving 2 free to be written again without a
    // wait. Had 1 already been taken, 2 would be offered at once.
    if (!blocked || m_readyIndex == m_drawIndexLocked || !MayBeReadyLocked(m_readyIndex)) SetReadyLocked(w);
    NoteUndrawnLocked();
}

// Offers the last published buffer even where EndUpdateFrame held it back. That suits a thread
// that updates and draws in turn: it has no step running that would need the buffer for writing.
void CRenderManager::OfferNewestFrame() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    // A write buffer open is a step under way, a buffer being drawn the draw's own.
    if (m_drawing >= 0 || m_writing >= 0 || m_lastPublished < 0) return;
    SetReadyLocked(static_cast<std::uint32_t>(m_lastPublished));
    NoteUndrawnLocked();
}

// Mirrors the locked state into an atomic, so whether a frame waits or is being drawn can be read
// without the lock. It has to be called after each change of the ready, draw or drawing index.
// Being relaxed, it is a hint and orders no other data.
void CRenderManager::NoteUndrawnLocked() {
    const bool undrawn = m_drawing >= 0 || (m_readyIndex != m_drawIndexLocked && MayBeReadyLocked(m_readyIndex));
    m_undrawn.store(undrawn, std::memory_order_relaxed);
}

// Takes the ready buffer for drawing. Calling it again while a buffer is open answers true and
// keeps that buffer, so nested callers share one frame.
bool CRenderManager::BeginDrawFrame() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    if (m_drawing >= 0) return true;
    const std::uint32_t r = m_readyIndex;
    // Three reasons to draw nothing new: the ready buffer is the one drawn already, the update
    // side is writing it, or its frame is not newer than the last taken. The draw is then counted
    // as skipped and the draw index stays where it was, so the old frame can be replayed.
    if (r == m_drawIndexLocked || m_inUse[r % kBuffers] != 0 || !MayBeReadyLocked(r)) {
        m_skippedDraws.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    m_drawIndexLocked = r;
    m_inUse[r] = 1;
    m_drawing = static_cast<std::int32_t>(r);
    // Remembering the serial, not just the index, stops an older buffer from being taken later
    // when the ready index moves back to it.
    m_takenSerial = m_completeSerial[r];
    m_drawIndex.store(r, std::memory_order_release);
    NoteUndrawnLocked();
    return true;
}

// Offer and take in one call, for drawing on the update thread between steps. It still answers
// false if the newest frame was drawn before or a step is open with nothing else ready.
bool CRenderManager::BeginInlineDrawFrame() {
    OfferNewestFrame();
    return BeginDrawFrame();
}

const SRenderFrameData* CRenderManager::GetDrawFrame() const {
    std::lock_guard<std::mutex> lock(m_frameLock);
    return m_drawing >= 0 ? &m_frames[m_drawing] : nullptr;
}

// Unlike GetDrawFrame, this goes by DrawnBufferLocked instead of the open draw buffer alone. The
// viewport and flag readers below use it, and answer nothing, zero or false when it gives no
// buffer.
const SRenderFrameData* CRenderManager::PassDrawFrame() const {
    std::lock_guard<std::mutex> lock(m_frameLock);
    const std::int32_t b = DrawnBufferLocked();
    return b >= 0 ? &m_frames[b] : nullptr;
}

// While buffer 1 is drawn after buffer 0, both are barred to the writer (1 as the draw index, 0 as
// the last drawn), which leaves just buffer 2. Ending the draw makes 1 the last drawn as well and
// so frees 0, which is why waiting writers are woken here.
void CRenderManager::EndDrawFrame() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    if (m_drawing >= 0) {
        m_inUse[m_drawing] = 0;
        m_drawing = -1;
        m_drawnFrames.fetch_add(1, std::memory_order_relaxed);
        m_bufferFreed.notify_all();
    }
    // Also without a buffer drawn: the draw index, unchanged, is the last drawn.
    m_lastDrawnIndex = m_drawIndexLocked;
    NoteUndrawnLocked();
}

// Points the ready index at the write buffer and the draw index at the one before it: with 1 as
// the write index, the draw index becomes (1 + 2) % 3 = 0. It does not complete a buffer, so one
// still being written is not taken until EndUpdateFrame gives it a serial. Refused while a draw is
// open, whose buffer would lose its protection.
void CRenderManager::PublishWriteFrame() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    if (m_drawing >= 0) return;
    m_readyIndex = m_writeIndex;
    m_drawIndexLocked = m_lastDrawnIndex = (m_writeIndex + 2) % kBuffers;
    m_drawIndex.store(m_drawIndexLocked, std::memory_order_release);
    NoteUndrawnLocked();
}

// Sets the write index back to the draw buffer, so the next update frame tries the buffer after
// it: with 1 as the draw index the next try is 2. Refused while a step is open, since
// EndUpdateFrame still needs the two to agree.
void CRenderManager::RewindWriteFrame() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    if (m_writing >= 0) return;
    m_writeIndex = m_drawIndexLocked % kBuffers;
    m_updateIndex.store(m_writeIndex, std::memory_order_release);
}

// Drops what is finished but undrawn. With serials 4, 5 and 6 complete and 4 taken, the taken
// serial becomes 6, so no standing buffer passes MayBeReadyLocked and the first frame drawn next
// is 7 or later. Moving the ready index onto the draw index says the same to the index test.
void CRenderManager::ResyncDrawIndex() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    for (std::uint64_t serial : m_completeSerial) {
        if (serial > m_takenSerial) m_takenSerial = serial;
    }
    m_readyIndex = m_drawIndexLocked;
    NoteUndrawnLocked();
}

// Answers the newest serial up to which no frame can still be read, so what those frames alone
// refer to may be let go. With 6 frames published, serial 4 drawn last and 5 and 6 waiting, the
// oldest still held is 4 and the answer is 3. With nothing held it is the published count itself.
std::uint64_t CRenderManager::GetRetiredSerial() const {
    std::lock_guard<std::mutex> lock(m_frameLock);
    // Every published buffer is retired unless one of the ways the draw still reads it
    // holds it: a buffer being written has lost its old lists, and one never written
    // (serial 0) names nothing.
    std::uint64_t retired = m_published.load();
    for (std::uint32_t b = 0; b < kBuffers; ++b) {
        const std::uint64_t serial = m_frames[b].serial;
        if (serial == 0 || static_cast<std::int32_t>(b) == m_writing) continue;
        const bool drawing = static_cast<std::int32_t>(b) == m_drawing;
        const bool mayBeTaken = MayBeReadyLocked(b);
        const bool replayable = b == m_lastDrawnIndex;
        // Outside a draw frame the lists are drawn from the newest published buffer.
        const bool drawnInline = m_drawing < 0 && static_cast<std::int32_t>(b) == m_lastPublished;
        if ((drawing || mayBeTaken || replayable || drawnInline) && serial - 1 < retired) retired = serial - 1;
    }
    return retired;
}

// All six values are read under one lock, so they belong to the same moment; separate getters
// could mix two states.
CRenderManager::SFrameIndices CRenderManager::GetFrameIndices() const {
    std::lock_guard<std::mutex> lock(m_frameLock);
    return {m_writeIndex, m_drawIndexLocked, m_readyIndex, m_lastDrawnIndex, m_writing >= 0, m_drawing >= 0};
}

// With the write index at 2, the first update frame takes buffer 0. Ready equals draw, so nothing
// can be drawn before a frame has been published. The published count is not reset, and serials go
// on rising across a restart.
void CRenderManager::ResetIndicesLocked() {
    m_writeIndex = m_drawIndexLocked = m_readyIndex = 2;
    m_lastDrawnIndex = kNoBuffer;
    for (std::uint32_t b = 0; b < kBuffers; ++b) {
        m_inUse[b] = 0;
        m_completeSerial[b] = 0;
    }
    m_takenSerial = 0;
    m_writing = m_drawing = -1;
    m_updateIndex.store(2, std::memory_order_release);
    m_drawIndex.store(2, std::memory_order_release);
}

void CRenderManager::InitFrameData() {
    if (m_showcaseRecords != nullptr) {
        // Before the frame lock, which is never held around this one.
        std::lock_guard<std::mutex> showcase(m_showcaseLock);
        // The buffers' copies go, the staged records stay: a finished staged record is published
        // again by the next EndUpdateFrame. ClearShowcaseFrames drops both.
        for (auto& buffer : m_showcaseRecords->published)
            for (SShowcaseFrame& record : buffer) DropShowcaseModels(record);
    }
    std::lock_guard<std::mutex> lock(m_frameLock);
    for (std::uint32_t i = 0; i < kBuffers; ++i) {
        m_frames[i] = SRenderFrameData{};
        m_drawListCopies[i] = SDrawListCopy{};
        LayDisplayBufferLocked(i);
        m_workBuffers[i].Reset();
        m_stageModelCounts[i] = 0;
        m_palettes[i] = nullptr;
    }
    for (auto& lists : m_publishedLists) {
        for (auto& list : lists) list.ClearAll();
    }
    for (auto& lists : m_categoryLists) {
        for (CDisplayListMgr::SDisplayListBase* list : lists) {
            if (list != nullptr) list->ClearAll();
        }
    }
    // This also closes any open update or draw frame. An EndUpdateFrame or EndDrawFrame that
    // follows finds no open buffer and hands nothing over.
    ResetIndicesLocked();
    ResetFrameContent();
    m_lastPublished = -1;
    NoteUndrawnLocked();
}

// Copies the step's cameras, fog and lights into the write buffer. Without an open frame it does
// nothing. A disabled view keeps the camera and fog its buffer had before.
void CRenderManager::CommitFrameSnapshot(const CLightManager* lights, bool battle) {
    std::int32_t writing;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        writing = m_writing;
    }
    // The write buffer is the step's alone until it is published: copied without the lock.
    if (writing < 0 || m_snapshots == nullptr) return;
    SFrameSnapshot& frame = m_snapshots[writing];
    if (battle) frame.occlusionScale = SFrameSnapshot::kOcclusionScale;
    const CViewManager* views = CViewManager::Get();
    for (std::uint32_t v = 0; v < SFrameSnapshot::kViews; ++v) {
        if (!CViewManager::IsViewEnabled(v)) continue;
        if (views != nullptr) {
            frame.cameras[v] = *views->GetCamera(v);
            // The copy is brought up to date here, in the write buffer, so the draw side can use
            // it as a constant object.
            frame.cameras[v].Update(true, true);
        }
        if (lights != nullptr) {
            for (std::uint32_t i = 0; i < SFrameSnapshot::kFogRecords; ++i) frame.fog[v][i] = lights->GetFogRecord(i, v);
        }
    }
    // The per-view records must be set after this call, since it withdraws any given earlier in
    // the step. Clearing the marks also stops a reused buffer from showing a record of the frame
    // it held before.
    for (SFrameEnvironmentLights& record : frame.environmentLights) record.present = 0;
    for (SFrameEnvironmentRecord& record : frame.environmentRecords) record.present = 0;
    // Without a light manager the light sets below keep what the buffer last held, and this mark
    // is what tells FrameSceneLights and FrameMainLight not to use them.
    frame.lightsCommitted = lights != nullptr ? 1 : 0;
    if (lights == nullptr) return;
    for (std::uint32_t v = 0; v < SFrameSnapshot::kViews; ++v) frame.environment[v] = lights->GetEnvironmentColour(v);
    frame.directional = lights->GetDirectionalLights();
    frame.points = lights->GetPointLights();
    frame.spots = lights->GetSpotLights();
}

void CRenderManager::SetFrameViewport(std::uint32_t view, const fzgl::S_VIEWPORT& viewport) {
    SRenderFrameData* frame = GetWriteFrame();
    if (frame == nullptr || view >= kViews) return;
    // Counts calls rather than distinct views: setting view 0 twice in one step gives 2. The count
    // starts from fresh frame data at each BeginUpdateFrame.
    ++frame->viewportCount;
    frame->viewports[view] = viewport;
}

void CRenderManager::ApplyFrameViewport(std::uint32_t view) const {
    const SRenderFrameData* frame = PassDrawFrame();
    if (frame == nullptr || view >= kViews || m_context == nullptr) return;
    m_context->SetViewport(frame->viewports[view]);
}

std::uint32_t CRenderManager::GetFrameViewportCount() const {
    const SRenderFrameData* frame = PassDrawFrame();
    return frame != nullptr ? frame->viewportCount : 0u;
}

void CRenderManager::SetFrameFlags(std::uint64_t mask, std::uint8_t byte) {
    SRenderFrameData* frame = GetWriteFrame();
    if (frame == nullptr) return;
    // Replaces the whole mask instead of adding to it, so a second call in the same step drops the
    // bits of the first.
    frame->battleFlags = mask;
    frame->flagByte = byte;
}

// True when any of the asked bits is set: flags 0x2 tested with 0x6 answer true. A mask of 0
// answers false.
bool CRenderManager::TestFrameFlags(std::uint64_t mask) const {
    const SRenderFrameData* frame = PassDrawFrame();
    return frame != nullptr && (frame->battleFlags & mask) != 0;
}

std::uint8_t CRenderManager::GetFrameFlagByte() const {
    const SRenderFrameData* frame = PassDrawFrame();
    return frame != nullptr ? frame->flagByte : 0u;
}

// Writes the drawn frame's scale into the shader's own constants. A shader without the AmbientOcc
// accessory or without an fOccScaler parameter is left untouched and answers false, so it can be
// tried on any shader.
bool CRenderManager::BindOcclusionScale(fzgl::CShader* shader) const {
    const SFrameSnapshot* frame = GetFrameSnapshot(true);
    if (frame == nullptr || shader == nullptr || shader->m_constantSet == nullptr) return false;
    if (shader->FindAccessory("AmbientOcc") == nullptr) return false;
    const std::int32_t index = fzgl::FindShaderParameterByName(shader->m_constantSet, -1, "fOccScaler");
    if (index < 0) return false;
    fzgl::SetShaderParamFloat(shader->m_constantSet, static_cast<std::uint32_t>(index), frame->occlusionScale);
    return true;
}

// One access for both sides: the buffer being drawn when draw is true, the open write buffer
// otherwise. Null when that side has no buffer or the snapshots could not be allocated.
const SFrameSnapshot* CRenderManager::GetFrameSnapshot(bool draw) const {
    std::lock_guard<std::mutex> lock(m_frameLock);
    const std::int32_t b = draw ? DrawnBufferLocked() : m_writing;
    return b >= 0 && m_snapshots != nullptr ? &m_snapshots[b] : nullptr;
}

const fzgl::CCamera* CRenderManager::GetDrawView(std::uint32_t view) const {
    const SFrameSnapshot* frame = view < kViews ? GetFrameSnapshot(true) : nullptr;
    return frame != nullptr ? &frame->cameras[view] : nullptr;
}

void CRenderManager::SetFrameEnvironmentLights(std::uint32_t view, const SFrameEnvironmentLights& lights) {
    std::int32_t writing;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        writing = m_writing;
    }
    if (writing < 0 || m_snapshots == nullptr || view >= SFrameSnapshot::kViews) return;
    m_snapshots[writing].environmentLights[view] = lights;
    // Set after the copy, so the record counts as present whatever the caller's own mark said.
    // CommitFrameSnapshot clears it again.
    m_snapshots[writing].environmentLights[view].present = 1;
}

float SFrameEnvironmentRecord::F(std::uint32_t offset) const {
    float value;
    // The offset is in bytes and counts whole words: 12 reads word 3. The remainder keeps a too
    // large offset inside the array, and copying the bytes reads the word as a float without
    // breaking the aliasing rules.
    std::memcpy(&value, &words[(offset / 4) % kWords], sizeof value);
    return value;
}

void CRenderManager::SetFrameEnvironmentRecord(std::uint32_t view, const std::uint32_t* words) {
    std::int32_t writing;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        writing = m_writing;
    }
    if (writing < 0 || m_snapshots == nullptr || view >= SFrameSnapshot::kViews || words == nullptr) return;
    SFrameEnvironmentRecord& record = m_snapshots[writing].environmentRecords[view];
    // Reads a full record from the pointer, so the caller must supply that many words; there is no
    // length to check against.
    std::memcpy(record.words, words, sizeof record.words);
    record.present = 1;
}

const SFrameEnvironmentRecord* CRenderManager::GetFrameEnvironmentRecord(std::uint32_t view) const {
    const SFrameSnapshot* frame = view < kViews ? GetFrameSnapshot(true) : nullptr;
    return frame != nullptr && frame->environmentRecords[view].present != 0 ? &frame->environmentRecords[view] : nullptr;
}

// Takes four floats in a row from the frame's record, 4 bytes apart, starting at the first colour
// for which 0 and at the second for any other value. Without a record the ambient scaler keeps
// what it was last given.
bool CRenderManager::ApplyPreLightColor(std::uint32_t view, std::uint32_t which) const {
    const SFrameEnvironmentRecord* record = GetFrameEnvironmentRecord(view);
    if (record == nullptr) return false;
    const std::uint32_t at = which == 0 ? SFrameEnvironmentRecord::kPreLightFirst : SFrameEnvironmentRecord::kPreLightSecond;
    const float colour[4] = {record->F(at), record->F(at + 4), record->F(at + 8), record->F(at + 12)};
    SetPreLightAmbientScaler(colour);
    return true;
}

// Answers the view's first published directional light. An open showcase of the view answers
// false, because its picture brings its own sun. Either output may be null.
bool CRenderManager::FrameMainLight(std::uint32_t view, Vector4* direction, Vector4* colour) const {
    const SFrameSnapshot* frame = view < kViews && OpenShowcase(view) == nullptr ? GetFrameSnapshot(true) : nullptr;
    if (frame == nullptr || frame->lightsCommitted == 0 || frame->directional.GetPublishedCount(view) == 0) return false;
    const SPublishedDirectionalLight& sun = frame->directional.GetPublished(view, 0);
    if (direction != nullptr) *direction = sun.direction;
    if (colour != nullptr) *colour = sun.colour;
    return true;
}

// Tells two empty cases apart: -1 means there is no frame to read, 0 a frame without lights. The
// array must have room for kLights entries, to which the count is cut.
std::int32_t CRenderManager::FramePublishedDirectionalLights(std::uint32_t view,
                                                             fzgl::S_DIRECTIONAL_LIGHT* lights) const {
    const SFrameSnapshot* frame = view < kViews ? GetFrameSnapshot(true) : nullptr;
    if (frame == nullptr) return -1;
    const std::uint32_t count = std::min(frame->directional.GetPublishedCount(view), CDirectionalLightSet::kLights);
    for (std::uint32_t i = 0; i < count; ++i) {
        const SPublishedDirectionalLight& published = frame->directional.GetPublished(view, i);
        lights[i] = {published.direction, published.colour};
    }
    return static_cast<std::int32_t>(count);
}

std::int32_t CRenderManager::FrameDirectionalLights(std::uint32_t view, std::uint32_t selector,
                                                    fzgl::S_DIRECTIONAL_LIGHT* lights, std::uint32_t* words,
                                                    bool* hasWords) const {
    if (hasWords != nullptr) *hasWords = false;
    const std::int32_t published = FramePublishedDirectionalLights(view, lights);
    if (published < 0) return -1;
    const std::uint32_t count = static_cast<std::uint32_t>(published);
    const SFrameSnapshot* frame = GetFrameSnapshot(true);
    // The stage's record of the first view scales the first four colours of either view
    // (its first set for a non-zero selector, its second for zero); the rest go as
    // published, and so does every light while the stage gives no record.
    const SFrameEnvironmentLights& stage = frame->environmentLights[0];
    if (stage.present == 0) return static_cast<std::int32_t>(count);
    const float* factors = selector != 0 ? stage.first : stage.second;
    // The factors are applied to the caller's copy, so the frame's lights stay as published for
    // the next reader. A factor of 0.5 turns a colour of (2, 1, 1) into (1, 0.5, 0.5); the fourth
    // component is left alone.
    for (std::uint32_t i = 0; i < count && i < SFrameEnvironmentLights::kScaledLights; ++i) {
        lights[i].color.x *= factors[i];
        lights[i].color.y *= factors[i];
        lights[i].color.z *= factors[i];
    }
    if (words != nullptr) {
        // All words are handed over, even if fewer lights were published, and hasWords reports it.
        // ApplyFrameDirectionalLights leaves the context's own words in place when it stays false.
        for (std::uint32_t i = 0; i < SFrameEnvironmentLights::kScaledLights; ++i) words[i] = stage.words[i];
        if (hasWords != nullptr) *hasWords = true;
    }
    return static_cast<std::int32_t>(count);
}

// Loads the frame's lights into the view manager's scene context, which is shared: each call
// replaces the lights of the one before. Without a context or a frame it answers 0 and leaves the
// old lights standing.
std::uint32_t CRenderManager::ApplyFrameDirectionalLights(std::uint32_t view, std::uint32_t selector) const {
    const CViewManager* views = CViewManager::Get();
    fzgl::CSceneContext* context = views != nullptr ? views->GetSceneContext() : nullptr;
    fzgl::S_DIRECTIONAL_LIGHT lights[CDirectionalLightSet::kLights];
    std::uint32_t words[SFrameEnvironmentLights::kScaledLights] = {};
    bool hasWords = false;
    const std::int32_t count = context != nullptr ? FrameDirectionalLights(view, selector, lights, words, &hasWords) : -1;
    if (count < 0) return 0;
    if (std::uint32_t* slots = hasWords ? context->GetLightWordArray() : nullptr) {
        // Bounded by both sides, the slots the context has and the words the record holds, so
        // neither array is overrun.
        const std::uint32_t n = std::min(context->Capacity(fzgl::kLightDirectional), SFrameEnvironmentLights::kScaledLights);
        for (std::uint32_t i = 0; i < n; ++i) slots[i] = words[i];
    }
    context->SetLights(static_cast<std::uint32_t>(count), lights);
    // Asks the context instead of returning its own count, so the caller learns how many lights
    // the context really holds.
    return context->LightCount(fzgl::kLightDirectional);
}

// Fills a scene block with the frame's lights and ambient colour, or answers false with the block
// untouched so the caller can use its own. The block points into the shared scene context, so it
// must be used before lights are applied for another view or selector.
bool CRenderManager::FrameSceneLights(std::uint32_t view, std::uint32_t selector, fzgl::S_SCENE_VIEW_BLOCK* scene) const {
    const SFrameSnapshot* frame = view < kViews && scene != nullptr ? GetFrameSnapshot(true) : nullptr;
    const CViewManager* views = CViewManager::Get();
    const fzgl::CSceneContext* context = views != nullptr ? views->GetSceneContext() : nullptr;
    if (frame == nullptr || frame->lightsCommitted == 0 || context == nullptr) return false;
    const std::uint32_t count = ApplyFrameDirectionalLights(view, selector);
    scene->m_lightCounts[fzgl::kLightDirectional] = count;
    scene->m_lights[fzgl::kLightDirectional] = count != 0 ? context->Array(fzgl::kLightDirectional) : nullptr;
    const Vector4& ambient = frame->environment[view];
    scene->m_ambient = {ambient.x, ambient.y, ambient.z, 1.0f};
    return true;
}

bool CRenderManager::IsInsideDrawFrame() const {
    std::lock_guard<std::mutex> lock(m_frameLock);
    return m_drawing >= 0;
}

namespace {

std::uint32_t DrawListBlockBytes(const CPrimDrawList::Entry& entry) {
    // An end at or before the start gives 0 bytes, which keeps the unsigned difference from
    // wrapping to a huge size.
    const auto* first = reinterpret_cast<const std::uint8_t*>(entry.first);
    const auto* end = reinterpret_cast<const std::uint8_t*>(entry.end);
    return end > first ? static_cast<std::uint32_t>(end - first) : 0u;
}

// Rounds up to a multiple of 16: 20 becomes 32, 16 stays 16 and 0 stays 0.
constexpr std::uint64_t AlignDrawListBytes(std::uint64_t bytes) { return (bytes + 15u) & ~std::uint64_t{15u}; }

} // namespace

void CRenderManager::CopyDrawList2D(CPrimDrawList& list) {
    std::int32_t writing;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        writing = m_writing;
    }
    // The write buffer is the step's alone until it is published: copied without the lock.
    if (writing >= 0) {
        SDrawListCopy& copy = m_drawListCopies[writing];
        copy = SDrawListCopy{};
        const CPrimDrawList::Entry* entries = list.Entries();
        std::uint32_t blocks = 0;
        std::uint64_t total = 0;
        // The first pass only measures, so the bytes can be taken in one piece. A null block ends
        // the list early, and the entries behind it are not copied.
        while (blocks < list.Count() && entries[blocks].first != nullptr) {
            total += AlignDrawListBytes(DrawListBlockBytes(entries[blocks]));
            ++blocks;
        }
        // The bytes, then the table, from the display buffer the frame's commits share.
        SFrameLinearBuffer& display = m_display[writing];
        auto* base = total != 0 ? static_cast<std::uint8_t*>(display.Take(total)) : nullptr;
        auto* table = base != nullptr ? display.TakeArray<CPrimDrawList::Entry>(blocks) : nullptr;
        // If either piece of display memory is refused, the copy stays empty and the frame simply
        // has no 2D blocks.
        if (table != nullptr) {
            std::uint32_t used = 0;
            for (std::uint32_t i = 0; i < blocks; ++i) {
                const std::uint32_t bytes = DrawListBlockBytes(entries[i]);
                std::memcpy(base + used, entries[i].first, bytes);
                // The table points into the copied bytes, as the list's own memory is reused after
                // the reset below. Blocks of 20 and 16 bytes land at offsets 0 and 32 and use 48
                // in all, the sum the first pass took.
                table[i] = {reinterpret_cast<const CPrim*>(base + used),
                            reinterpret_cast<const CPrim*>(base + used + bytes), entries[i].layer};
                used += static_cast<std::uint32_t>(AlignDrawListBytes(bytes));
            }
            copy.entries = table;
            copy.count = blocks;
            copy.usedBytes = used;
        }
    }
    // Emptied even when no frame was open or the copy failed; otherwise the blocks would pile up
    // in the list from step to step.
    list.ResetQueue();
}

// Replays the blocks of one layer in the order they were queued. It draws just inside an open draw
// frame, and the list passed in lends its DrawBlock while the blocks come from the frame's copy.
void CRenderManager::DrawList2DLayer(PrimContext* context, CPrimDrawList& list, std::uint32_t layer) {
    std::int32_t drawing;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        drawing = m_drawing;
    }
    if (drawing < 0) return;
    const SDrawListCopy& copy = m_drawListCopies[drawing];
    for (std::uint32_t i = 0; i < copy.count; ++i) {
        if (copy.entries[i].layer != layer) continue;
        list.DrawBlock(context, copy.entries[i].first, copy.entries[i].end);
        m_replayedBlocks.fetch_add(1, std::memory_order_relaxed);
    }
}

// Kind 0 is the main record and ignores the cascade; kind 1 needs a cascade within range. Anything
// else answers null.
SShadowCasterRecord* CRenderManager::GetShadowRecord(std::int32_t kind, std::int32_t cascade) {
    if (kind == 0) return &m_mainShadow;
    if (kind == 1 && cascade >= 0 && cascade < static_cast<std::int32_t>(kCascades)) return &m_cascadeShadows[cascade];
    return nullptr;
}

SShadowCasterArray* CRenderManager::GetShadowCasters(std::int32_t kind) {
    return kind == 0 || kind == 1 ? &m_casters[kind] : nullptr;
}

// Registers a plain pointer, and null takes the list off. Published buffers remember it too, so a
// coordinator must outlive the frames that were published with it, not just its registration.
void CRenderManager::SetViewList(std::uint32_t view, std::uint32_t list, CSceneCoordinatorCloth* coordinator) {
    if (view < kViews && list < kViewLists) m_lists[view][list] = coordinator;
}

void CRenderManager::SetListTechniques(std::uint32_t view, std::uint32_t list, const char* const* names,
                                       std::uint32_t count) {
    if (view >= kViews || list >= kViewLists) return;
    for (std::uint32_t i = 0; i < kTechniques; ++i) {
        // The name pointers are stored as given, so the strings must stay alive. Places past count
        // are set to null, and a null array clears them all.
        m_techniques[view][list][i] = names != nullptr && i < count ? names[i] : nullptr;
    }
}

// From here on this camera stands before the view manager's for the view, both when the lists are
// published and when GetViewCameraPosition is asked.
void CRenderManager::SetViewCamera(std::uint32_t view, const fzgl::CCamera& camera) {
    if (view >= kViews) return;
    m_cameras[view] = camera;
    m_cameras[view].Update(true, true);
    m_hasCamera[view] = true;
}

void CRenderManager::SetViewLighting(std::uint32_t view, const Vector4& ambient, const Vector4& direction,
                                     const Vector4& colour) {
    if (view >= kViews) return;
    m_ambient[view] = ambient;
    m_sun[view][0] = direction;
    m_sun[view][1] = colour;
    m_hasSun[view] = true;
}

// The outputs are written even when the answer is false; false says that SetViewLighting has not
// been called for the view. An open showcase answers with its own light first.
bool CRenderManager::GetViewLighting(std::uint32_t view, Vector4* ambient, Vector4* direction, Vector4* colour) const {
    if (view >= kViews) return false;
    if (const SShowcaseView* showcase = OpenShowcase(view)) {
        if (ambient != nullptr) *ambient = showcase->ambient;
        if (direction != nullptr) *direction = showcase->sunDirection;
        if (colour != nullptr) *colour = showcase->sunColour;
        return true;
    }
    if (ambient != nullptr) *ambient = m_ambient[view];
    if (direction != nullptr) *direction = m_sun[view][0];
    if (colour != nullptr) *colour = m_sun[view][1];
    return m_hasSun[view];
}

// Finds the joint rows copied for this object and mesh when the buffer was published, so the draw
// uses the pose of its own frame while the step moves the joints on. Live lists have no such copy
// and answer false.
bool CRenderManager::BindBonePalette(fzgl::CShaderConstantSet* set, const void* modelObject,
                                     const fzgl::S_MODEL_MESH* mesh) const {
    const std::int32_t b = ListDrawBuffer();
    if (set == nullptr || b < 0) return false;
    const JointPaletteCopy* record = FindContextEntry(m_palettes[b], modelObject, mesh);
    return record != nullptr && fzgl::BindBoneMatrices(set, record->rowCount, record->rows);
}

// Decides where the lists are drawn from, in order: an open showcase draws live lists, an open
// draw frame its own buffer, an owner without update frames live lists, and otherwise the last
// published buffer. If that buffer is being written again, -1 says there is nothing to draw.
std::int32_t CRenderManager::ListDrawBuffer() const {
    std::lock_guard<std::mutex> lock(m_frameLock);
    if (m_showcaseView >= 0) return kLiveLists;
    if (m_drawing >= 0) return m_drawing;
    // An owner that never runs update frames (a preview drawn on the thread that fills
    // its lists) has nothing published: its lists draw as they stand.
    if (m_lastPublished < 0 && m_writing < 0) return kLiveLists;
    return m_lastPublished >= 0 && m_lastPublished != m_writing ? m_lastPublished : -1;
}

// Follows ListDrawBuffer, so the camera and the entries come from the same frame. The live camera
// is used when no buffer is drawn.
const fzgl::CCamera* CRenderManager::GetListCamera(std::uint32_t view) const {
    if (view >= kViews) return nullptr;
    if (const SShowcaseView* showcase = OpenShowcase(view)) return &showcase->camera;
    const std::int32_t b = ListDrawBuffer();
    if (b >= 0) return m_frames[b].listCameraSet[view] != 0 ? &m_frames[b].listCameras[view] : nullptr;
    return m_hasCamera[view] ? &m_cameras[view] : nullptr;
}

static_assert(CRenderManager::kSlotTableEntries == SPrimSetScene::kShaderEntries);

fzgl::CShader* const* CRenderManager::FillSlotShaders() {
    // A mesh names the scene slot of its material's shader (the scene's binding of the
    // model); the first entry registered under a slot is the one drawn with.
    std::fill(std::begin(m_slotShaders), std::end(m_slotShaders), nullptr);
    // Runs from the last entry down so that a lower one overwrites a higher one: with entries 7
    // and 3 on the same slot, 7 is stored first and 3 replaces it. The array is a member refilled
    // by each call, so the result must not be kept beyond the next one.
    for (std::uint32_t e = CGlobalTextureTable::kEntries; e-- > 0;) {
        const std::uint32_t slot = m_shaderTable.GetSlotId(e);
        if (slot < CGlobalTextureTable::kSlotCount && m_shaderTable.Get(e) != nullptr)
            m_slotShaders[slot] = m_shaderTable.Get(e);
    }
    return m_slotShaders;
}

// Starts from the default selection and switches off what the pass must not draw, so each mesh
// range is left to the pass that is meant for it.
SPrimSetRangeSelection CRenderManager::ListOperationSelection(EListOperation operation) {
    SPrimSetRangeSelection selection;
    switch (operation) {
    // The main passes lay down the bodies' opaque meshes; their translucent ones wait
    // for the late passes, after the stage's translucent passes.
    case kMainFirst:
    case kMainSecond: selection.translucent = false; break;
    // The first late pass draws the solid part of the translucent meshes (what passes the
    // pass's alpha test, writing depth), the second their blended edges over it, each at
    // the alpha reference its pass set.
    case kPass2:
        selection.opaque = false;
        selection.blend = false;
        selection.keepAlphaFunc = true;
        break;
    case kPass2Stencil:
    case kPass3:
        selection.opaque = false;
        selection.keepAlphaFunc = true;
        break;
    // The frame-copy pass draws its lists whole over the copy they read.
    case kFrameCopy: break;
    }
    return selection;
}

// Draws up to two of a view's lists for one pass and puts the shared shader state back afterwards.
// It answers false before touching any state when the view, camera, context or state manager is
// lacking, and true otherwise, even if no list had anything to draw.
bool CRenderManager::DrawViewLists(std::uint32_t view, EListOperation operation, std::uint32_t first,
                                   std::uint32_t second) {
    const fzgl::CCamera* camera = GetListCamera(view);
    if (view >= kViews || m_context == nullptr || camera == nullptr) return false;
    fzgl::CShaderStateManager* state = fzgl::CShaderStateManager::GetInstance();
    if (state == nullptr) return false;
    // Each operation draws the ranges it selects into the target set its pass pushed.
    const SPrimSetRangeSelection selection = ListOperationSelection(operation);
    const SShowcaseView* showcase = OpenShowcase(view);
    fzgl::CShadowMapper* const receiver = showcase != nullptr ? showcase->shadows : m_shadowReceivers[view];
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_camera = camera;
    fzgl::S_DIRECTIONAL_LIGHT sun = showcase != nullptr ? fzgl::S_DIRECTIONAL_LIGHT{showcase->sunDirection, showcase->sunColour}
                                                        : fzgl::S_DIRECTIONAL_LIGHT{m_sun[view][0], m_sun[view][1]};
    // The bodies are the first group of models that take the frame's lights. A frame
    // recorded without the light manager's lights (and a showcase picture) lights the
    // view by the sun and ambient given it.
    if (showcase != nullptr || !FrameSceneLights(view, 1, &scene)) {
        scene.m_ambient = showcase != nullptr ? showcase->ambient : m_ambient[view];
        if (showcase != nullptr || m_hasSun[view]) {
            scene.m_lightCounts[0] = 1;
            scene.m_lights[0] = &sun;
        }
    }

    scene.m_shadowMapper = receiver;
    // Kept to be restored after the lists, since the entries may change both.
    const std::uint32_t sampling = state->m_shadowSampleMode;
    const std::uint8_t fog = state->m_fogEnabled;
    state->SetSceneContext(&scene);
    SPrimSetScene drawScene;
    drawScene.context = m_context;
    // The order of preference is a table set for the lists, then the showcase's own, then the
    // registered shaders.
    drawScene.shaders = m_listSlotShaders != nullptr               ? m_listSlotShaders
                        : showcase != nullptr && showcase->slotShaders ? showcase->slotShaders
                                                                       : FillSlotShaders();
    // The view's fog and light set are the entries' unless their own say otherwise.
    drawScene.fog = fog != 0;
    if (const CViewManager* views = CViewManager::Get()) {
        drawScene.lightScene = views->GetScene();
        drawScene.defaultContext = views->GetSceneContext();
    }
    // The lists draw the copies their update frame published, never the coordinators,
    // which the step is already refilling for the next frame.
    const std::int32_t b = ListDrawBuffer();
    const std::uint32_t lists[2] = {first, second};
    for (std::uint32_t k = 0; k < 2; ++k) {
        // Naming the same list twice draws it once. An index past the last list is skipped, so a
        // caller with one list can pass such a value for the other.
        if (k == 1 && second == first) break;
        if (lists[k] >= kViewLists) continue;
        // A published buffer draws through the list it was published with: the step thread
        // registers the live lists afresh every record, so they may be unset at this moment.
        CSceneCoordinatorCloth* coordinator = showcase != nullptr ? showcase->lists[lists[k]]
                                              : b == kLiveLists   ? m_lists[view][lists[k]]
                                              : b >= 0            ? m_bufferLists[b][view][lists[k]]
                                                                  : nullptr;
        if (coordinator == nullptr) continue;
        if (b == kLiveLists) {
            // Live lists are drawn straight from the coordinator, which is sound only because the
            // same thread fills and draws them.
            coordinator->Draw(drawScene, selection);
        } else {
            const auto& published = ActorList(view, lists[k]);
            coordinator->DrawRanges(drawScene, published.opaqueEntries[b], published.opaqueCount[b],
                                    published.blendEntries[b], published.blendCount[b], selection);
        }
        ++m_drawnLists;
    }
    // The entries leave the last shader open so that neighbours with the same one need not restart
    // it; it is closed here, after both lists.
    if (drawScene.current != nullptr) drawScene.current->End();
    // The shadow maps are the next frame's targets: no pixel slot keeps one bound.
    if (receiver != nullptr) {
        for (std::uint32_t i = 0; i < fzgl::kGfxTextureSlots; ++i)
            if (m_context->m_boundTextures[fzgl::kGfxPixelStage][i] != nullptr)
                m_context->BindTextureCached(fzgl::kGfxPixelStage, i, nullptr);
    }
    // The entries' draw flags set the sampling mode and the fog: what is drawn next
    // samples and fogs as before.
    if (state->m_shadowSampleMode != sampling) {
        state->m_shadowSampleMode = sampling;
        state->SetSampleModeConstants();
    }
    if (state->m_fogEnabled != fog) {
        state->m_fogEnabled = fog;
        state->SetViewParameters(state->m_view);
    }
    // The scene block and its sun live on this function's stack, so the state manager must let go
    // of them before the return.
    state->SetSceneContext(nullptr);
    return true;
}

// Opens one showcase at a time; a second call replaces the first. The record is copied, but the
// lists, shaders and shadow mapper it points to must stay alive until EndShowcaseView. The view
// index is stored last, once the contents are in place.
void CRenderManager::BeginShowcaseView(std::uint32_t view, const SShowcaseView& showcase) {
    if (view >= kViews) return;
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_showcase = showcase;
    m_showcase.camera.Update(true, true);
    m_showcaseView.store(static_cast<std::int32_t>(view), std::memory_order_relaxed);
}

void CRenderManager::EndShowcaseView() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_showcaseView.store(-1, std::memory_order_relaxed);
}

bool CRenderManager::IsShowcaseViewOpen() const { return m_showcaseView.load(std::memory_order_relaxed) >= 0; }

void CRenderManager::ApplyMaterialScaler(fzgl::CShader* shader, const float* scale) {
    // The leading colons reach the free function, which this method's own name would otherwise
    // hide. The scale must hold four floats; null leaves the shader as it is.
    if (scale != nullptr) (void)::ApplyMaterialScaler(shader, scale[0], scale[1], scale[2], scale[3]);
}

bool CRenderManager::GetViewCameraPosition(std::uint32_t view, float* position) const {
    if (view >= kViews || position == nullptr) return false;
    // A camera set from outside stands for the view; otherwise the view manager's camera
    // is the one the step records the frame with (the actors measure their distance to it).
    const CViewManager* views = m_hasCamera[view] ? nullptr : CViewManager::Get();
    if (!m_hasCamera[view] && (views == nullptr || !CViewManager::IsViewEnabled(view))) return false;
    // At this point the view manager pointer is set exactly when no outside camera is, so testing
    // it picks the right source.
    const Vector4& eye = views != nullptr ? views->GetCamera(view)->eye : m_cameras[view].eye;
    position[0] = eye.x, position[1] = eye.y, position[2] = eye.z, position[3] = eye.w;
    return true;
}

// Index 0 is refused, as is anything past the table. The colour is kept here and also passed on to
// the default rim parameter if that exists.
void CRenderManager::SetRimColor(std::uint32_t index, const float* colour) {
    if (index == 0 || index >= kRimColors || colour == nullptr) return;
    for (std::uint32_t c = 0; c < 4; ++c) m_rimColors[index][c] = colour[c];
    if (fzgl::CIndexedRimLightingParameter* rim = fzgl::CIndexedRimLightingAccessory::GetDefaultParameter()) {
        rim->SetRimColor(index, colour);
    }
}

// Empties the view's staged record and hands it out to be filled by AddShowcaseModel and closed by
// EndShowcaseRecord. The lock ends with this call; while the record is being filled its serial is
// 0, and PublishShowcaseRecords does not copy it.
SShowcaseFrame* CRenderManager::BeginShowcaseRecord(std::uint32_t view) {
    if (view >= kShowcaseViews || m_showcaseRecords == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(m_showcaseLock);
    SShowcaseFrame& record = m_showcaseRecords->staged[view];
    DropShowcaseModels(record);
    record.view = SShowcaseFrame::SView{};
    return &record;
}

void CRenderManager::EndShowcaseRecord(std::uint32_t view) {
    if (view >= kShowcaseViews || m_showcaseRecords == nullptr) return;
    std::lock_guard<std::mutex> lock(m_showcaseLock);
    // Counted up before it is stored, so a finished record has at least 1 and cannot be mistaken
    // for an empty one.
    m_showcaseRecords->staged[view].serial = ++m_showcaseSerial;
}

// Adds a model to a record opened by BeginShowcaseRecord and takes a reference that
// DropShowcaseModels gives back. A full record, a missing model, or a joint count of 0 or above
// kMaxJoints is refused before anything changes.
bool CRenderManager::AddShowcaseModel(SShowcaseFrame& record, fzgl::CModelData* model, const Matrix44* joints,
                                      std::uint32_t count, const Matrix44& place, const fzgl::CClothObjectSet* cloth) {
    if (model == nullptr || record.count >= SShowcaseFrame::kModels || count == 0 || count > SShowcaseFrame::kMaxJoints)
        return false;
    SShowcaseFrame::SModel& slot = record.models[record.count++];
    fzgl::AddRefLocked(model);
    slot.model = model;
    slot.jointCount = count;
    // Without joints, each one gets the placement matrix and the model stands rigid at that place.
    // When joints are given they are used as they are and the placement is ignored.
    for (std::uint32_t j = 0; j < count; ++j) slot.joints[j] = joints != nullptr ? joints[j] : place;
    // Cleared first because the slot may have served another model; one without cloth would
    // otherwise keep that model's sheets.
    slot.sheets.Clear();
    if (cloth != nullptr) (void)fzgl::CaptureClothSheets(cloth, &slot.sheets);
    return true;
}

// Gives the buffer full copies with their own model references, so the staged record can be
// rebuilt or dropped while the draw side still reads this frame.
void CRenderManager::PublishShowcaseRecords(std::uint32_t b) {
    if (m_showcaseRecords == nullptr || b >= kBuffers) return;
    // The buffer is the update side's alone; the lock keeps a clear from another thread out.
    std::lock_guard<std::mutex> lock(m_showcaseLock);
    for (std::uint32_t v = 0; v < kShowcaseViews; ++v) {
        const SShowcaseFrame& staged = m_showcaseRecords->staged[v];
        SShowcaseFrame& published = m_showcaseRecords->published[b][v];
        // A record being written is not handed over: the buffer carries none.
        if (staged.serial != 0) CopyShowcaseRecord(staged, published);
        else DropShowcaseModels(published);
    }
}

// To be called with m_showcaseLock held, and the answer used before it is released, since another
// thread may drop the record afterwards. It reads the drawn buffer's copy inside a draw frame and
// the staged record outside one; null means no finished record.
const SShowcaseFrame* CRenderManager::ShowcaseFrameLocked(std::uint32_t view) const {
    if (view >= kShowcaseViews || m_showcaseRecords == nullptr) return nullptr;
    std::int32_t drawing;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        drawing = m_drawing;
    }
    const SShowcaseFrame& record = drawing >= 0 ? m_showcaseRecords->published[drawing][view] : m_showcaseRecords->staged[view];
    return record.serial != 0 ? &record : nullptr;
}

void CRenderManager::ClearShowcaseFrames() {
    if (m_showcaseRecords == nullptr) return;
    std::lock_guard<std::mutex> lock(m_showcaseLock);
    for (SShowcaseFrame& record : m_showcaseRecords->staged) DropShowcaseModels(record);
    for (auto& buffer : m_showcaseRecords->published)
        for (SShowcaseFrame& record : buffer) DropShowcaseModels(record);
}

// Answers 0 for a bad index as well as for a buffer without a record, which works because finished
// records start at 1.
std::uint64_t CRenderManager::GetShowcaseSerial(std::uint32_t buffer, std::uint32_t view) const {
    if (buffer >= kBuffers || view >= kShowcaseViews || m_showcaseRecords == nullptr) return 0;
    std::lock_guard<std::mutex> lock(m_showcaseLock);
    return m_showcaseRecords->published[buffer][view].serial;
}
