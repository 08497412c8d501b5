// The values in which the four levels differ, one row a level.
#include "levels/LevelFrame.h"

namespace {

const LevelConfig kLevels[] = {
    {.number = 1, .className = "GamePlaySceneLevel1", .sceneFile = "Level1.csb", .backgroundFile = "Level1Bg.csb",
     .girl1File = "Level1Girl1.csb", .girl2File = "Level1Girl2.csb", .panelHiding = PanelHiding::Invisible,
     .startSound = "sounds/tool/startRoom.mp3", .introWait = 5.5, .panel1Reveal = PanelReveal::Visible,
     .nextButtonShown = true, .voiceFolder = "sounds/tool/speaking/"},
    {.number = 2, .className = "GamePlaySceneLevel2", .sceneFile = "Level2.csb", .backgroundFile = nullptr,
     .girl1File = "Level2Girl1.csb", .girl2File = "Level1Girl2.csb", .panelHiding = PanelHiding::ScaleZero,
     .startSound = "sounds/tool/startKitchen.mp3", .introWait = 2.5, .panel1Reveal = PanelReveal::VisibleAndScale,
     .nextButtonShown = true, .voiceFolder = "sounds/tool/speaking1/"},
    {.number = 3, .className = "GamePlaySceneLevel3", .sceneFile = "Level3.csb", .backgroundFile = nullptr,
     .girl1File = "Level1Girl1.csb", .girl2File = "Level1Girl2.csb", .panelHiding = PanelHiding::ScaleZero,
     .startSound = "sounds/tool/startWash.mp3", .introWait = 2.5, .panel1Reveal = PanelReveal::Scale,
     .nextButtonShown = true, .voiceFolder = "sounds/tool/speaking/"},
    {.number = 4, .className = "GamePlaySceneLevel4", .sceneFile = "Level4.csb", .backgroundFile = "Level4Bg.csb",
     .girl1File = "Level2Girl1.csb", .girl2File = "Level1Girl2.csb", .panelHiding = PanelHiding::ScaleZero,
     .startSound = "sounds/tool/startKihh.mp3", .introWait = 2.5, .panel1Reveal = PanelReveal::VisibleAndScale,
     .nextButtonShown = false, .voiceFolder = "sounds/tool/speaking1/"},
};

}  // namespace

const LevelConfig& levelConfig(int number) { return kLevels[number - 1]; }
