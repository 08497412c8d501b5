// The kitchen: the shared frame and the wand assembly; its own stages are still to come.
#pragma once
#include "levels/SharedStages.h"

class GamePlaySceneLevel2 : public LevelScene<GamePlaySceneLevel2, WandLevel> {
public:
    GamePlaySceneLevel2() : LevelScene(2) {}
};
