#pragma once
// The simulated sheets on screen. A spring or Verlet sheet's mesh (mesh kind 1) is drawn
// from its particles: after every step the set leaves the sheet's positions in world
// space (that step's root matrix) where readers take them under the set's lock; the
// recording thread copies them into its frame; the drawing thread fills one dynamic
// vertex stream a sheet (vertex i = particle i, the mesh layout's stream-0 form) and
// draws the sheet's grid as triangles with an identity palette. A mesh whose section
// has no sheet in the frame draws as before, from its own vertices.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class CClothObjectSet;
class CDX11GraphicsDevice;
class CDX11IndexStream;
class CDX11SynergisticGraphicsContext;
class CDX11VertexStream;
class CModelData;
class CShader;
struct S_CLOTH_NEIGHBOURS;
struct S_SG_PRIMSET_DRAW_STATE;

// Mesh records name Verlet sheets from here on (below it: the spring-cloth table).
constexpr std::uint32_t kClothVerletMeshBase = 10000;

// One model's sheets as one step left them, copied for a frame. Fixed capacity: a
// sheet that does not fit is left out (its mesh draws unsimulated).
struct S_CLOTH_SHEET_FRAME {
    static constexpr std::uint32_t kSheets = 4;
    static constexpr std::uint32_t kPositions = 512;
    struct SSheet {
        std::uint32_t reference = 0; // the mesh record's index
        std::uint32_t first = 0;     // into positions
        std::uint32_t count = 0;
        const S_CLOTH_NEIGHBOURS* grid = nullptr; // the section's, in the model data
    };
    std::uint32_t sheetCount = 0;
    std::uint32_t used = 0;
    SSheet sheets[kSheets];
    Vector4 positions[kPositions];

    void Clear() { sheetCount = used = 0; }
    const SSheet* Find(std::uint32_t reference) const;
};

// Every sheet of the set that has finished a step, in world space; false when none has.
bool CaptureClothSheets(const CClothObjectSet* set, S_CLOTH_SHEET_FRAME* out);

// The triangles of a sheet's grid: two for every particle with a next particle in its
// row and its column and a fourth closing the quad. Answers the indices written (at most
// `capacity`).
std::uint32_t BuildClothSheetTriangles(std::uint32_t N, const S_CLOTH_NEIGHBOURS* grid, std::uint16_t* out,
                                       std::uint32_t capacity);
// Unit normals of the sheet from the row and column neighbours' differences; a particle
// without them gets +z.
void ComputeClothSheetNormals(std::uint32_t N, const S_CLOTH_NEIGHBOURS* grid, const Vector4* positions,
                              Vector4* normals);

// The drawing side's streams of one drawn model: one vertex and one index stream a
// sheet, made at the first draw of the sheet and remade only when the model or the
// sheet changes. Drawing thread only.
class CClothSheetStreams {
public:
    static constexpr std::uint32_t kSlots = S_CLOTH_SHEET_FRAME::kSheets;
    CClothSheetStreams() = default;
    ~CClothSheetStreams();
    CClothSheetStreams(const CClothSheetStreams&) = delete;
    CClothSheetStreams& operator=(const CClothSheetStreams&) = delete;

    // Draws the mesh of `draw` from the frame's sheet of its record: false (nothing
    // drawn) when the frame has none, the layout is not one stream or the streams
    // cannot be made.
    bool DrawSheet(S_SG_PRIMSET_DRAW_STATE& draw, CDX11SynergisticGraphicsContext* context, CShader* shader,
                   const S_CLOTH_SHEET_FRAME& frame);
    void Release();
    std::uint64_t GetSheetsDrawn() const { return m_sheetsDrawn; }

private:
    struct SSlot {
        const CModelData* model = nullptr;
        std::uint32_t reference = 0;
        std::uint32_t count = 0;
        std::uint32_t stride = 0;
        std::uint32_t indexCount = 0;
        CDX11VertexStream* vertices = nullptr;
        CDX11IndexStream* indices = nullptr;
    };
    SSlot* TakeSlot(const CModelData* model, std::uint32_t reference, std::uint32_t count, std::uint32_t stride,
                    const S_CLOTH_NEIGHBOURS* grid);
    static void DropSlot(SSlot& slot);
    SSlot m_slots[kSlots];
    std::uint32_t m_next = 0;
    std::uint64_t m_sheetsDrawn = 0;
    Vector4 m_normals[S_CLOTH_SHEET_FRAME::kPositions];
};

} // namespace fzgl
