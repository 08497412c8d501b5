// The garden: the shared frame and the wand assembly; its own stages are still to come.
#pragma once
#include "levels/SharedStages.h"

class GamePlaySceneLevel4 : public LevelScene<GamePlaySceneLevel4, WandLevel> {
public:
    GamePlaySceneLevel4() : LevelScene(4) {}
};
