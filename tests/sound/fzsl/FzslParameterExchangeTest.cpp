/*
 * Stresses the parameter exchange between a setting or reading thread and the processing side, in
 * both directions. ExchangeProbe exposes the base class's pass calls, and the main thread plays
 * the processing side while a second thread calls SetParameters or GetParameters. Each block
 * repeats one rising number, so mixed words reveal a torn block and a smaller number reveals an
 * older one.
 */
#include "platform/Thread.h"
#include "sound/fzsl/fx/FzslFXBase.h"
#include "sound/fzsl/fx/FzslFXRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace {

using namespace fzsl;
using namespace plat::snd;

// Blocks of six equal words: a torn block would mix two values.
class ExchangeProbe final : public CFzslFXParametersBase {
public:
    // The size of 24 bytes is the six 32-bit words of a block. The flag chooses the direction:
    // false when passes consume parameters, true when they produce them.
    explicit ExchangeProbe(bool producer)
        : CFzslFXParametersBase(&kFzslBiquadFilterProperties, 24, producer) {}
    void Process(std::uint32_t, const ProcessBuffer*, std::uint32_t, ProcessBuffer*, bool) override {}

    // Consumer pass: answers the block's value, or 0xFFFFFFFF when torn.
    std::uint32_t ConsumePass() {
        const auto* w = static_cast<const std::uint32_t*>(BeginProcessParameters());
        for (int i = 1; i < 6; ++i)
            if (w[i] != w[0]) return 0xFFFFFFFFu;
        return w[0];
    }
    void ProducePass(std::uint32_t value) {
        // The words are written straight into the block under construction; EndProcessParameters
        // then hands it over, so nothing may be written through w afterwards.
        auto* w = static_cast<std::uint32_t*>(ProducerBlock());
        for (int i = 0; i < 6; ++i) w[i] = value;
        EndProcessParameters();
    }
};

// Shared by both threads and kept on the test's stack, so the thread must be joined before the
// test returns. The probe is set before the thread starts.
struct ExchangeRun {
    ExchangeProbe* probe;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> backwards{0};
};

// Values run from 1 to 20000, so none can be mistaken for the torn marker 0xFFFFFFFF.
constexpr std::uint32_t kExchangeRounds = 20000;

std::uint32_t ExchangeSetter(void* raw) {
    auto* run = static_cast<ExchangeRun*>(raw);
    for (std::uint32_t k = 1; k <= kExchangeRounds; ++k) {
        const std::uint32_t block[6] = {k, k, k, k, k, k};
        run->probe->SetParameters(block, 24);
    }
    // Set after the last block, so a consumer that sees it can count on the final value being in
    // place.
    run->done.store(true);
    return 0;
}

std::uint32_t ExchangeReader(void* raw) {
    auto* run = static_cast<ExchangeRun*>(raw);
    std::uint32_t last = 0;
    while (!run->done.load()) {
        std::uint32_t block[6];
        run->probe->GetParameters(block, 24);
        for (int i = 1; i < 6; ++i)
            if (block[i] != block[0]) run->torn.fetch_add(1);
        // Equal values are fine, since the reader may look twice between two passes; it may also
        // miss blocks.
        if (block[0] < last) run->backwards.fetch_add(1);
        last = block[0];
    }
    return 0;
}

TEST(FzslParameterExchange, ConsumerNeverSeesATornOrOlderBlock) {
    alignas(ExchangeProbe) unsigned char storage[sizeof(ExchangeProbe)];
    ExchangeRun run;
    run.probe = new (storage) ExchangeProbe(false);
    plat::Thread* thread = plat::CreateThreadSuspended(ExchangeSetter, &run, 0);
    plat::ResumeThread(thread);
    std::uint32_t last = 0;
    while (!run.done.load()) {
        const std::uint32_t v = run.probe->ConsumePass();
        ASSERT_NE(v, 0xFFFFFFFFu);
        // The consumer may see a block again or skip some, but may not go back.
        ASSERT_GE(v, last);
        last = v;
    }
    plat::JoinThread(thread);
    plat::CloseThread(thread);
    // One more pass after the join must pick up the last block, even if the loop ended before
    // seeing it.
    EXPECT_EQ(run.probe->ConsumePass(), kExchangeRounds);
    run.probe->Release();
}

TEST(FzslParameterExchange, ProducerResultsArriveWholeAndInOrder) {
    alignas(ExchangeProbe) unsigned char storage[sizeof(ExchangeProbe)];
    ExchangeRun run;
    run.probe = new (storage) ExchangeProbe(true);
    plat::Thread* thread = plat::CreateThreadSuspended(ExchangeReader, &run, 0);
    plat::ResumeThread(thread);
    // The producer does not wait for the reader, so blocks are replaced while they may be being
    // copied.
    for (std::uint32_t k = 1; k <= kExchangeRounds; ++k) run.probe->ProducePass(k);
    run.done.store(true);
    plat::JoinThread(thread);
    plat::CloseThread(thread);
    EXPECT_EQ(run.torn.load(), 0);
    EXPECT_EQ(run.backwards.load(), 0);
    std::uint32_t block[6];
    run.probe->GetParameters(block, 24);
    // With both sides at rest, a read must return the newest block, 20000.
    EXPECT_EQ(block[0], kExchangeRounds);
    run.probe->Release();
}

} // namespace
