// Bank pairs and stream sets from arbitrary bytes through byte-array streams. The
// input is a 32-bit header-file length, the "_HBW" file and then the "_DBW" file;
// the whole input is also offered as a "_L1G" set held in memory. Whatever the
// bytes, creation answers an object or null, an installed pair plays a few passes,
// every stream offset the set answers reads inside the set, and each stream's head
// goes through the AT player's check and word turning.
#include "fuzz/FuzzTarget.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "fuzz/FuzzProcessBlock.h"
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/SoundATStreamEngine.h"
#include "sound/SoundATStreamPlayer.h"
#include "sound/SoundBank.h"
#include "sound/SoundDevice.h"
#include "sound/SoundEffectManager.h"
#include "sound/SoundResourceLock.h"
#include "sound/SoundStreamset.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "sound/fzsl/se/FzslSe.h"
#include "tools/wavebank/StreamsetWriter.h"
#include "tools/wavebank/WaveBankWriter.h"

#include <cstdlib>
#include <cstring>

namespace {

// Holds the sound objects that all inputs share: a device, an effect manager and a player, built
// once on the first input. Each input then passes through two routes, first split into a bank pair
// that is installed, played and unloaded, then whole as a stream set. Both routes create their
// objects through the rig's device and release them before returning. Mixing is stepped by hand,
// so the passes are run by explicit calls in the bank route.
struct BankStreamsetFuzzRig {
    fzgl::CSoundDevice* device = nullptr;
    fzgl::CSoundEffectManager* manager = nullptr;
    fzgl::CSoundATStreamPlayer* player = nullptr;

    // Order matters here: the system block comes before any sound object, the mixer knobs are set
    // before the device is created, and the manual modes are switched on before the player. A
    // failed step aborts, since no input could be tested without the rig.
    BankStreamsetFuzzRig() {
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
        constexpr std::uint64_t kBlock = 96ull << 20;
        void* block = OvtFuzzProcessBlock(kBlock);
        if (!block || !fzgl::CreateSystemInBlock(block, kBlock, &kNoFileSystem)) std::abort();
        plat::snd::MixerKnobs knobs;
        knobs.sink = plat::snd::SinkKind::kNullStepped;
        plat::snd::SetMixerKnobs(knobs);
        fzgl::SoundDeviceDesc desc;
        device = fzgl::CSoundDevice::Create(0, desc, nullptr);
        if (!device) std::abort();
        manager = device->CreateEffectManager(fzgl::EffectManagerDesc{0, 1, 1, 4, 4, 4}, nullptr);
        if (!manager) std::abort();
        fzgl::CSoundATStreamEngine::SetManualPasses(true);
        fzgl::CSoundATStreamPlayer::SetManualSteps(true);
        fzgl::ATStreamPlayerDesc playerDesc;
        playerDesc.device = device;
        player = fzgl::CSoundATStreamPlayer::Create(playerDesc, nullptr);
        if (!player) std::abort();
    }
    // Releases in the reverse order of creation, as the manager and the player were both made from
    // the device. The default knobs return only after that.
    ~BankStreamsetFuzzRig() {
        fzgl::ReleaseRefLocked(player);
        fzgl::SoundReleaseRef(manager);
        fzgl::ReleaseRefLocked(device);
        plat::snd::SetMixerKnobs(plat::snd::MixerKnobs{});
    }
};

void BankStreamsetFuzzBanks(BankStreamsetFuzzRig& rig, const std::uint8_t* data, std::size_t size) {
    if (size < 4) return;
    std::uint32_t headerLength = 0;
    // Copied rather than read through a cast pointer, as the input need not be aligned for a
    // 32-bit read.
    std::memcpy(&headerLength, data, 4);
    data += 4;
    size -= 4;
    // An oversized length is cut down instead of refused: with 10 bytes left and a length of 1000,
    // the header takes all 10 and the data stream is empty. The cast loses nothing, because size
    // is below a 32-bit value here.
    if (headerLength > size) headerLength = static_cast<std::uint32_t>(size);
    fzgl::CByteArrayInputStream headerStream, dataStream;
    headerStream.Attach(data, 0, headerLength);
    dataStream.Attach(data + headerLength, 0, size - headerLength);
    fzgl::CSoundBankHeaderData* header = rig.device->CreateBankHeaderData(&headerStream, nullptr);
    fzgl::CSoundBankData* body = rig.device->CreateBankData(&dataStream, nullptr);
    // Either half may be null on its own, so both are tested before the pair is installed.
    if (header && body && rig.manager->SetBank(0, 0, header, body)) {
        plat::snd::Engine* engine = fzsl::FzslDeviceGetEngine(rig.device->GetLibraryDevice());
        // Sound numbers the bank may not have are tried as well. A handle is released only when
        // Play succeeded, and at once, so none is kept for the stop below, which goes by group.
        for (std::uint8_t sound = 0; sound < 4; ++sound) {
            fzsl::SFzslSePlayParams play{};
            play.sound = sound;
            play.note = 60;
            play.volume = 1.0f;
            std::uint32_t handle = 0;
            if (rig.manager->Play(&play, &handle)) rig.manager->ReleaseHandle(handle);
        }
        fzgl::UpdateSoundAndPresent(nullptr, rig.device, nullptr);
        plat::snd::RunPasses(engine, 3);
        plat::snd::TakeCapturedMix(engine, nullptr, 1u << 20);
        // Stopping is followed by another update and one more pass before the bank is unloaded,
        // giving the mixer a turn to act on the stop while the bank is still installed.
        rig.manager->StopGroup(0, 0, 0);
        fzgl::UpdateSoundAndPresent(nullptr, rig.device, nullptr);
        plat::snd::RunPasses(engine, 1);
        // Pairs with the engine obtained from the library device above.
        engine->Release();
        rig.manager->UnloadBank(0, 0);
    }
    // Released outside the branch, because a half can exist even when the other failed or SetBank
    // refused the pair.
    if (header) fzgl::SoundReleaseRef(header);
    if (body) fzgl::SoundReleaseRef(body);
}

void BankStreamsetFuzzSet(BankStreamsetFuzzRig& rig, const std::uint8_t* data, std::size_t size) {
    fzgl::CByteArrayInputStream stream;
    stream.Attach(data, 0, size);
    fzgl::CSoundStreamset* set = rig.device->CreateStreamsetInMemory(&stream, nullptr);
    if (!set) return;
    fzgl::CSoundStreamFile* file = set->GetStreamFile();
    // The count comes from the input's own bytes, so the cap of 64 keeps a huge claimed count from
    // stalling the run.
    for (std::uint32_t i = 0; i < set->GetStreamCount() && i < 64; ++i) {
        std::uint32_t head[16];
        // The head is 16 words, 64 bytes, and starts uninitialised, so its words are used only
        // after a read that answers 0. CheckHead below runs either way.
        if (file->Read(head, sizeof head, set->GetStreamOffset(i), nullptr) == 0) {
            fzgl::CSoundATStreamPlayer::SwapHeadWordsVersioned(head);
            (void)fzgl::CSoundATStreamPlayer::GetHeadWord9(head);
        }
        (void)rig.player->CheckHead(set, set->GetStreamOffset(i));
    }
    fzgl::ReleaseRefLocked(set);
}

} // namespace

// The static rig is constructed on the first call, which saves setting up the 96 MiB block and the
// device for each input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static BankStreamsetFuzzRig rig;
    BankStreamsetFuzzBanks(rig, data, size);
    BankStreamsetFuzzSet(rig, data, size);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::WaveBankPlan plan;
    fixtures::WaveSoundPlan sound;
    fixtures::WaveLayerPlan layer;
    layer.samples = fixtures::WaveTestSignal(480, 1, 3);
    sound.layers.push_back(layer);
    plan.sounds.push_back(sound);
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    const fixtures::Bytes header = fixtures::WaveBankFile("_HBW", bank.header);
    const fixtures::Bytes body = fixtures::WaveBankFile("_DBW", bank.data);
    // The first four bytes are reserved for the header file's length, copied in the same native
    // byte order in which the bank route reads it back.
    OvtFuzzInput pair(4);
    const std::uint32_t length = static_cast<std::uint32_t>(header.size());
    std::memcpy(pair.data(), &length, 4);
    pair.insert(pair.end(), header.begin(), header.end());
    pair.insert(pair.end(), body.begin(), body.end());
    seeds.push_back(pair);
    // Both streams, of 40 and 3 bytes, are shorter than the 64-byte head that is read from each
    // offset.
    seeds.push_back(fixtures::BuildStreamset({fixtures::Bytes(40, 1), fixtures::Bytes(3, 2)}));
    seeds.push_back(fixtures::OneStreamHeader(7));
    // One stream is a full 64-byte head with its tag and byte 15 filled in; its neighbour has the
    // same length but no tag.
    fixtures::Bytes head(64, 0);
    std::memcpy(head.data(), "ATSP", 4);
    head[15] = 3;
    seeds.push_back(fixtures::BuildStreamset({head, fixtures::Bytes(64, 9)}));
}
