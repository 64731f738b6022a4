/*
 * Feeds up to four rows of the file's reflectance table to the pixel constants. Setup loads the
 * table and binds the member arrays as storage for four constants; ResolveParameterIds turns row
 * names into indices ahead of drawing. Apply then copies the chosen rows when the count or the
 * indices are dirty, brings the parameter words in line with the material, puts the lookup texture
 * in its slot and hands over to the base. Without a table the arrays are not refilled and the slot
 * gets null.
 */
#include "engine/shader/MultiBRDFShader.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/MultiBRDFData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fzgl {

namespace {

// In the order of the class's enum, whose values are used as indices into this table.
const S_SHADER_CONSTANT_DESC kMultiBRDFNames[CMultiBRDFShader::kMultiBRDFConstantCount] = {
    {"MBNum", 0, kShaderInt, 0, 0},    {"MBIdx", 0, kShaderInt, 4, 0},    {"rDirt", 2, kShaderFloat, 0, 0},
    {"MBOff", 2, kShaderFloat4, 4, 0}, {"MBSiz", 2, kShaderFloat4, 4, 0}, {"MBsc", 2, kShaderFloat4, 4, 0},
    {"MBAmb", 2, kShaderFloat4, 4, 0}};
const CShaderConstantTable kMultiBRDFTable{nullptr, 0, CMultiBRDFShader::kMultiBRDFConstantCount, kMultiBRDFNames};

// Parameter word for a material without the map in question; it must stay distinct from the 0 and
// 1 that CoordinateWord also writes.
constexpr std::uint32_t kNoWord = 0xFFFFFFFFu;

// The four integers share one float4 register, so the bytes are copied, not converted. The mask
// keeps the read inside its 16 bytes: element 5 reads lane 1.
std::int32_t SlotIntAt(const CShaderConstantSet* set, std::uint32_t index, std::uint32_t element) {
    const S_FLOAT4 v = SlotFloat4(set, index);
    std::int32_t out = 0;
    std::memcpy(&out, reinterpret_cast<const std::uint8_t*>(&v) + 4 * (element & 3), 4);
    return out;
}

} // namespace

const CShaderConstantTable& CMultiBRDFShader::ConstantTable() { return kMultiBRDFTable; }

CMultiBRDFShader::~CMultiBRDFShader() { DropData(); }

void CMultiBRDFShader::DropData() {
    if (m_brdfData) m_brdfData->Release();
    m_brdfData = nullptr;
}

bool CMultiBRDFShader::Setup() {
    if (!CShader::Setup()) return false;
    const CShaderFile* file = m_shaderFile;
    // The test of m_brdfData keeps a repeated Setup from loading a second table over the first and
    // losing its reference.
    if (file && file->GetEmbeddedSize() != 0 && !m_brdfData) {
        // The block must lie inside the image the file gave us; a bad one means no table.
        const std::uint64_t at = file->GetEmbeddedData(), size = file->GetEmbeddedSize();
        CByteArrayInputStream stream;
        if (at + size <= file->ImageSize() && stream.Attach(file->Image(), at, size)) {
            // Names are loaded only when GetInitialValues is not 0; otherwise rows can be chosen
            // by index alone, and GetParameterChoice offers numbers.
            m_brdfData = CMultiBRDFData::CreateFromStream(&stream, size, m_context ? m_context->m_device : nullptr,
                                                          m_allocator, file->GetInitialValues() != 0);
            stream.Close();
        }
    }
    if (CShaderConstantSet* set = m_constantSet) {
        // From here on the set takes these four from the members, so FillSlots writes the arrays
        // and only has to mark the constants dirty.
        set->BindExternal(kMBOff, m_offsets, sizeof m_offsets);
        set->BindExternal(kMBSiz, m_sizes, sizeof m_sizes);
        set->BindExternal(kMBsc, m_scales, sizeof m_scales);
        set->BindExternal(kMBAmb, m_ambients, sizeof m_ambients);
        SetShaderParamFloat(set, kRDirt, 1.0f);
        // Until the material says otherwise, one slot is in use and it shows row 0.
        SetShaderParamInt(set, kMBNum, 1);
        const std::int32_t zero[4] = {0, 0, 0, 0};
        SetShaderParamIntArray(set, kMBIdx, 0, 4, zero);
    }
    return true;
}

void CMultiBRDFShader::SetupSamplers(S_SAMPLER_BLOCK* block) {
    CShader::SetupSamplers(block);
    if (!m_shaderFile || m_passSamplerTable < 0) return;
    const std::uint32_t table = static_cast<std::uint32_t>(m_passSamplerTable);
    for (std::uint32_t i = 0; i < m_shaderFile->GetSamplerCount(table); ++i) {
        const S_SHADER_SAMPLER_RECORD r = m_shaderFile->GetSampler(table, i);
        // If several samplers carry the code, the last one decides the slot.
        if (r.code == kBRDFTextureCode) m_brdfTextureSlot = r.textureSlot;
    }
}

std::uint32_t CMultiBRDFShader::CountParameterChoices(const char* name, const char* choices) {
    if (name && std::strcmp(name, "MBIdx") == 0) return m_brdfData ? m_brdfData->GetRowCount() : 0;
    return CShader::CountParameterChoices(name, choices);
}

// Returns the length of the choice's text without its terminator. A name too long for the buffer
// still returns its length, with the buffer left empty, whereas a number that does not fit returns
// 0: index 12 needs a capacity of 3.
std::uint32_t CMultiBRDFShader::GetParameterChoice(char* buffer, std::uint32_t capacity, const char* name,
                                                   const char* choices, std::uint32_t index) {
    if (!name || std::strcmp(name, "MBIdx") != 0) return CShader::GetParameterChoice(buffer, capacity, name, choices, index);
    // Emptied first, so that the early returns below leave a valid string behind.
    if (buffer && capacity) buffer[0] = 0;
    if (!m_brdfData || index >= m_brdfData->GetRowCount()) return 0;
    if (m_brdfData->HasNames()) {
        const std::uint32_t length = m_brdfData->GetNameLength(index);
        if (buffer && length < capacity) std::memcpy(buffer, m_brdfData->GetName(index), length + 1);
        return length;
    }
    char digits[12];
    const int d = std::snprintf(digits, sizeof digits, "%u", index);
    if (d <= 0 || static_cast<std::uint32_t>(d) >= capacity || !buffer) return 0;
    std::memcpy(buffer, digits, static_cast<std::size_t>(d) + 1);
    return static_cast<std::uint32_t>(d);
}

void CMultiBRDFShader::ResolveParameterIds(S_PARAMETER_BINDING_LIST* list) {
    CShader::ResolveParameterIds(list);
    if (!list || !m_brdfData || !m_brdfData->HasNames()) return;
    const S_PARAMETER_BINDING* indices = nullptr;
    // A pass of its own, because the "MBIdx" binding may come after the "MBName" one whose lines
    // are written into it.
    for (std::uint32_t k = 0; k < list->count && !indices; ++k) {
        if (list->entries[k].name && std::strcmp(list->entries[k].name, "MBIdx") == 0) indices = &list->entries[k];
    }
    if (!indices || !indices->values) return;
    auto* values = static_cast<std::uint32_t*>(indices->values);
    // Bounded by the binding's own values as well as the four slots, since the indices are written
    // in place.
    const std::uint32_t limit = std::min<std::uint32_t>(indices->valueCount, kSlots);
    IMemoryAllocator* allocator = AccessoryAllocator(m_allocator);
    for (std::uint32_t k = 0; k < list->count; ++k) {
        const S_PARAMETER_BINDING& e = list->entries[k];
        if (!e.name || std::strcmp(e.name, "MBName") != 0 || !e.values) continue;
        const std::uint32_t size = e.valueCount;
        // The text is cut into lines by writing zeros, so this works on a copy; the extra byte
        // takes the terminator when the last line has no line end.
        char* text = allocator ? static_cast<char*>(allocator->Alloc(std::uint64_t{size} + 1, S_ALLOC_INFO{6, 0, 0})) : nullptr;
        if (!text) continue;
        std::memcpy(text, e.values, size);
        text[size] = 0;
        std::uint32_t start = 0;
        for (std::uint32_t line = 0; line < limit && start < size; ++line) {
            std::uint32_t end = start;
            while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
            // Kept as the files have it: a line ended by a carriage return is taken to be
            // followed by a line feed, so a lone one swallows the next byte.
            const std::uint32_t next = end + ((end < size && text[end] == '\r') ? 2 : 1);
            text[end] = 0;
            const std::int32_t row = m_brdfData->FindRowIndex(text + start);
            // A name the table does not have leaves the index already bound for that slot.
            if (row >= 0) values[line] = static_cast<std::uint32_t>(row);
            start = next;
        }
        allocator->Free(text);
    }
}

// Copies the chosen rows into the bound arrays and makes the clamped count parameter word 0. Slots
// from n on keep their old contents and stay outside the dirty range. Needs both a table and a
// constant set, which Apply checks.
void CMultiBRDFShader::FillSlots() {
    CShaderConstantSet* set = m_constantSet;
    const std::int32_t n = std::clamp(SlotInt(set, kMBNum), 0, static_cast<std::int32_t>(kSlots));
    SetDesiredParameterWord(this, 0, static_cast<std::uint32_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        // A negative index becomes a huge unsigned one, so GetRow returns null and the slot gets
        // the neutral values below.
        const std::uint32_t index = static_cast<std::uint32_t>(SlotIntAt(set, kMBIdx, static_cast<std::uint32_t>(i)));
        if (const S_BRDF_ROW* row = m_brdfData->GetRow(index)) {
            std::memcpy(m_offsets[i], row->offset, 16);
            std::memcpy(m_sizes[i], row->size, 16);
            // A row has three scale values, so the slot's fourth component is not written.
            std::memcpy(m_scales[i], row->scale, 12);
            std::memcpy(m_ambients[i], row->ambient, 16);
        } else {
            const float none[4] = {0, 0, 0, 0}, scale[4] = {0, 0, 0, 1};
            std::memcpy(m_ambients[i], none, 16);
            std::memcpy(m_scales[i], scale, 16);
            std::memcpy(m_sizes[i], none, 16);
        }
    }
    for (std::uint32_t c : {kMBOff, kMBSiz, kMBsc, kMBAmb}) {
        // A constant no longer bound to external storage does not take its values from these
        // arrays, so it is left as it is.
        if (set->Slot(c)->storage != kStorageExternal) continue;
        set->MarkDirty(c);
        set->WidenDirty(c, 0, static_cast<std::uint32_t>(n));
    }
}

void CMultiBRDFShader::CoordinateWord(std::uint32_t word, std::uint32_t code) {
    const S_MATERIAL_CODE_ENTRY e = MaterialEntryOfCode(this, code);
    if (!e.found) {
        SetDesiredParameterWord(this, word, kNoWord);
        return;
    }
    // The stage count is a little-endian 16-bit value, capped at 16. With no stages the map shares
    // when it uses coordinate set 0; with stages it must use the first one's set. A first stage on
    // set 0 and a map on set 1 give word 1.
    const std::uint32_t stages = std::min<std::uint32_t>(
        static_cast<std::uint32_t>(m_materialRecord[2] | m_materialRecord[3] << 8), 16u);
    const std::uint16_t first = static_cast<std::uint16_t>(m_materialRecord[8 + 2] | m_materialRecord[8 + 3] << 8);
    const bool shares = (stages == 0 && e.coordinateSet == 0) || (stages > 0 && e.coordinateSet == first);
    SetDesiredParameterWord(this, word, shares && !TextureStageKeepsCoordinates(this) ? 0u : 1u);
}

void CMultiBRDFShader::Apply() {
    const auto slots = [this] {
        if (m_brdfData && m_constantSet && (m_constantSet->IsDirty(kMBNum) || m_constantSet->IsDirty(kMBIdx))) FillSlots();
    };
    // Goes first because it sets word 0, which has to be up to date before a parameter set is
    // settled on.
    slots();
    if (m_featureBits & (2u << 12)) {
        if (m_flags & kShaderFlagMapSamplers) SettleParameterSet(this);
        // The words run opposite to the codes: word 2 follows code 128, word 1 follows code 129.
        CoordinateWord(2, 128);
        CoordinateWord(1, 129);
        SettleParameterSet(this);
    }
    CDX11TexContext* texture = m_brdfData ? m_brdfData->GetTexture() : nullptr;
    if (m_brdfTextureSlot >= 0 && m_brdfTextureSlot < static_cast<std::int32_t>(kShaderTextureSlots)) {
        m_pendingTextures[m_brdfTextureSlot] = texture ? texture->Slot(0) : nullptr;
    }
    // Repeated after settling, so that the base commits rows matching the count and indices as
    // they stand now.
    slots();
    CShader::Apply();
}

bool CMultiBRDFShader::MatchesParameterSet(const std::uint8_t* a, const std::uint8_t* b) {
    const auto word = [this](const std::uint8_t* block, std::uint32_t i) { return ParameterBlockWord(this, block, i); };
    // One-sided on purpose: a candidate with 1 also serves a wish for 0, but not the reverse, and
    // a missing map (kNoWord) matches only itself.
    const auto sameOrServes = [&](std::uint32_t i) {
        return word(a, i) == word(b, i) || (word(a, i) == 1 && word(b, i) == 0);
    };
    // When neither block has a code-128 map the slot count is not compared, so a candidate for 1
    // slot can serve a wish for 3.
    const bool noMap = word(a, 2) == kNoWord && word(b, 2) == kNoWord;
    return CShader::MatchesParameterSet(a, b) && (noMap || word(a, 0) == word(b, 0)) && sameOrServes(1) &&
           sameOrServes(2);
}

} // namespace fzgl
