// The level table: the values in which the levels differ, one row a level in play order. It stands
// apart from the level frame so that the screens reach the levels (the selection's boards, the
// scene of a level number) without the frame and its mechanisms.
#pragma once
#include <span>

namespace engine {
class Scene;
}

// How a work panel is hidden at the start, and how panel 1 is shown by the intro.
enum class PanelHiding { Invisible, ScaleZero };
enum class PanelReveal { Visible, Scale, VisibleAndScale };

struct LevelConfig {
    int number = 1;
    const char* place = "";           // names its walkthrough script and its tests' folder
    const char* className = "";
    const char* sceneFile = "";       // root node and main timeline
    const char* backgroundFile = nullptr;  // timeline of the root's "bg", or none
    const char* girl1File = "";
    const char* girl2File = "";
    PanelHiding panelHiding = PanelHiding::Invisible;
    const char* startSound = "";
    double introWait = 2.5;           // before work panel 1 is shown
    PanelReveal panel1Reveal = PanelReveal::Visible;
    bool nextButtonShown = true;
    bool lastLevel = false;           // its level-end popup offers the capture, and no level follows
    const char* voiceFolder = "sounds/tool/speaking/";
    engine::Scene* (*createScene)() = nullptr;
};

// The levels in play order, number k at index k - 1: the one place that knows which levels exist
// (the selection's boards, the scene of a level number and the tests read it).
std::span<const LevelConfig> levelTable();
// The row of level `number` (1 to the table's size); a number outside it is a failed check, and
// lenient runs get the first row.
const LevelConfig& levelConfig(int number);
