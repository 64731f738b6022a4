#pragma once
// A flow: one phase of the program (start-up, opening, title, ...), which runs its
// frames one after another and chooses the number of the flow that follows it.
#include <cstddef>
#include <cstdint>

class CGameflow {
public:
    CGameflow() = default;
    virtual ~CGameflow() = default;
    CGameflow(const CGameflow&) = delete;
    CGameflow& operator=(const CGameflow&) = delete;

    virtual void Run() = 0;

    std::int32_t GetNextFlow() const { return m_nextFlow; }
    void SetNextFlow(std::int32_t number) { m_nextFlow = number; }

    // Flows live in the system heap; a failed allocation answers null.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

private:
    std::int32_t m_nextFlow = -1;
};
