#include "levels/GamePlaySceneLevel4.h"



namespace {

LevelConfig levelConfig() {
    LevelConfig config;
    config.number = 4;
    config.className = "GamePlaySceneLevel4";
    config.sceneFile = "Level4.csb";
    config.backgroundFile = "Level4Bg.csb";
    config.girl1File = "Level2Girl1.csb";
    config.girl2File = "Level1Girl2.csb";
    config.panelHiding = PanelHiding::ScaleZero;
    config.startSound = "sounds/tool/startKihh.mp3";
    config.introWait = 2.5;
    config.panel1Reveal = PanelReveal::VisibleAndScale;
    config.nextButtonShown = false;
    config.voiceFolder = "sounds/tool/speaking1/";
    config.nextScene = nullptr;
    return config;
}

}  // namespace

engine::Scene* GamePlaySceneLevel4::createScene() { return makeScene<GamePlaySceneLevel4>(); }

GamePlaySceneLevel4* GamePlaySceneLevel4::create(engine::PhysicsWorld* world) {
    return makeLevel<GamePlaySceneLevel4>(world);
}

GamePlaySceneLevel4::GamePlaySceneLevel4() : LevelFrame(levelConfig()) {}

void GamePlaySceneLevel4::buildStages() {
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
