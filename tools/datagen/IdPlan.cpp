/*
 * Looks up an entry id in the header's range table to find its owning writer, and turns a writer
 * value into readable words. The two functions share no mutable state, so they can be called in
 * any order.
 */
#include "tools/datagen/IdPlan.h"

namespace datagen {

// Writes through the pointer without a null check, so the caller must pass a valid one.
bool PlannedWriter(std::uint32_t id, Writer* writer) {
    // A linear scan where the first match wins; the ranges don't overlap today, so their order in
    // the table is free. An overlapping range would be hidden by the earlier one.
    for (const IdRange& range : kIdPlan) {
        // Both ends are inclusive: 5644 still belongs to the HUD sheets' 5631..5644, while 5645
        // fits no range.
        if (id < range.first || id > range.last) continue;
        *writer = range.writer;
        return true;
    }
    // Reached for ids in a gap, such as 126 between the two sound-bank ranges; the output keeps
    // whatever the caller had in it.
    return false;
}

// Returns string literals, so the pointer stays valid for the whole run and must not be freed.
const char* WriterName(Writer writer) {
    // There is no default case, so compilers that check enum switches can warn when a new writer
    // lacks a name here.
    switch (writer) {
    case Writer::DepthProgram: return "depth program";
    case Writer::TextSet: return "text set";
    case Writer::ParameterBlocks: return "parameter blocks";
    case Writer::FixTables: return "fixed tables";
    case Writer::AllyText: return "ally text";
    case Writer::SoundBanks: return "sound banks";
    case Writer::SoundTables: return "sound tables";
    case Writer::StreamedVoices: return "streamed voices";
    case Writer::VoiceBanks: return "voice banks";
    case Writer::Textures: return "textures";
    case Writer::CaptionText: return "caption text";
    case Writer::MoviePictures: return "movie pictures";
    case Writer::MotionCartridges: return "motion cartridges";
    case Writer::ShaderLibraries: return "shader libraries";
    case Writer::CharacterModels: return "character models";
    case Writer::ActorModels: return "actor models";
    case Writer::DirectorData: return "director data";
    case Writer::DirectorTables: return "director tables";
    case Writer::TestBattle: return "test battle";
    case Writer::StageAreas: return "stage areas";
    case Writer::StageModels: return "stage models";
    case Writer::UiShaders: return "UI shaders";
    case Writer::CommonSheet: return "common sheet";
    case Writer::MotionPacks: return "motion packs";
    case Writer::CommonEvents: return "common events";
    case Writer::FontPages: return "font pages";
    case Writer::HudSheets: return "HUD sheets";
    case Writer::TitleScreen: return "title screen";
    case Writer::OpeningPictures: return "opening pictures";
    case Writer::SkillSheet: return "skill sheet";
    case Writer::MenuSheets: return "menu sheets";
    case Writer::ScenarioPictures: return "scenario pictures";
    case Writer::ManualPages: return "manual pages";
    case Writer::BehaviourFiles: return "behaviour files";
    case Writer::StageMaps: return "stage maps";
    case Writer::EventScripts: return "event scripts";
    case Writer::LightPresets: return "light presets";
    case Writer::NameLists: return "name lists";
    case Writer::NameCandidates: return "name candidates";
    case Writer::PersonalData: return "personal data";
    case Writer::EffectFiles: return "effect files";
    case Writer::SkyData: return "sky data";
    case Writer::OceanData: return "ocean data";
    case Writer::StageTerrains: return "stage terrains";
    case Writer::DeferredRenderer: return "deferred renderer";
    case Writer::PostEffects: return "post effects";
    }
    // Only a value outside the enumerators, such as one cast from a number, gets here; the result
    // is still a printable string, not null.
    return "?";
}

} // namespace datagen
