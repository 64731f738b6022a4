#pragma once
// Reading the containers the build step compiled, and finding things in them.
#include "platform/gpu/ShaderContainerReader.h"
#include "platform/gpu/ShaderReflection.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace shadertool_test {

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The container built from shaders/<name>; false (with the reader's reason in error)
// when it is missing or does not read.
inline bool LoadBuilt(const std::string& name, plat::ShaderReflection& out, std::string& error) {
    const std::string bytes = ReadText(std::string(OVT_SHADER_BUILD) + "/" + name);
    const plat::ShaderContainerError e =
        plat::ReadShaderContainer(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
    error = plat::ShaderContainerErrorText(e);
    return e == plat::ShaderContainerError::kOk;
}

inline std::size_t BufferIndex(const plat::ShaderReflection& r, const std::string& name) {
    for (std::size_t i = 0; i < r.constantBuffers.size(); ++i)
        if (r.constantBuffers[i].name == name) return i;
    return r.constantBuffers.size();
}

inline const plat::ShaderSignatureElement* Element(const std::vector<plat::ShaderSignatureElement>& list,
                                                   const std::string& name, std::uint32_t index) {
    for (const plat::ShaderSignatureElement& e : list)
        if (e.semanticName == name && e.semanticIndex == index) return &e;
    return nullptr;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace shadertool_test
