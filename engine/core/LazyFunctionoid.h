#pragma once
// A deferred call answering an unsigned 64-bit value. The caller writes each argument
// (a pointer) into the storage GetArgument hands out, then calls Invoke. Engine code
// holds only this interface; the game derives its own calls from it.
#include <cstdint>

namespace gp {

struct S_FUNCTIONOID_ARGUMENT {
    void* storage;
    std::uint64_t size;
};

class LazyFunctionoid {
public:
    virtual ~LazyFunctionoid() = default;
    virtual std::uint64_t Invoke() = 0;
    // {null, 0} for an index the call does not have.
    virtual S_FUNCTIONOID_ARGUMENT GetArgument(std::uint32_t index) = 0;
};

// A free function of one or two pointer arguments.
template <typename... Args>
class LazyConcreteFunctionoid final : public LazyFunctionoid {
    static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= 2, "one or two pointer arguments");

public:
    using Function = std::uint64_t (*)(Args...);
    explicit LazyConcreteFunctionoid(Function function) : m_function(function) {}

    std::uint64_t Invoke() override { return Call(static_cast<Args*>(nullptr)...); }
    S_FUNCTIONOID_ARGUMENT GetArgument(std::uint32_t index) override {
        if (index >= sizeof...(Args)) return {nullptr, 0};
        return {&m_arguments[index], sizeof(void*)};
    }

private:
    template <typename A>
    std::uint64_t Call(A*) {
        return m_function(static_cast<A>(m_arguments[0]));
    }
    template <typename A, typename B>
    std::uint64_t Call(A*, B*) {
        return m_function(static_cast<A>(m_arguments[0]), static_cast<B>(m_arguments[1]));
    }

    Function m_function;
    void* m_arguments[2] = {nullptr, nullptr};
};

}  // namespace gp
