#include "levels/GamePlaySceneLevel2.h"

#include "levels/GamePlaySceneLevel3.h"

namespace {

LevelConfig levelConfig() {
    LevelConfig config;
    config.number = 2;
    config.className = "GamePlaySceneLevel2";
    config.sceneFile = "Level2.csb";
    config.backgroundFile = nullptr;
    config.girl1File = "Level2Girl1.csb";
    config.girl2File = "Level1Girl2.csb";
    config.panelHiding = PanelHiding::ScaleZero;
    config.startSound = "sounds/tool/startKitchen.mp3";
    config.introWait = 2.5;
    config.panel1Reveal = PanelReveal::VisibleAndScale;
    config.nextButtonShown = true;
    config.voiceFolder = "sounds/tool/speaking1/";
    config.nextScene = &GamePlaySceneLevel3::createScene;
    return config;
}

}  // namespace

engine::Scene* GamePlaySceneLevel2::createScene() { return makeScene<GamePlaySceneLevel2>(); }

GamePlaySceneLevel2* GamePlaySceneLevel2::create(engine::PhysicsWorld* world) {
    return makeLevel<GamePlaySceneLevel2>(world);
}

GamePlaySceneLevel2::GamePlaySceneLevel2() : LevelFrame(levelConfig()) {}

void GamePlaySceneLevel2::buildStages() {
    AssemblySpec spec;
    spec.panel = 1;
    spec.count = 4;
    spec.frames = {30, 130, 235, 340};
    spec.index = &pickedPiece;
    spec.onComplete = [] {};
    wand = makeAssembly(*this, spec);
    onIntroDone = [this] { wand->arm(0); };
    onBegan(wand->began());
    onMoved(wand->moved());
    onEnded(wand->ended());
}
