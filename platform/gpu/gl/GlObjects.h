#pragma once
// The GL backend's parts of the front end's objects, and the region moves shared by
// copies, updates and initial data. Names are made and deleted on the GL thread only;
// a backing made elsewhere holds a slot the GL thread fills.
#include "platform/gpu/GpuResource.h"
#include "platform/gpu/gl/GlFormat.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class GlThread;

// A GL name filled on the GL thread; kind says how to delete it.
struct GlName {
    enum Kind : std::uint8_t { Buffer, Texture, Program, VertexArray, Sampler, Query };
    Kind kind;
    std::uint32_t value = 0;
};

// Deletes the name on the GL thread when the last holder lets go; once the thread has
// stopped, the name went with its context and only the record is freed.
std::shared_ptr<GlName> GlMakeName(GlThread& thread, GlName::Kind kind);

struct GlResourceBacking final : GpuBacking {
    std::shared_ptr<GlName> name; // null for staging resources
    std::uint32_t target = 0;     // GL texture target of the storage
    GlFormat storage{};
    std::vector<std::vector<std::uint8_t>> cpu; // staging: the bytes; dynamic: what the CPU writes
    std::uint32_t streamFilled = 0; // GL thread: where stream output into the buffer ended
    // Staging: the GL thread's queue place of the last work that reads or writes the bytes
    // (0: none posted); a map that must not wait asks only whether that work has run.
    std::atomic<std::uint64_t> touchedAt{0};
};

struct GlViewBacking final : GpuBacking {
    std::shared_ptr<GlName> texture; // a texture view, or the resource's own name (3D targets)
    std::uint32_t target = 0;
    std::uint32_t layers = 1;    // layers the view covers (attachments)
    std::uint32_t firstLayer = 0; // layer of the resource's own name when that is attached
    bool ownTexture = false;     // `texture` is the resource's own, addressed by mip and layer
    std::uint32_t mip = 0;
};

// A compiled separable program and what binding it needs from the container.
struct GlShaderBacking final : GpuBacking {
    std::shared_ptr<GlName> program;
    struct Pair {
        std::uint32_t unit, textureSlot, samplerSlot;
    };
    std::vector<Pair> pairs;
    // The program's read-only storage blocks: the t slot whose buffer view feeds each and
    // its GL binding (the slot itself unless the tool moved the block).
    struct Storage {
        std::uint32_t slot, binding;
    };
    std::vector<Storage> storage;
    struct Input {
        std::string semantic; // upper case
        std::uint32_t index, location;
    };
    std::vector<Input> inputs; // vertex programs
    // Stream output: the primitive the program captures, and whether it rasterizes.
    std::uint32_t capturePrimitive = 0; // GL_POINTS is 0 too: the shader says whether it captures
    bool rasterizes = true;
    std::uint32_t captureStrides[4] = {}; // bytes of one vertex in each output buffer
    // Clip distances the program writes (its SV_ClipDistance outputs' components): the
    // draws enable that many GL clip planes while it is the last stage before raster.
    std::uint32_t clipDistances = 0;
};

// An input layout's elements as the draws match them to a vertex program's inputs:
// semantics in upper case, formats in GL's terms.
struct GlLayoutBacking final : GpuBacking {
    struct Element {
        std::string semantic;
        std::uint32_t index;
        std::int32_t size;
        std::uint32_t type;
        bool normalized, integer;
        std::uint32_t offset, slot, divisor;
    };
    std::vector<Element> elements;
};

// Occlusion and time-stamp queries have a GL query object; the others need none.
struct GlQueryBacking final : GpuBacking {
    std::shared_ptr<GlName> query;
};

struct GlSamplerBacking final : GpuBacking {
    std::shared_ptr<GlName> sampler;
};

inline GlResourceBacking* GlResourceOf(const GpuResource& r) { return static_cast<GlResourceBacking*>(r.Backing()); }
inline GlViewBacking* GlViewOf(const GpuView& v) { return static_cast<GlViewBacking*>(v.Backing()); }

// A region of one subresource; `box` in pixels (bytes for buffers).
struct GlRegion {
    GpuResource* resource;
    std::uint32_t subresource;
    GpuBox box;
};

// Rows packed without gaps: the size of a region's bytes.
std::size_t GlTightSize(const GpuResource& r, const GpuBox& box);
// GL thread: reads a region into tight bytes, or writes tight bytes into it.
void GlReadRegion(const GlRegion& region, std::uint8_t* tight);
void GlWriteRegion(const GlRegion& region, const std::uint8_t* tight);
// Writes tight bytes into the resource's CPU copy only (staging bytes, a dynamic
// resource's copy on the thread that maps it).
void GlWriteCpu(const GlRegion& region, const std::uint8_t* tight);
// Packs rows at the caller's pitches into tight bytes.
std::vector<std::uint8_t> GlPackRows(const GpuResource& r, const GpuBox& box, const std::uint8_t* from,
                                     std::uint32_t rowPitch, std::uint32_t depthPitch);

// Holds references to objects until the GL thread has run the work that names them.
class GlHeld {
public:
    explicit GlHeld(std::vector<GpuObject*> objects);
    ~GlHeld();
    GlHeld(const GlHeld&) = delete;
    GlHeld& operator=(const GlHeld&) = delete;

private:
    std::vector<GpuObject*> m_objects;
};

} // namespace plat
