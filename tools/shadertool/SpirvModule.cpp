#include "tools/shadertool/SpirvModule.h"

namespace shadertool {
namespace {

// A literal string starting at word at of an instruction ending before end; the word
// after it is returned in next.
std::string SpirvString(const std::vector<std::uint32_t>& words, std::size_t at, std::size_t end, std::size_t& next) {
    std::string text;
    for (; at < end; ++at) {
        const std::uint32_t w = words[at];
        for (int i = 0; i < 4; ++i) {
            const char c = static_cast<char>((w >> (8 * i)) & 0xFF);
            if (c == 0) {
                next = at + 1;
                return text;
            }
            text += c;
        }
    }
    next = end;
    return text;
}

}  // namespace

bool SpirvModule::Parse(const std::vector<std::uint32_t>& words, std::string& error) {
    *this = SpirvModule{};
    m_words = words;
    if (m_words.size() < 5 || m_words[0] != 0x07230203) {
        error = "not a SPIR-V module";
        return false;
    }
    bool entryFound = false;
    bool inFunction = false;
    std::size_t at = 5;
    while (at < m_words.size()) {
        const std::uint32_t count = m_words[at] >> 16;
        const std::uint32_t op = m_words[at] & 0xFFFF;
        if (count == 0 || at + count > m_words.size()) {
            error = "damaged SPIR-V instruction";
            return false;
        }
        const std::size_t end = at + count;
        auto word = [&](std::size_t i) { return at + i < end ? m_words[at + i] : 0u; };
        std::size_t next = 0;
        switch (op) {
            case spv::kOpName: m_names[word(1)] = SpirvString(m_words, at + 2, end, next); break;
            case spv::kOpMemberName: m_memberNames[{word(1), word(2)}] = SpirvString(m_words, at + 3, end, next); break;
            case spv::kOpEntryPoint:
                if (entryFound) {
                    error = "more than one entry point";
                    return false;
                }
                entryFound = true;
                m_executionModel = word(1);
                SpirvString(m_words, at + 3, end, next);
                m_interface.assign(m_words.begin() + static_cast<std::ptrdiff_t>(next), m_words.begin() + static_cast<std::ptrdiff_t>(end));
                break;
            case spv::kOpExecutionMode:
                m_modes[word(2)].assign(m_words.begin() + static_cast<std::ptrdiff_t>(at + 3), m_words.begin() + static_cast<std::ptrdiff_t>(end));
                break;
            case spv::kOpDecorate:
                m_decorations[word(1)].push_back({word(2), word(3), count > 3 ? at + 3 : 0, {}});
                break;
            case spv::kOpMemberDecorate:
                m_memberDecorations[{word(1), word(2)}].push_back({word(3), word(4), count > 4 ? at + 4 : 0, {}});
                break;
            case spv::kOpDecorateString:
                m_decorations[word(1)].push_back({word(2), 0, 0, SpirvString(m_words, at + 3, end, next)});
                break;
            case spv::kOpMemberDecorateString:
                m_memberDecorations[{word(1), word(2)}].push_back({word(3), 0, 0, SpirvString(m_words, at + 4, end, next)});
                break;
            case spv::kOpTypeVoid:
            case spv::kOpTypeBool:
            case spv::kOpTypeInt:
            case spv::kOpTypeFloat:
            case spv::kOpTypeVector:
            case spv::kOpTypeMatrix:
            case spv::kOpTypeImage:
            case spv::kOpTypeSampler:
            case spv::kOpTypeSampledImage:
            case spv::kOpTypeArray:
            case spv::kOpTypeRuntimeArray:
            case spv::kOpTypeStruct:
            case spv::kOpTypePointer:
                m_types[word(1)] = {op, std::vector<std::uint32_t>(m_words.begin() + static_cast<std::ptrdiff_t>(at + 2), m_words.begin() + static_cast<std::ptrdiff_t>(end))};
                break;
            case spv::kOpConstant: m_constants[word(2)] = word(3); break;
            case spv::kOpVariable:
                if (!inFunction) m_variables.push_back({word(2), word(1), word(3)});
                break;
            case spv::kOpFunction: inFunction = true; break;
            default: break;
        }
        if (inFunction) ++m_functionInstructions;
        at = end;
    }
    if (!entryFound) {
        error = "no entry point";
        return false;
    }
    return true;
}

std::optional<std::vector<std::uint32_t>> SpirvModule::Mode(std::uint32_t mode) const {
    auto found = m_modes.find(mode);
    if (found == m_modes.end()) return std::nullopt;
    return found->second;
}

std::string SpirvModule::Name(std::uint32_t id) const {
    auto found = m_names.find(id);
    return found == m_names.end() ? std::string() : found->second;
}

std::string SpirvModule::MemberName(std::uint32_t id, std::uint32_t member) const {
    auto found = m_memberNames.find({id, member});
    return found == m_memberNames.end() ? std::string() : found->second;
}

const SpirvDecoration* SpirvModule::Decoration(std::uint32_t id, std::uint32_t decoration) const {
    auto found = m_decorations.find(id);
    if (found == m_decorations.end()) return nullptr;
    for (const SpirvDecoration& d : found->second)
        if (d.decoration == decoration) return &d;
    return nullptr;
}

const SpirvDecoration* SpirvModule::MemberDecoration(std::uint32_t id, std::uint32_t member, std::uint32_t decoration) const {
    auto found = m_memberDecorations.find({id, member});
    if (found == m_memberDecorations.end()) return nullptr;
    for (const SpirvDecoration& d : found->second)
        if (d.decoration == decoration) return &d;
    return nullptr;
}

const SpirvType* SpirvModule::Type(std::uint32_t id) const {
    auto found = m_types.find(id);
    return found == m_types.end() ? nullptr : &found->second;
}

std::optional<std::uint32_t> SpirvModule::Constant(std::uint32_t id) const {
    auto found = m_constants.find(id);
    if (found == m_constants.end()) return std::nullopt;
    return found->second;
}

const SpirvVariable* SpirvModule::Variable(std::uint32_t id) const {
    for (const SpirvVariable& v : m_variables)
        if (v.id == id) return &v;
    return nullptr;
}

std::uint32_t SpirvModule::Pointee(std::uint32_t pointerType) const {
    const SpirvType* t = Type(pointerType);
    return t && t->op == spv::kOpTypePointer && t->operands.size() >= 2 ? t->operands[1] : 0;
}

}  // namespace shadertool
