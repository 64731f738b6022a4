#pragma once
// Deferred calls answering an unsigned 64-bit value. A caller that knows nothing of the
// callee writes each argument (a pointer) into the slot GetArgumentBlock hands out, then
// calls Invoke. Engine code holds only the base; the game binds a free function or a
// member function of up to three pointer parameters.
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
    // {address of slot index, 8}; {null, 0} for an index the call does not have.
    virtual S_FUNCTIONOID_ARGUMENT GetArgumentBlock(std::uint32_t /*index*/) { return {nullptr, 0}; }

    // The deleting form of the destructor: bit 0 of the flags frees the object through
    // the global delete (it must then come from new); clear, the memory stays its
    // owner's (members are destroyed in place).
    void Destroy(std::uint32_t flags) {
        if ((flags & 1u) != 0) {
            delete this;
        } else {
            this->~LazyFunctionoid();
        }
    }
};

// The bound callable: a free function of pointer parameters...
template <typename... Args>
class Function {
    static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= 3, "one to three pointer parameters");

public:
    using Pointer = std::uint64_t (*)(Args...);
    static constexpr std::uint32_t kArity = sizeof...(Args);

    Function() = default;
    explicit Function(Pointer function) : m_function(function) {}

protected:
    // A functor bound to nothing answers 0.
    std::uint64_t Call(void* const* slots) const {
        if (m_function == nullptr) return 0;
        return Apply(slots, static_cast<Args*>(nullptr)...);
    }

private:
    template <typename A>
    std::uint64_t Apply(void* const* s, A*) const {
        return m_function(static_cast<A>(s[0]));
    }
    template <typename A, typename B>
    std::uint64_t Apply(void* const* s, A*, B*) const {
        return m_function(static_cast<A>(s[0]), static_cast<B>(s[1]));
    }
    template <typename A, typename B, typename C>
    std::uint64_t Apply(void* const* s, A*, B*, C*) const {
        return m_function(static_cast<A>(s[0]), static_cast<B>(s[1]), static_cast<C>(s[2]));
    }

    Pointer m_function = nullptr;
};

// ...or a member function, called on an object that the functor never owns.
template <typename Class, typename... Args>
class Function<std::uint64_t (Class::*)(Args...)> {
    static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= 3, "one to three pointer parameters");

public:
    using Method = std::uint64_t (Class::*)(Args...);
    static constexpr std::uint32_t kArity = sizeof...(Args);

    Function() = default;
    Function(Class* object, Method method) : m_object(object), m_method(method) {}

protected:
    std::uint64_t Call(void* const* slots) const {
        if (m_object == nullptr || m_method == nullptr) return 0;
        return Apply(slots, static_cast<Args*>(nullptr)...);
    }

private:
    template <typename A>
    std::uint64_t Apply(void* const* s, A*) const {
        return (m_object->*m_method)(static_cast<A>(s[0]));
    }
    template <typename A, typename B>
    std::uint64_t Apply(void* const* s, A*, B*) const {
        return (m_object->*m_method)(static_cast<A>(s[0]), static_cast<B>(s[1]));
    }
    template <typename A, typename B, typename C>
    std::uint64_t Apply(void* const* s, A*, B*, C*) const {
        return (m_object->*m_method)(static_cast<A>(s[0]), static_cast<B>(s[1]), static_cast<C>(s[2]));
    }

    Class* m_object = nullptr;
    Method m_method = nullptr;
};

// The callable with one 64-bit argument slot per parameter, in parameter order.
template <typename... Signature>
class LazyFunction : public Function<Signature...> {
public:
    using Function<Signature...>::Function;
    static constexpr std::uint32_t kArity = Function<Signature...>::kArity;

protected:
    std::uint64_t CallWithSlots() const { return this->Call(m_slots); }
    void* m_slots[kArity] = {};
};

// The usable functor. LazyConcreteFunctionoid<A*, B*> binds a free function of those
// parameters; LazyConcreteFunctionoid<std::uint64_t (C::*)(A*, B*)> a method of C.
template <typename... Signature>
class LazyConcreteFunctionoid final : public LazyFunctionoid, public LazyFunction<Signature...> {
public:
    using LazyFunction<Signature...>::LazyFunction;

    std::uint64_t Invoke() override { return this->CallWithSlots(); }
    S_FUNCTIONOID_ARGUMENT GetArgumentBlock(std::uint32_t index) override {
        if (index >= LazyFunction<Signature...>::kArity) return {nullptr, 0};
        return {&this->m_slots[index], sizeof(std::uint64_t)};
    }
};

}  // namespace gp
