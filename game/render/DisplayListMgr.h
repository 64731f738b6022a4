#pragma once
// Display lists per model kind: for each of the render manager's three frame buffers a
// list points at the frame's copied opaque and blended entries (and the draw states they
// point into), and draws a group with the blend and alpha-test states its pass needs
// through the kind's list drawer. The actors' main models draw through their own drawer,
// every other kind through the coordinators' entries. Entry arrays live in the frame's
// linear buffer; the list only points at them.
#include "engine/core/MemoryAllocator.h"
#include "game/action/model/SceneCoordinatorCloth.h"
#include "platform/Assert.h"
#include "game/render/SceneCoordinatorTemplate.h"

#include <cstdint>
#include <cstring>
#include <new>

class CVeskMainModelObject;

// Entry and draw state of a kind's lists.
template <class T>
struct SDisplayListKind {
    using Entry = TCoordinatorEntry<T>;
    using DrawState = SCoordinatorDrawState;
};
template <>
struct SDisplayListKind<CVeskMainModelObject> {
    using Entry = SPrimSetEntry;
    using DrawState = SPrimSetDrawState;
};

// The mesh an entry draws (null: none).
inline const fzgl::S_MODEL_MESH* PrimSetMeshOf(const SPrimSetEntry& entry) { return entry.mesh; }
template <class T, class DS>
const fzgl::S_MODEL_MESH* PrimSetMeshOf(const fzgl::S_SG_PRIMSET<T, DS>& entry) {
    return entry.primSet;
}

class CDisplayListMgr {
public:
    static constexpr std::uint32_t kBuffers = 3;

    struct SDisplayListBase {
        virtual ~SDisplayListBase() = default;
        virtual void Clear(std::uint32_t b) = 0;
        virtual void ClearAll() = 0;
        virtual void DrawOpaque(std::uint32_t b) = 0;
        virtual void DrawOpaqueAlphaTest(std::uint32_t b) = 0;
        virtual void DrawBlended(std::uint32_t b) = 0;
        virtual void DrawBlendedNoBlend(std::uint32_t b) = 0;
        virtual void DrawOpaqueAlternate(std::uint32_t b) = 0;
        virtual void DrawExtraAlternate(std::uint32_t b) = 0;
        virtual void DrawOpaqueThenBlended(std::uint32_t b) = 0;
        virtual bool HasEntries(std::uint32_t b) const = 0;
        // Moves buffer b's opaque entries whose mesh name hash is one of `hashes` out of the
        // opaque range into the extra range behind it, row by row (each row's entries in
        // their order), the others packed to the front in theirs; the work rows come from
        // `pool`. False, the lists untouched, when none matches or the pool has no room.
        virtual bool ExtractNamedEntries(std::uint32_t b, const std::uint32_t* hashes, std::uint32_t count,
                                         fzgl::IMemoryAllocator* pool) = 0;

        // The scene the draw operations draw into (the view manager's current one);
        // null: they draw nothing.
        SPrimSetScene* scene = nullptr;
    };

    template <class T>
    struct SDisplayList final : SDisplayListBase {
        using Entry = typename SDisplayListKind<T>::Entry;
        using DrawState = typename SDisplayListKind<T>::DrawState;

        const Entry* opaqueEntries[kBuffers] = {};
        const Entry* blendEntries[kBuffers] = {};
        const DrawState* drawStateCopy[kBuffers] = {};
        std::uint32_t opaqueCount[kBuffers] = {};
        std::uint32_t blendCount[kBuffers] = {};
        const Entry* extraEntries[kBuffers] = {};
        std::uint32_t extraCount[kBuffers] = {};

        void Clear(std::uint32_t b) override {
            OVT_ASSERT(b < kBuffers);
            opaqueEntries[b] = blendEntries[b] = extraEntries[b] = nullptr;
            drawStateCopy[b] = nullptr;
            opaqueCount[b] = blendCount[b] = extraCount[b] = 0;
        }
        void ClearAll() override {
            for (std::uint32_t b = 0; b < kBuffers; ++b) Clear(b);
        }
        void DrawOpaque(std::uint32_t b) override {
            DrawGroup(opaqueEntries[b], opaqueCount[b], kAlphaOff, false, 0, false);
        }
        void DrawOpaqueAlphaTest(std::uint32_t b) override {
            DrawGroup(opaqueEntries[b], opaqueCount[b], 100, false, 0, false);
        }
        void DrawBlended(std::uint32_t b) override {
            DrawGroup(blendEntries[b], blendCount[b], kAlphaKept, true, 1, false);
        }
        void DrawBlendedNoBlend(std::uint32_t b) override {
            DrawGroup(blendEntries[b], blendCount[b], kAlphaKept, false, 1, false);
        }
        void DrawOpaqueAlternate(std::uint32_t b) override {
            DrawGroup(opaqueEntries[b], opaqueCount[b], 128, false, 0, true);
        }
        void DrawExtraAlternate(std::uint32_t b) override {
            // The comparison is set for the alternate shaders, the test itself stays off.
            DrawGroup(extraEntries[b], extraCount[b], kAlphaOffWith128, false, 0, true);
        }
        void DrawOpaqueThenBlended(std::uint32_t b) override {
            DrawOpaque(b);
            DrawBlended(b);
        }
        bool HasEntries(std::uint32_t b) const override {
            OVT_ASSERT(b < kBuffers);
            return opaqueCount[b] > 0 || blendCount[b] > 0;
        }
        bool ExtractNamedEntries(std::uint32_t b, const std::uint32_t* hashes, std::uint32_t count,
                                 fzgl::IMemoryAllocator* pool) override {
            OVT_ASSERT(b < kBuffers);
            if (pool == nullptr || opaqueEntries[b] == nullptr || opaqueCount[b] == 0) return false;
            constexpr fzgl::S_ALLOC_INFO kPoolAlloc{44, 0, 0};
            // The entries lie in the draw buffer's own display memory, which the draw side
            // holds while its frame is open: reordering them there is the extraction.
            auto* entries = const_cast<Entry*>(opaqueEntries[b]);
            const std::uint32_t total = opaqueCount[b];
            // The row of the entry's mesh name, or count for none (an entry without a mesh
            // has no name).
            const auto rowOf = [&](const Entry& e) {
                const fzgl::S_MODEL_MESH* mesh = PrimSetMeshOf(e);
                std::uint32_t r = 0;
                while (mesh != nullptr && r < count && hashes[r] != mesh->nameHash) ++r;
                return mesh != nullptr ? r : count;
            };
            const auto sameKey = [](const Entry& a, const Entry& e) {
                const fzgl::S_MODEL_MESH* x = PrimSetMeshOf(a);
                const fzgl::S_MODEL_MESH* y = PrimSetMeshOf(e);
                return x == nullptr ? y == nullptr : y != nullptr && x->nameHash == y->nameHash;
            };
            struct SRow {
                std::uint32_t first, matches;
            };
            auto* rows = static_cast<SRow*>(pool->Alloc(sizeof(SRow) * count, kPoolAlloc));
            if (rows == nullptr) return false;
            for (std::uint32_t r = 0; r < count; ++r) rows[r] = {total, 0};
            // A run of equal names is looked up once, at its first entry.
            std::uint32_t matches = 0;
            std::uint32_t row = count;
            for (std::uint32_t i = 0; i < total; ++i) {
                if (i == 0 || !sameKey(entries[i - 1], entries[i])) {
                    row = rowOf(entries[i]);
                    if (row < count && rows[row].first == total) rows[row].first = i;
                }
                if (row == count) continue;
                ++rows[row].matches;
                ++matches;
            }
            if (matches == 0) {
                pool->Free(rows);
                return false;
            }
            auto* gathered = static_cast<Entry*>(pool->Alloc(sizeof(Entry) * matches, kPoolAlloc));
            if (gathered == nullptr) {
                pool->Free(rows);
                return false;
            }
            std::uint32_t taken = 0;
            for (std::uint32_t r = 0; r < count; ++r) {
                for (std::uint32_t i = rows[r].first; i < total && rows[r].matches != 0; ++i)
                    if (rowOf(entries[i]) == r) gathered[taken++] = entries[i];
            }
            std::uint32_t packed = 0;
            for (std::uint32_t i = 0; i < total; ++i)
                if (rowOf(entries[i]) == count) entries[packed++] = entries[i];
            std::memcpy(static_cast<void*>(entries + packed), gathered, sizeof(Entry) * taken);
            opaqueCount[b] = packed;
            extraEntries[b] = entries + packed;
            extraCount[b] = taken;
            pool->Free(gathered);
            pool->Free(rows);
            return true;
        }

    private:
        static constexpr std::int32_t kAlphaOff = -1;
        static constexpr std::int32_t kAlphaKept = -2;
        static constexpr std::int32_t kAlphaOffWith128 = -3;

        // alpha: a reference (test on, comparison 4), off, on with the comparison kept,
        // or off with comparison 4 and 128 set.
        void DrawGroup(const Entry* entries, std::uint32_t count, std::int32_t alpha, bool blend,
                       std::uint32_t passKind, bool alternate) {
            if (count == 0 || entries == nullptr || scene == nullptr || scene->context == nullptr) return;
            fzgl::CDX11SynergisticGraphicsContext* context = scene->context;
            fzgl::RecordAlphaTest(context, alpha >= 0 || alpha == kAlphaKept);
            if (alpha >= 0) fzgl::RecordAlphaFunc(context, 4, static_cast<std::uint32_t>(alpha));
            if (alpha == kAlphaOffWith128) fzgl::RecordAlphaFunc(context, 4, 128);
            fzgl::RecordBlendEnable(context, 0, blend);
            SPrimSetDrawWorkOf<DrawState> work;
            work.passKind = passKind;
            fzgl::CShader* const* main = scene->shaders;
            if (alternate) scene->shaders = scene->alternateShaders;
            DrawPrimitiveSetList(*scene, count, entries, work, false);
            scene->shaders = main;
        }
    };
};

// A kind's display list made in an arena (allocation category 44, 16-byte aligned); null
// when the arena is full. Given back by its virtual destructor and the arena's Free.
template <class T>
CDisplayListMgr::SDisplayListBase* MakeDisplayListIn(fzgl::IMemoryAllocator* arena) {
    using List = CDisplayListMgr::SDisplayList<T>;
    void* memory = arena != nullptr ? arena->AllocAligned(sizeof(List), 16, fzgl::S_ALLOC_INFO{44, 0, 0}) : nullptr;
    return memory != nullptr ? new (memory) List : nullptr;
}
