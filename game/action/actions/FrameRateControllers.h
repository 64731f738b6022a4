#pragma once
// Frame-rate controllers: small timers that, while running, scale an actor's action
// step (a hit stop, a button-held charge, a timed slow-down). The motion-node
// controller builds them in place and multiplies the rates of the first seven into its
// step every frame.
#include <cstdint>

class CFRateController {
public:
    virtual ~CFRateController() = default;
    virtual void Start(float duration, float rate, std::uint64_t parameter);
    virtual std::int32_t Reset();
    virtual bool IsRunning() const { return m_remaining > 0.0f; }
    virtual float GetRate(bool pressed);
    virtual float GetValue() const { return m_rate; }
    virtual void Tick(float step);

    float GetRemaining() const { return m_remaining; }

protected:
    // A countdown that ends at 0 rather than a hair above it.
    void CountDown(float step);

    float m_remaining = 0.0f;
    float m_rate = 0.0f;
    std::uint64_t m_parameter = 0;
    std::uint8_t m_justStarted = 0;
};

// Ramps its rate one step towards a limit on every frame its button counts as pressed.
// The parameter is the address of a node-set record whose bytes 7..11 hold the steps,
// the initial, pivot and limit rates.
class CPushButtonFRateController : public CFRateController {
public:
    void Start(float duration, float rate, std::uint64_t parameter) override;
    float GetRate(bool pressed) override;
    void Tick(float step) override;

private:
    const std::uint8_t* Record() const;
};

// Answers 1.0 at its first query after a start; the countdown begins after it.
class CDamageFRateController : public CFRateController {
public:
    float GetRate(bool pressed) override;
    void Tick(float step) override;
};

// Idles at rate 1.0 and is read as a value.
class CValueRateController : public CFRateController {
public:
    CValueRateController() { m_rate = 1.0f; }
    std::int32_t Reset() override;
    void Tick(float step) override;
};
