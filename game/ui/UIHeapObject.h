#pragma once
// Class-level allocation of the windows: a window made on its own lives in the system
// heap (16-byte aligned, the heap's lock taken) and its deleting destructor gives the
// block back there. Before the heap is laid (a window made by a unit test of its own
// class) the run-time heap serves instead, and the block goes back where it came from.
// Windows that are members of other objects never reach these operators.
#include <cstddef>
#include <new>

class CUIHeapObject {
public:
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
    // Both forms answer null when the heap is full.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return operator new(size); }
    static void operator delete(void* block, const std::nothrow_t&) noexcept { operator delete(block); }
    // Placement into a buffer its owner holds (a sub-menu in the pause screen's block).
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}
};
