#pragma once
// Turns a frame's registered draw records into 32-byte effect vertices and 32-byte
// draw entries. Each record kind has a handler in two tables: plain, and through an
// instance matrix (the duplicator's wrappers). Sprites whose pattern position lies
// between two atlas frames are drawn twice with complementary weights.
#include "engine/effect/draw/PrimitiveFill.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

// A registered item: the display list's bucket entry is the node the recorder walks.
struct S_EFFECT_NODE {
    std::uint8_t* item;
    void* resource; // the registering object's resource: the entry key
    S_EFFECT_NODE* next;
    float depth;
    std::uint32_t lane; // the filing thread's lane (CDX11EffectDisplayList::CFilingLane)
};

// First word (sprite, quad and vertex-list entries): bits 0-2 primitive code, 3-5
// category, 6-7 layer, 8-19 material index, 20-31 vertex count. Mesh instances pack
// the first eight bytes differently (PackMeshEntry).
struct S_EFFECT_DRAW_ENTRY {
    std::uint32_t word;
    std::uint32_t firstVertex;
    std::uint64_t key;
    std::uint64_t mesh;
    std::uint16_t state;
    std::uint8_t option1;
    std::uint8_t option2;
    std::uint32_t reserved;
};
static_assert(sizeof(S_EFFECT_DRAW_ENTRY) == 32);

constexpr std::uint32_t kBackToFrontCategory = 6;
// A direct entry's count has 12 bits.
constexpr std::uint32_t kMaxEntryVertices = 4095;

// Filled by one recording, read by the draw context. Category-6 entries fill the array
// from its end, all others from its start.
struct S_EFFECT_DRAW_LIST {
    S_EFFECT_VERTEX* vertices;
    std::uint32_t vertexCapacity;
    S_EFFECT_DRAW_ENTRY* entries;
    std::uint32_t entryCapacity;
    std::uint32_t totalCount;
    std::uint32_t backCount;
    std::uint32_t specialCount;
    std::uint32_t frontCount;
    std::uint32_t verticesUsed;    // used + refused: what a large enough buffer needs
    std::uint32_t verticesRefused;
    std::uint32_t entriesRefused;  // entries the array had no room for
    S_PRIMITIVE_VIEW_BLOCK view;
};

struct EffectPrimitiveRecorder {
    // The entry being built.
    std::uint32_t primitiveCode;
    std::uint32_t category;
    std::uint32_t layer;
    std::uint32_t material;
    std::uint32_t vertexCount;
    std::uint32_t firstVertex;
    std::uint16_t state;
    std::uint8_t option1;
    std::uint8_t option2;
    std::uint64_t key;
    S_EFFECT_DRAW_LIST* list;
    std::uint32_t listLayer;
    std::uint32_t vertexCapacity;
    std::uint32_t verticesUsed;
    std::uint32_t verticesRefused;
    Matrix44 transform;
    S_EFFECT_VERTEX* write;
    S_EFFECT_VERTEX* reservedEnd;
    S_PRIMITIVE_VIEW_BLOCK view;
    bool takeNodeUserValue;
    bool frameBlending;
    bool spare;
    bool identityTransform; // the quads write their corners as they are
};

void InitEffectPrimitiveRecorder(EffectPrimitiveRecorder* recorder);
void RecordEffectPrimitives(EffectPrimitiveRecorder* recorder, S_EFFECT_NODE* nodes, S_EFFECT_DRAW_LIST* list,
                            std::uint32_t maxEntries);

// The writing operations the handlers and the draw callbacks share.
bool ReserveVertices(EffectPrimitiveRecorder* recorder, std::uint32_t count);
bool BeginVertices(EffectPrimitiveRecorder* recorder, std::uint32_t count);
S_EFFECT_VERTEX* ReserveVerticesAs(EffectPrimitiveRecorder* recorder, std::uint32_t count, std::uint32_t code);
void PushVertex(EffectPrimitiveRecorder* recorder, const S_EFFECT_VERTEX& vertex);
// False (counted) when the entry array is full.
bool CloseEntry(EffectPrimitiveRecorder* recorder);
bool CloseEntryAndClearLayer(EffectPrimitiveRecorder* recorder);
bool AppendEffectDrawEntry(EffectPrimitiveRecorder* recorder, const void* mesh);
std::uint32_t PackEntry(std::uint32_t code, std::uint32_t category, std::uint32_t layer, std::uint32_t material,
                        std::uint32_t count);
void SetStateFromNode(EffectPrimitiveRecorder* recorder, const std::uint8_t* record);
void SetVertexTransform(EffectPrimitiveRecorder* recorder, const Matrix44& m);
void SetIdentityTransform(EffectPrimitiveRecorder* recorder);
inline std::uint32_t CeilDiv(std::uint32_t a, std::uint32_t b) { return (a + b - 1) / b; }

// Record kinds: 0 billboard, 1 rotated billboard, 2 oriented quad, 3 and 4 vertex
// lists, 5 callback, 6 mesh instance, 7 nothing, 8 instanced wrapper.
constexpr std::uint32_t kPrimitiveKindCount = 9;
using PrimitiveHandler = bool (*)(EffectPrimitiveRecorder* recorder, std::uint8_t* record);
using InstancedPrimitiveHandler = bool (*)(EffectPrimitiveRecorder* recorder, std::uint8_t* record, const Matrix44* m);
extern const PrimitiveHandler EffectPrimitiveOps[kPrimitiveKindCount];
extern const InstancedPrimitiveHandler EffectInstancedPrimitiveOps[kPrimitiveKindCount];

// Bytes a record of each kind spans from its header on (0: the kind cannot come from
// a particle's own bytes: it holds pointers or counts the engine writes).
std::uint32_t PrimitiveRecordBytes(std::uint32_t kind);

// Record layouts past the header.
namespace primrec {
constexpr std::uint32_t kSpritePattern = 68;
constexpr std::uint32_t kOrientedPattern = 116;
constexpr std::uint32_t kMeshPointer = 112;
constexpr std::uint32_t kMeshPattern = 132;
constexpr std::uint32_t kListMatrix = 32;
constexpr std::uint32_t kListCount = 96;
constexpr std::uint32_t kListVertices = 112;
constexpr std::uint32_t kCallback = 16;
constexpr std::uint32_t kNested = 8; // the duplicator's 24-byte proxy record: kind, item, matrix
constexpr std::uint32_t kInstanceMatrix = 16;
constexpr std::uint8_t kFlagAxisBillboard = 0x01;
constexpr std::uint8_t kFlagEdgeFade = 0x02;
constexpr std::uint8_t kFlagColourBlend = 0x04;
constexpr std::uint8_t kFlagInvertedAlpha = 0x08;
constexpr std::uint8_t kFlagPrePass = 0x10;
constexpr std::uint8_t kFlagCameraRotation = 0x40;
constexpr std::uint8_t kFlagOption2 = 0x80;
} // namespace primrec

// The draw callbacks the engine's own kinds install; a record's callback is called
// only when it is one of them (a particle's bytes come from the effect file).
using EffectDrawCallback = bool (*)(std::uint8_t* record, EffectPrimitiveRecorder* recorder, const Matrix44* m);
bool IsEffectDrawCallback(EffectDrawCallback callback);

} // namespace fzgl
