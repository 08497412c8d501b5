#include "levels/GamePlaySceneLevel3.h"

#include "levels/GamePlaySceneLevel4.h"

namespace {

LevelConfig levelConfig() {
    LevelConfig config;
    config.number = 3;
    config.className = "GamePlaySceneLevel3";
    config.sceneFile = "Level3.csb";
    config.backgroundFile = nullptr;
    config.girl1File = "Level1Girl1.csb";
    config.girl2File = "Level1Girl2.csb";
    config.panelHiding = PanelHiding::ScaleZero;
    config.startSound = "sounds/tool/startWash.mp3";
    config.introWait = 2.5;
    config.panel1Reveal = PanelReveal::Scale;
    config.nextButtonShown = true;
    config.voiceFolder = "sounds/tool/speaking/";
    config.nextScene = &GamePlaySceneLevel4::createScene;
    return config;
}

}  // namespace

engine::Scene* GamePlaySceneLevel3::createScene() { return makeScene<GamePlaySceneLevel3>(); }

GamePlaySceneLevel3* GamePlaySceneLevel3::create(engine::PhysicsWorld* world) {
    return makeLevel<GamePlaySceneLevel3>(world);
}

GamePlaySceneLevel3::GamePlaySceneLevel3() : LevelFrame(levelConfig()) {}

void GamePlaySceneLevel3::buildStages() {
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
