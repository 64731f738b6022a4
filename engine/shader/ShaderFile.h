#pragma once
// One compiled shader library entry in memory: the resident image (a 256-byte header
// and the tables behind it) for the life of the object, and the bytecode of every
// program until the shader has made its device programs. Older layouts are turned
// into the current one on load, so every reader sees one layout.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class IInputStream;
struct FsContext;
class IMemoryAllocator;
class CDX11GraphicsDevice;
class CDX11HLVertexShader;
class CDX11HLPixelShader;
class CDX11HLHullShader;
class CDX11HLDomainShader;
class CDX11HLGeometryShader;
class CDX11HLComputeShader;

// Stage order of the library: vertex, pixel, hull, domain, geometry, compute.
enum E_SHADER_STAGE : std::uint32_t {
    kShaderStageVertex = 0,
    kShaderStagePixel,
    kShaderStageHull,
    kShaderStageDomain,
    kShaderStageGeometry,
    kShaderStageCompute,
    kShaderStageCount
};

// Header field offsets of the current layout.
namespace shader_file {
constexpr std::uint32_t kHeaderSize = 256;
constexpr std::uint32_t kFileSize = 0x08;
constexpr std::uint32_t kTargetCode = 0x0E;
constexpr std::uint32_t kInlineName = 0x10;
constexpr std::uint32_t kInlineNameSize = 36;
constexpr std::uint32_t kVertexType = 0x34;
constexpr std::uint32_t kPixelType = 0x38;
constexpr std::uint32_t kPassCount = 0x3C;
constexpr std::uint32_t kGlobalMask = 0x40;
constexpr std::uint32_t kTechniqueCount = 0x48; // then the five variant counts
constexpr std::uint32_t kParameterSetCount = 0x60;
constexpr std::uint32_t kParameterSetSize = 0x64;
constexpr std::uint32_t kVertexProgramCount = 0x68;
constexpr std::uint32_t kPixelProgramCount = 0x6C;
constexpr std::uint32_t kAccessoryCount = 0x70;
constexpr std::uint32_t kNameOffset = 0x74;
constexpr std::uint32_t kTechniqueTable = 0x78; // then the five variant tables
constexpr std::uint32_t kParameterSetTable = 0x90;
constexpr std::uint32_t kPassTable = 0x94;
constexpr std::uint32_t kVertexProgramTable = 0x98;
constexpr std::uint32_t kPixelProgramTable = 0x9C;
constexpr std::uint32_t kAccessoryTable = 0xA0;
constexpr std::uint32_t kEmbeddedData = 0xA4;
constexpr std::uint32_t kEmbeddedSize = 0xA8;
constexpr std::uint32_t kInitialValues = 0xAC;
constexpr std::uint32_t kResidentSize = 0xB0;
constexpr std::uint32_t kBytecodeSize = 0xB4;
constexpr std::uint32_t kHullType = 0xB8;
constexpr std::uint32_t kDomainType = 0xBC;
constexpr std::uint32_t kGeometryType = 0xC0;
constexpr std::uint32_t kHullProgramCount = 0xC4;  // domain, geometry follow
constexpr std::uint32_t kHullProgramTable = 0xD0;  // domain, geometry follow
constexpr std::uint32_t kComputeType = 0xDC;
constexpr std::uint32_t kComputeProgramCount = 0xE0;
constexpr std::uint32_t kComputeProgramTable = 0xE4;
constexpr std::uint32_t kBindingTables = 0xE8; // A .. E, i32 each, -1 none
constexpr std::uint32_t kPassRecordSize = 16;
constexpr std::uint32_t kSamplerRecordSize = 12;
} // namespace shader_file

// The six variant dimensions, outermost first, then the parameter set.
enum E_SHADER_VARIANT_TABLE : std::uint32_t {
    kShaderTechniques = 0,
    kShaderVariant1,
    kShaderSkinningVariants,
    kShaderColorSourceVariants,
    kShaderTextureStageVariants,
    kShaderVariant5,
    kShaderVariantTableCount
};

// Flag of a skinning variant's first word (and of the draw's skinning flags): the form
// that places each copy of an instanced draw by its instance rows.
constexpr std::uint32_t kSkinningInstanced = 0x100;

struct S_SHADER_PASS_RECORD {
    std::int16_t program[kShaderStageCount]; // stage order; negative = none
    std::uint32_t samplerTable;              // image offset
};

struct S_SHADER_PROGRAM_ENTRY {
    std::uint32_t offset; // from the start of the bytecode area
    std::uint32_t size;
};

struct S_SHADER_SAMPLER_RECORD {
    std::uint16_t code;
    std::uint16_t secondCode;
    std::int16_t textureSlot;
    std::int16_t samplerSlot;
    const char* name;
};

// h = h * 27 + c over the name's bytes taken as signed 8-bit values; empty name 0.
std::uint32_t ShaderNameHash(const char* name);

class CShaderFile final : public CResource {
public:
    // The resident image, then the bytecode area, from the stream. Null (nothing kept)
    // for a short read, an unknown magic or version, a table or entry leaving its area,
    // a refused target code or an allocation failure.
    static CShaderFile* CreateFromStream(IInputStream* stream, IMemoryAllocator* objectAllocator,
                                         IMemoryAllocator* dataAllocator);
    // The on-demand form over an open engine file of the system's file system: the
    // image is read now, each program when it is created, into one scratch buffer as
    // large as the largest program. The handle is kept (closed at once when there is no
    // program, and on any failure).
    static CShaderFile* CreateFromFile(std::uint64_t handle, IMemoryAllocator* objectAllocator,
                                       IMemoryAllocator* dataAllocator);
    static bool IsValidHeader(const void* header);
    // The bytecode of a program (read from the file in the on-demand form): null after
    // ReleaseBytecode or on a failed read. Valid until the next program is read.
    const std::uint8_t* ReadProgram(E_SHADER_STAGE stage, std::uint32_t index, std::uint32_t* size) {
        return Bytecode(stage, index, size);
    }

    void AddRef() { ++m_refCount; }
    // Frees the object (and its bytecode) when the last reference goes.
    void Release();
    void Destroy() override;
    void ReleaseBytecode();
    bool HasBytecode() const { return m_bytecode != nullptr; }

    CDX11HLVertexShader* CreateVertexProgram(CDX11GraphicsDevice* device, std::uint32_t index);
    CDX11HLPixelShader* CreatePixelProgram(CDX11GraphicsDevice* device, std::uint32_t index);
    CDX11HLHullShader* CreateHullProgram(CDX11GraphicsDevice* device, std::uint32_t index);
    CDX11HLDomainShader* CreateDomainProgram(CDX11GraphicsDevice* device, std::uint32_t index);
    CDX11HLGeometryShader* CreateGeometryProgram(CDX11GraphicsDevice* device, std::uint32_t index);
    CDX11HLComputeShader* CreateComputeProgram(CDX11GraphicsDevice* device, std::uint32_t index);

    // Plain reads of the image.
    const std::uint8_t* Image() const { return m_image; }
    std::uint32_t ImageSize() const { return m_imageSize; }
    // The four version characters as the file carried them (before any conversion of an
    // older layout), read as a little-endian u32; 0 for the legacy magic.
    std::uint32_t GetFileVersion() const { return m_fileVersion; }
    std::uint32_t U32(std::uint32_t offset) const;
    std::uint16_t U16(std::uint32_t offset) const;
    std::uint64_t GetGlobalMask() const;
    std::uint16_t GetTargetCode() const { return U16(shader_file::kTargetCode); }
    // The long name when the header names one, else the inline name.
    const char* GetName() const;
    std::uint32_t GetPassCount() const { return U32(shader_file::kPassCount); }
    std::uint32_t GetVariantCount(E_SHADER_VARIANT_TABLE table) const { return U32(shader_file::kTechniqueCount + 4 * table); }
    std::uint32_t GetVariantTable(E_SHADER_VARIANT_TABLE table) const { return U32(shader_file::kTechniqueTable + 4 * table); }
    std::uint32_t GetParameterSetCount() const { return U32(shader_file::kParameterSetCount); }
    std::uint32_t GetParameterSetSize() const { return U32(shader_file::kParameterSetSize); }
    const std::uint8_t* GetParameterSet(std::uint32_t index) const;
    std::uint32_t GetPassTable() const { return U32(shader_file::kPassTable); }
    std::uint32_t GetProgramCount(E_SHADER_STAGE stage) const;
    std::uint32_t GetProgramTable(E_SHADER_STAGE stage) const;
    S_SHADER_PROGRAM_ENTRY GetProgramEntry(E_SHADER_STAGE stage, std::uint32_t index) const;
    std::uint32_t GetAccessoryCount() const { return U32(shader_file::kAccessoryCount); }
    // Accessory record i, or null past the count.
    const std::uint8_t* GetAccessoryRecord(std::uint32_t index) const;
    std::uint32_t GetEmbeddedData() const { return U32(shader_file::kEmbeddedData); }
    std::uint32_t GetEmbeddedSize() const { return U32(shader_file::kEmbeddedSize); }
    std::uint32_t GetInitialValues() const { return U32(shader_file::kInitialValues); }
    std::uint32_t GetResidentSize() const { return U32(shader_file::kResidentSize); }
    std::uint32_t GetBytecodeSize() const { return U32(shader_file::kBytecodeSize); }
    // Binding table 0 (A) .. 4 (E): its image offset, or -1.
    std::int32_t GetBindingTable(std::uint32_t which) const;

    // Row-major index over technique, variant 1, skinning, colour source, texture stage,
    // variant 5, parameter set and pass; an empty count counts as 1 (not the pass count).
    std::uint64_t PassIndex(const std::uint32_t indices[8]) const;
    std::uint64_t GetPassRecordCount() const;
    // Pass 0 of a combination; passes 1 .. count - 1 follow at the next indices.
    std::uint64_t GetPassRecordIndex(std::uint32_t technique, std::uint32_t variant1, std::uint32_t skinning,
                                     std::uint32_t colorSource, std::uint32_t textureStage, std::uint32_t variant5,
                                     std::uint32_t parameterSet) const;
    S_SHADER_PASS_RECORD GetPassRecord(std::uint64_t index) const;

    // The sampler-style table at an image offset.
    std::uint16_t GetSamplerCount(std::uint32_t table) const { return U16(table); }
    std::uint16_t GetSamplerExtraSlots(std::uint32_t table) const { return U16(table + 2); }
    S_SHADER_SAMPLER_RECORD GetSampler(std::uint32_t table, std::uint32_t index) const;
    // Texture slot of the first record of binding table A (0) or E (4) whose first code
    // is `code`; 16 when there is none.
    std::int32_t FindBindingSlot(std::uint32_t which, std::uint16_t code) const;

    // Nearest-match searches over the variant tables: the chosen record, -1 for an
    // empty table; *exact (when given) tells whether the match counts as exact.
    std::int32_t FindTechnique(const std::uint32_t key[12], bool* exact) const;
    std::int32_t FindVariant1(std::uint32_t key, bool* exact) const;
    std::int32_t FindSkinningVariant(const std::uint32_t key[4], bool* exact) const;
    std::int32_t FindColorSourceVariant(const std::uint32_t key[2], bool* exact) const;
    std::int32_t FindTextureStageVariant(const std::uint32_t key[10], bool* exact) const;
    std::int32_t FindVariant5(const std::int8_t key[3], bool* exact) const;

private:
    CShaderFile() = default;
    // Reads and checks the resident image; the file's own resident size (before the
    // conversion of an older layout) goes to *fileResidentSize.
    static CShaderFile* ReadImage(bool (*read)(void*, void*, std::uint64_t), void* source,
                                  IMemoryAllocator* objectAllocator, std::uint32_t* fileResidentSize);
    const std::uint8_t* Bytecode(E_SHADER_STAGE stage, std::uint32_t index, std::uint32_t* size);

    IMemoryAllocator* m_allocator = nullptr;
    FsContext* m_fs = nullptr;
    std::uint64_t m_fileHandle = 0;
    std::uint32_t m_fileBytecodeOffset = 0;
    std::uint8_t* m_bytecode = nullptr;
    IMemoryAllocator* m_bytecodeAllocator = nullptr;
    std::uint8_t* m_image = nullptr; // directly behind the object, same allocation
    std::uint32_t m_imageSize = 0;
    // Counted once from the header as read, before the conversion to the current layout
    // may rewrite the counts; the image was checked for this many records.
    std::uint64_t m_passRecordCount = 0;
    std::uint32_t m_fileVersion = 0;
};

// The first {u32 hash, u32 value} key pair of an accessory record whose hash is the
// name's, as bytes of the image; null when none matches.
const std::uint8_t* FindParamByNameHash(const std::uint8_t* record, const char* name);
// The value word of a key pair found above.
std::uint32_t ShaderKeyValue(const std::uint8_t* key);

} // namespace fzgl
