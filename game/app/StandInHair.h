#pragma once
// The battle's hair: until the game-side model object owns the hair of each actor's
// body, the battle frame makes the generated character's hair from its model
// package (body-model resource 0) on the graphics device and simulates and tessellates
// it every battle step. The hair's tessellated shader (pass shader 32) is made with it
// and kept beside the hair objects; the deferred frame that draws it is still to come.
#include <cstdint>
#include <memory>

class CTessellatedHairShader;
namespace fzgl {
class CHairManager;
class CModelData;
class CModelObject;
} // namespace fzgl

class CStandInHair {
public:
    CStandInHair();
    ~CStandInHair();
    CStandInHair(const CStandInHair&) = delete;
    CStandInHair& operator=(const CStandInHair&) = delete;

    // The hair objects made (0 without a device, a package, or hair records).
    std::uint32_t CountHairObjects() const;
    std::uint32_t CountSteps() const { return m_steps; }
    CTessellatedHairShader* GetHairShader() const { return m_shader; }
    void Step(float timeStep);

private:
    fzgl::CModelData* m_model = nullptr;
    std::unique_ptr<fzgl::CModelObject> m_object;
    fzgl::CHairManager* m_hair = nullptr;
    CTessellatedHairShader* m_shader = nullptr;
    std::uint32_t m_steps = 0;
};
