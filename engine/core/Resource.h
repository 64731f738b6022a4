#pragma once
// The reference-counted base of every engine object. Counts change by atomic steps
// (AddRefLocked / ReleaseRefLocked); an object is never deleted, it destroys itself
// through Destroy when its last reference goes.
#include <cstdint>

namespace fzgl {

class CResource {
public:
    CResource() = default;
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;

    // Member clean-up only: the memory belongs to whatever allocator Destroy returns it to.
    virtual ~CResource() = default;
    virtual bool IsThreadSafe() { return false; }
    // Releases platform handles, runs the destructor and frees the object's memory.
    virtual void Destroy() = 0;

    std::uint32_t m_refCount = 0;
};

class CSafeResource : public CResource {
public:
    bool IsThreadSafe() override { return true; }
};

// One atomic step each, without a lock. ReleaseRefLocked calls Destroy when the count
// reaches zero; the caller clears its pointer.
std::uint32_t AddRefLocked(CResource* object);
std::uint32_t ReleaseRefLocked(CResource* object);
// The count as those two leave it: a reader that decides on it (a holder that lets go only
// of the last reference) reads it as one atomic word too.
std::uint32_t ReadRefCount(const CResource* object);

} // namespace fzgl
