// The levels in play order, one row a level: the values in which they differ and their scenes.
#include "levels/LevelTable.h"

#include "engine/log.h"
#include "levels/GamePlaySceneLevel1.h"
#include "levels/GamePlaySceneLevel2.h"
#include "levels/GamePlaySceneLevel3.h"
#include "levels/GamePlaySceneLevel4.h"

namespace {

// Holds the levels as constant rows and hands them out as a whole span or singly by level number.
// A level is found by its position alone, so the row with number k must stay at index k - 1. The
// designated initializers have to follow the field order of LevelConfig, and a field left out
// takes its default there, as lastLevel does in rows 1 to 3.
const LevelConfig kLevels[] = {
    {.number = 1, .place = "room", .className = "GamePlaySceneLevel1", .sceneFile = "Level1.csb", .backgroundFile = "Level1Bg.csb",
     .girl1File = "Level1Girl1.csb", .girl2File = "Level1Girl2.csb", .panelHiding = PanelHiding::Invisible,
     .startSound = "sounds/tool/startRoom.mp3", .introWait = 5.5, .panel1Reveal = PanelReveal::Visible,
     .nextButtonShown = true, .voiceFolder = "sounds/tool/speaking/",
     .createScene = &GamePlaySceneLevel1::createScene},
    {.number = 2, .place = "kitchen", .className = "GamePlaySceneLevel2", .sceneFile = "Level2.csb", .backgroundFile = nullptr,
     .girl1File = "Level2Girl1.csb", .girl2File = "Level1Girl2.csb", .panelHiding = PanelHiding::ScaleZero,
     .startSound = "sounds/tool/startKitchen.mp3", .introWait = 2.5, .panel1Reveal = PanelReveal::VisibleAndScale,
     .nextButtonShown = true, .voiceFolder = "sounds/tool/speaking1/",
     .createScene = &GamePlaySceneLevel2::createScene},
    {.number = 3, .place = "washroom", .className = "GamePlaySceneLevel3", .sceneFile = "Level3.csb", .backgroundFile = nullptr,
     .girl1File = "Level1Girl1.csb", .girl2File = "Level1Girl2.csb", .panelHiding = PanelHiding::ScaleZero,
     .startSound = "sounds/tool/startWash.mp3", .introWait = 2.5, .panel1Reveal = PanelReveal::Scale,
     .nextButtonShown = true, .voiceFolder = "sounds/tool/speaking/",
     .createScene = &GamePlaySceneLevel3::createScene},
    {.number = 4, .place = "garden", .className = "GamePlaySceneLevel4", .sceneFile = "Level4.csb", .backgroundFile = "Level4Bg.csb",
     .girl1File = "Level2Girl1.csb", .girl2File = "Level1Girl2.csb", .panelHiding = PanelHiding::ScaleZero,
     .startSound = "sounds/tool/startKihh.mp3", .introWait = 2.5, .panel1Reveal = PanelReveal::VisibleAndScale,
     .nextButtonShown = false, .lastLevel = true, .voiceFolder = "sounds/tool/speaking1/",
     .createScene = &GamePlaySceneLevel4::createScene},
};

}  // namespace

// The span points into kLevels itself, which has static storage, so it copies no rows and stays
// valid while the program runs.
std::span<const LevelConfig> levelTable() { return kLevels; }

const LevelConfig& levelConfig(int number) {
    const int count = int(std::size(kLevels));
    // The count comes from the array, so a new row widens the accepted range by itself. With four
    // rows, 0 and 5 fail the check and get row 1.
    if (!ENGINE_CHECK(number >= 1 && number <= count, "no level %d in the level table (1 to %d)", number, count))
        return kLevels[0];
    // Level numbers start at 1 and indexes at 0: number 3 reads kLevels[2], the washroom row.
    return kLevels[number - 1];
}
