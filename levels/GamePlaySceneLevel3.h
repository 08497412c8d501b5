// The washroom: the shared frame and the wand assembly; its own stages are still to come.
#pragma once
#include "levels/SharedStages.h"

class GamePlaySceneLevel3 : public LevelScene<GamePlaySceneLevel3, WandLevel> {
public:
    GamePlaySceneLevel3() : LevelScene(3) {}
};
