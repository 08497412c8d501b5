// The utility base every screen layer inherits after the engine's layer: the stored sound flag and
// the screen's sound button, effects, background music, the scene-touch flag, fades between
// scenes and a few endless node animations. Each screen carries its own Music base.
#pragma once
#include <string>

#include "engine/engine.h"

class Music {
public:
    Music();
    ~Music();

    // Effects always play, whatever the sound flag says.
    unsigned playEffect(const std::string& file, bool loop = false);
    void stopAllEffect();
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void playEffectWithDelay(const std::string& file, float delay, engine::Node* layer);

    // Background music follows the sound flag.
    void playbackGroundMusic(const std::string& file);
    void stopbackGroundMusic();
    void setbackGroundMusicVolume(float volume);
    bool isBackGroundMusicPlaying();

    void addSoundButton(float x, float y, engine::Node* layer);
    void addSoundButton(const engine::Vec2& point, engine::Node* layer);
    void menuSoundCallback(engine::Ref* sender);
    void toggleSound();
    void showSoundBtn();
    void hideSoundBtn();

    void enableSceneTouch();
    void disableSceneTouch();
    bool isSceneTouchEnable();

    void runScene(engine::Scene* scene);
    void runWithInterScene(engine::Scene* scene);

    void shakeNodeEase(engine::Node* node, float dx, float dy, float t);
    void shakeNode(engine::Node* node, float dx, float dy, float t);
    void scaleUpDown(engine::Node* node, float t, float s1, float s2);
    void eyeBlink(engine::Node* node, float d);
    void reSetNode(engine::Node* node);

protected:
    bool soundOn = true;
    bool effectOn = true;
    engine::MenuItemImage* soundButton = nullptr;
    engine::Menu* soundButtonMenu = nullptr;
};
