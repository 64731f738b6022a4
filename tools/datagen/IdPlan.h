#pragma once
// The one plan of the default data archive: which writer owns which entry ids. A
// writer may only claim its own ids, each once, and the archive is complete only when
// every planned id was claimed.
#include <cstdint>
#include <string>

namespace datagen {

enum class Writer : std::uint8_t {
    DepthProgram,    // 0: the depth-copy pixel program
    TextSet,         // 1..63: nine text groups per language
    ParameterBlocks, // 76..118: the tuning blocks
    FixTables,       // 119..123 and 6984..6991: the fixed tables
    AllyText,        // 141..147: ally-monster text per language
    SoundBanks,      // 125, 127..135: the common sound-effect banks
    SoundTables,     // 75, 124, 6032: sound priorities, music volumes, battle area sounds
    StreamedVoices,  // 6788..6789: streamed voice archives
    VoiceBanks,      // 6037 + bank and 6387 + bank: the character voice banks of both voice sets
    Textures,        // 7005, 175: the generated test atlas, the screen overlays' patterns
    CaptionText,     // 188..194: movie caption text per language
    MoviePictures,   // 5594 and 6992..6997: the staff-roll sheet and the opening logos
    MotionCartridges, // 2308..2310, 2407: the motion cartridges of motion packs 0..8 and 297
    ShaderLibraries,  // 168 the shadow shaders; 173, 174: the pass-shader and character-shader libraries; 203 the stage's
                      // common shader set; 7006, 7008:
                      // the stage's and the scene files' engine shaders, reserved for their readers; 4371 the
                      // effect shaders; 4357 the skin filter
    CharacterModels,  // 806, 807: body-model resources 0 and 1, the generated character and the monsters' brute
    TestBattle,       // 4644, 4844, 5144, 4994: scenario file 0, stage 0, its area groups and gimmick packs;
                      // 4645-4648 and 4697: the story scenarios' files 1-4 and 53; 4896, 5196: the camp's
                      // field (stage 52) and its area groups
    StageAreas,       // 206, 258: the area packages of stage 0 (the story battles' field) and 52 (the camp); 172 the other environment
    StageModels,      // 266 + s, 326 + s, 386 + s, 566 + s for stages 0 and 52: the stage object containers, model packages, collision files and texture pools
    UiShaders,        // 64: the UI's shader file
    CommonSheet,      // 65..71: the common UI sprite sheet per language
    MotionPacks,      // 2306, 2307: the main and secondary motion packs
    CommonEvents,     // 176: the common event records of the motion manager
    FontPages,        // 72..74: the Latin, Korean and Traditional Chinese font pages
    HudSheets,        // 5631..5644, 5650, 184, 5646, 5649: the battle HUD's sheets, ally icons, faces, monster and guest icons
    TitleScreen,      // 156..166: the title sheet per language and the title's four pictures
    OpeningPictures,  // 148..155: the opening's first picture and its second per language
    ActorModels,      // 1106, 1506, 1507, 1936, 1939: part model 0, weapon models 0 and 1, item models 30 and 33
    DirectorData,     // 3438: the scene director's actor data by director id
    DirectorTables,   // 4358..4365, 4367, 4368, 6033: the scene director's data tables, camera motions and voice alternatives
    SkillSheet,       // 5611..5616: the church's skill sheet per language
    MenuSheets,       // 5597..5610, 5647, 5648, 5670..5676, 177..183, 5663..5669, 5651..5653, 5617..5630, 5700..5722, 5595, 5654..5655, 7007: menu parts, letter, portraits, commendation icons, result sheet, diary sheet, signs, picture sheets, world-map and banner sheets, preview stills, commendation medals, theater thumbnails
    ScenarioPictures, // 5656..5662: the picture set per language
    BehaviourFiles,   // 4388 + index: the AI types' programs 1 and 2, the fixed files 240..243 and 245
    StageMaps,        // 5294 + n, 5444 + n: the mini-map's stage maps 0 and 78..81 and their texture sets
    EventScripts,     // 6983: the event scripts
    LightPresets,     // 167: the light manager's presets
    NameLists,        // 185..187: the name checker's word lists per script
    NameCandidates,   // 6998: the Chinese name keyboard's candidate lists
    ManualPages,      // 5723..6023: the manual's page pictures, seven languages each
    PersonalData,     // 6790-6792, 6925, 6927, 6936: personal containers 0-2, family containers 0, 2 and 11
    EffectFiles,      // 136..140, 4369, 4370, 4372..4385, 4386, 4387: effect tables, data, textures, meshes
    SkyData,          // 6999..7002: the star catalogue, the sky and cloud textures, the sky's shader libraries; 204: the common environment package
    OceanData,        // 7003, 7004: the ocean's shader library; its normal-map animation and surface texture
    StageTerrains,    // 446, 498: the terrain packages of stages 0 and 52 (item 1 the ground, item 8 the grass)
    DeferredRenderer, // 195..202: the deferred renderer's composite, rain pattern, compute programs, the
                      // stage-less decal set, scar textures and baked irradiance volume
    PostEffects,      // 169..171: the final and mid-frame post-effect packages and the blur-weight textures
};

struct IdRange {
    std::uint32_t first;
    std::uint32_t last;
    Writer writer;
};

inline constexpr IdRange kIdPlan[] = {
    {0, 0, Writer::DepthProgram},     {1, 63, Writer::TextSet},    {76, 118, Writer::ParameterBlocks},
    {119, 123, Writer::FixTables},    {141, 147, Writer::AllyText},
    {6984, 6991, Writer::FixTables},
    {125, 125, Writer::SoundBanks},
    {127, 135, Writer::SoundBanks},
    {75, 75, Writer::SoundTables},
    {124, 124, Writer::SoundTables},
    {6032, 6032, Writer::SoundTables},
    {6788, 6789, Writer::StreamedVoices},
    {6037, 6038, Writer::VoiceBanks},
    {6048, 6048, Writer::VoiceBanks},
    {6076, 6076, Writer::VoiceBanks},
    {6078, 6078, Writer::VoiceBanks},
    {6083, 6083, Writer::VoiceBanks},
    {6137, 6139, Writer::VoiceBanks},
    {6387, 6388, Writer::VoiceBanks},
    {6398, 6398, Writer::VoiceBanks},
    {6426, 6426, Writer::VoiceBanks},
    {6428, 6428, Writer::VoiceBanks},
    {6433, 6433, Writer::VoiceBanks},
    {6487, 6489, Writer::VoiceBanks},
    {7005, 7005, Writer::Textures},
    {175, 175, Writer::Textures},
    {188, 194, Writer::CaptionText},
    {5594, 5594, Writer::MoviePictures},
    {6992, 6997, Writer::MoviePictures},
    {2308, 2310, Writer::MotionCartridges},
    {2407, 2407, Writer::MotionCartridges},
    {168, 168, Writer::ShaderLibraries},
    {173, 174, Writer::ShaderLibraries},
    {169, 171, Writer::PostEffects},
    {195, 202, Writer::DeferredRenderer},
    {203, 203, Writer::ShaderLibraries},
    {7006, 7006, Writer::ShaderLibraries},
    {7008, 7008, Writer::ShaderLibraries},
    {4371, 4371, Writer::ShaderLibraries},
    {4357, 4357, Writer::ShaderLibraries},
    {806, 807, Writer::CharacterModels},
    {4644, 4648, Writer::TestBattle},
    {4697, 4697, Writer::TestBattle},
    {4844, 4844, Writer::TestBattle},
    {4896, 4896, Writer::TestBattle},
    {5144, 5144, Writer::TestBattle},
    {5196, 5196, Writer::TestBattle},
    {172, 172, Writer::StageAreas},
    {206, 206, Writer::StageAreas},
    {258, 258, Writer::StageAreas},
    {446, 446, Writer::StageTerrains},
    {498, 498, Writer::StageTerrains},
    {4994, 4994, Writer::TestBattle},
    {266, 266, Writer::StageModels},
    {318, 318, Writer::StageModels},
    {326, 326, Writer::StageModels},
    {378, 378, Writer::StageModels},
    {386, 386, Writer::StageModels},
    {438, 438, Writer::StageModels},
    {566, 566, Writer::StageModels},
    {618, 618, Writer::StageModels},
    {64, 64, Writer::UiShaders},
    {65, 71, Writer::CommonSheet},
    {2306, 2307, Writer::MotionPacks},
    {176, 176, Writer::CommonEvents},
    {72, 74, Writer::FontPages},
    {5631, 5644, Writer::HudSheets},
    {5650, 5650, Writer::HudSheets},
    {184, 184, Writer::HudSheets},
    {5646, 5646, Writer::HudSheets},
    {5649, 5649, Writer::HudSheets},
    {156, 166, Writer::TitleScreen},
    {148, 155, Writer::OpeningPictures},
    {1106, 1106, Writer::ActorModels},
    {1506, 1507, Writer::ActorModels},
    {1936, 1936, Writer::ActorModels},
    {1939, 1939, Writer::ActorModels},
    {3438, 3438, Writer::DirectorData},
    {4358, 4365, Writer::DirectorTables},
    {4367, 4368, Writer::DirectorTables},
    {6033, 6033, Writer::DirectorTables},
    {5611, 5616, Writer::SkillSheet},
    {5597, 5610, Writer::MenuSheets},
    {5647, 5648, Writer::MenuSheets},
    {5670, 5676, Writer::MenuSheets},
    {177, 183, Writer::MenuSheets},
    {5663, 5669, Writer::MenuSheets},
    {5651, 5653, Writer::MenuSheets},
    {7007, 7007, Writer::MenuSheets},
    {5617, 5630, Writer::MenuSheets},
    {5700, 5722, Writer::MenuSheets},
    {5595, 5595, Writer::MenuSheets},
    {5654, 5655, Writer::MenuSheets},
    {5656, 5662, Writer::ScenarioPictures},
    {4389, 4390, Writer::BehaviourFiles},
    {4628, 4631, Writer::BehaviourFiles},
    {4633, 4633, Writer::BehaviourFiles},
    {5294, 5294, Writer::StageMaps},
    {5372, 5375, Writer::StageMaps},
    {5444, 5444, Writer::StageMaps},
    {5522, 5525, Writer::StageMaps},
    {6983, 6983, Writer::EventScripts},
    {167, 167, Writer::LightPresets},
    {185, 187, Writer::NameLists},
    {6998, 6998, Writer::NameCandidates},
    {5723, 6023, Writer::ManualPages},
    {6790, 6792, Writer::PersonalData},
    {6925, 6925, Writer::PersonalData},
    {6927, 6927, Writer::PersonalData},
    {6936, 6936, Writer::PersonalData},
    {136, 140, Writer::EffectFiles},
    {4369, 4370, Writer::EffectFiles},
    {4372, 4385, Writer::EffectFiles},
    {4386, 4387, Writer::EffectFiles},
    {6999, 7002, Writer::SkyData},
    {204, 204, Writer::SkyData},
    {7003, 7004, Writer::OceanData},
};

// The main motion pack: the character's walk cycle is its motion 0.
inline constexpr std::uint32_t kMainMotionPackId = 2306;

// The writer the plan gives the id to; false for an id nobody owns.
bool PlannedWriter(std::uint32_t id, Writer* writer);
const char* WriterName(Writer writer);

} // namespace datagen
