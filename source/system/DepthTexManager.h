#pragma once
// Copies the device's depth texture into a colour target with a pixel program read
// from the data archive (file 0). Without that program nothing is copied.
#include <cstdint>
#include <vector>

namespace fzgl {
class CDX11Texture;
class CDX11HLPixelShader;
}

class DepthTexManager {
public:
    // Reads a whole file of the data archive by id; false when it cannot.
    using FileReader = bool (*)(std::int32_t fileId, std::vector<std::uint8_t>* bytes);
    static constexpr std::int32_t kDepthProgramFile = 0;

    // Makes the one instance when none exists: the device's depth texture as the
    // source, the program from file 0 through `read` (none when the file cannot be
    // read or is no pixel program).
    static void Create(FileReader read);
    static void Destroy();
    static DepthTexManager* Get();

    // Draws the depth texture over the whole of `destination`.
    void CopyDepthTo(fzgl::CDX11Texture* destination);
    // After a display reset: the device's new depth texture.
    void TakeDeviceDepthTarget();
    fzgl::CDX11Texture* DepthTarget() const { return m_depthTarget; }
    fzgl::CDX11HLPixelShader* Shader() const { return m_shader; }

private:
    fzgl::CDX11Texture* m_depthTarget = nullptr; // the device's, not owned
    fzgl::CDX11HLPixelShader* m_shader = nullptr;
};
