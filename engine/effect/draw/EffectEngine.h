#pragma once
// What an element offers its visible particles to while a view is registered: the
// display list files them into depth buckets, the duplicator into its instances.
namespace fzgl {

class IEffectEngine {
public:
    virtual ~IEffectEngine() = default;
    // `depth` is the view depth over the far distance (the effect camera's clip w).
    virtual void Register(void* item, float depth) = 0;
};

} // namespace fzgl
