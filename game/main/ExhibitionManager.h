#pragma once
// The exhibition (model showcase) manager's state as the layers below its screens read
// it: the mode (-1 none; 0 one view with its own action frame; 1 two views; 2 view 1
// inside the host scene) and the show flag byte.
#include <cstdint>

class CExhibitionManager {
public:
    static CExhibitionManager* GetInstance() { return s_instance; }
    static void SetInstance(CExhibitionManager* manager) { s_instance = manager; }

    // True when the manager exists and its mode is below 3.
    static bool IsActive() { return s_instance != nullptr && s_instance->m_mode < 3; }
    static bool IsPreparingViews() { return s_instance != nullptr && s_instance->m_preparingViews != 0; }

    std::uint32_t GetMode() const { return m_mode; }
    std::uint8_t GetShowFlag() const { return m_showFlag; }
    void SetMode(std::uint32_t mode) { m_mode = mode; }
    void SetShowFlag(std::uint8_t flag) { m_showFlag = flag; }
    void SetPreparingViews(std::uint8_t preparing) { m_preparingViews = preparing; }

private:
    static inline CExhibitionManager* s_instance = nullptr;
    std::uint32_t m_mode = 0xFFFFFFFFu;
    std::uint8_t m_showFlag = 0;
    std::uint8_t m_preparingViews = 0;
};
