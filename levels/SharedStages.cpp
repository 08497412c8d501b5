#include "levels/SharedStages.h"

using namespace engine;

void runTimed(Node* node, const std::vector<TimedStep>& steps) {
    Steps sequence;
    double now = 0;
    for (const auto& [at, step] : steps) {
        if (at > now) sequence.wait(at - now);
        now = at;
        sequence.then(step);
    }
    sequence.runOn(node);
}

// ------------------------------------------------------------------------------ OpeningStages

OpeningStages::OpeningStages(LevelFrame& level, OpeningValues values) : level_(level), values_(std::move(values)) {
    for (int k = 1; k <= 5; ++k) trayButtons[k] = level_.child("btn" + std::to_string(k));
    btnGrid_ = level_.child("btnGrid");
    buildWand();
    buildBin();
    buildObjects();
}

void OpeningStages::buildWand() {
    AssemblySpec spec;
    spec.panel = 1;
    spec.count = 4;
    spec.frames = values_.wandFrames;
    spec.index = &level_.pickedPiece;
    spec.onComplete = [this] {
        level_.showHand(values_.wandDoneHand);
        fullStickGate = 1;
    };
    wand = makeAssembly(level_, spec);
    level_.onIntroDone = [this] { wand->arm(0); };

    fullStick_ = LevelFrame::childOf(level_.panel(1), "fullStick");
    bgClean_ = level_.child("bgClean");
    bgClean_->setLocalZOrder(1);
    bgClean_->setVisible(true);
    for (int i = 0; i < 2; ++i) {
        magicShine_[i] = LevelFrame::stoppedParticle(level_.levelRoot, "magicShine" + std::to_string(i + 1));
        if (magicShine_[i]) magicShine_[i]->setLocalZOrder(4);
    }
}

void OpeningStages::buildBin() {
    binBack_ = level_.child("binBack");
    itemDrop_ = LevelFrame::sprite(binBack_, "itemDrop");
    binPart_ = LevelFrame::stoppedParticle(level_.levelRoot, "binPart");
    PieceSet::Spec spec;
    for (int k = 1; k <= values_.itemCount; ++k) {
        spec.pieces.push_back(level_.child("item" + std::to_string(k)));
        LevelFrame::childOf(binBack_, "binItem" + std::to_string(k))->setVisible(false);
    }
    spec.index = &level_.pickedItem;
    spec.target = [this](int) { return binBack_; };
    spec.onPick = [this](int) { level_.showHand(values_.itemHand); };
    spec.hint = [this](int k) { level_.scaleUpDown(items->piece(k), 0.3f, 1.1f, 1.0f); };
    spec.onDrop = [this](PieceSet&, int k) { dropInBin(k); };
    items = std::make_unique<PieceSet>(level_, std::move(spec));
}

void OpeningStages::buildObjects() {
    objectGates.assign(values_.objects.size(), 0);
    for (size_t i = 0; i < values_.objects.size(); ++i) {
        int j = int(i) + 1;
        Node* place = level_.child("place" + std::to_string(j));
        Node* replace = level_.child("replace" + std::to_string(j));
        replace->setVisible(false);
        DragTool::Spec spec;
        spec.gate = &objectGates[i];
        spec.node = place;
        spec.target = [replace] { return replace; };
        spec.parkTimeline = level_.mainTimeline;
        spec.parkFrame = values_.objects[i].frame;
        spec.hand = replace->getPosition();
        spec.home = values_.objects[i].home;
        spec.hint = [this, j] { level_.playMain("place" + std::to_string(j), true); };
        spec.onDone = [this, j] { placed(j); };
        objects.push_back(std::make_unique<DragTool>(level_, std::move(spec)));
    }
}

void OpeningStages::addBegan() {
    level_.onBegan(wand->began());
    level_.onBegan(oneShotTap(level_, fullStickGate, fullStick_, [this] {
        level_.hideHand();
        cutScene();
    }));
    level_.onBegan(oneShotTap(level_, level_.trayGate[1], trayButtons[1], [this] { openBin(); }));
    level_.onBegan(items->began());
    for (auto& object : objects) level_.onBegan(object->began());
}

void OpeningStages::addMoved() {
    level_.onMoved(wand->moved());
    level_.onMoved(items->moved());
    for (auto& object : objects) level_.onMoved(object->moved());
}

void OpeningStages::addEnded() {
    level_.onEnded(wand->ended());
    level_.onEnded(items->ended());
    for (auto& object : objects) level_.onEnded(object->ended());
}

void OpeningStages::cutScene() {
    LevelFrame& l = level_;
    runTimed(fullStick_, {
        {0.5, [&l] { LevelFrame::play(l.panelTimeline(1), "stickOut", false); }},
        {0.5, [&l] { l.playEffect("sounds/tool/drag.mp3"); }},
        {1.5, [&l] {
             l.stickBone->setVisible(true);
             l.panel(1)->setScale(0);
         }},
        // Only the idle loop stops: a pending promo poll on the layer keeps running.
        {2.5, [&l] { l.stopActionByTag(LevelFrame::kIdleLoopTag); }},
        {2.5, [&l] { LevelFrame::play(l.girl2Timeline, "ani2", false); }},
        {5.5, [this] {
             LevelFrame::restart(magicShine_[0]);
             LevelFrame::restart(magicShine_[1]);
         }},
        {5.8, [this] {
             bgClean_->setVisible(false);
             if (values_.cutSceneCleanUp) values_.cutSceneCleanUp();
         }},
        {6.8, [&l] { LevelFrame::play(l.girl2Timeline, "ani1", true); }},
        {7.8, [&l] { l.playMain("girlOut", false); }},
        {7.8, [&l] { l.charAni(); }},
        {10.8, [&l] { l.playMain("girl2In", false); }},
        {12.8, [&l] { l.playMain("popIn", false); }},
        {13.8, [&l] { l.playEffect("sounds/tool/pop1.mp3"); }},
        {16.8, [&l] { l.playMain("popOut", false); }},
        {19.8, [&l] { l.playMain("btnIn", false); }},
        {22.8, [&l] {
             l.playMain("btn1", true);
             l.trayGate[1] = 1;
         }},
    });
}

void OpeningStages::openBin() {
    Steps()
        .wait(0.5)
        .then([this] {
            level_.playMain("binIn", false);
            level_.playEffect("sounds/tool/binItem.mp3");
        })
        .wait(1.5)
        .then([this] {
            level_.binCount = 0;
            for (int k = 0; k < items->size(); ++k) level_.scaleUpDown(items->piece(k), 0.3f, 1.1f, 1.0f);
            items->armAll();
        })
        .runOn(binBack_);
}

void OpeningStages::dropInBin(int k) {
    int count = ++level_.binCount;
    std::string picture = values_.itemPictureStem + std::to_string(k + 1) + ".png";
    Steps steps;
    steps
        .then([this, k, picture] {
            itemDrop_->setVisible(true);
            LevelFrame::setPicture(itemDrop_, picture);
            items->piece(k)->setScale(0);
            level_.playMain("itemDrop", false);
            level_.playEffect("sounds/tool/drag.mp3");
        })
        .wait(1)
        .then([this, k] {
            LevelFrame::restart(binPart_);
            LevelFrame::childOf(binBack_, "binItem" + std::to_string(k + 1))->setVisible(true);
        })
        .wait(0.5);
    if (count == values_.itemCount) {
        steps.then([this] {
            Steps()
                .then([this] {
                    level_.playEffect("sounds/completion.mp3");
                    level_.touchOn();
                })
                .then([this] { level_.burst(); })
                .then([this] { level_.praiseVoice(); })
                .wait(2)
                .then([this] { level_.playMain("binOut", false); })
                .wait(2)
                .then([this] {
                    showTray(false);
                    items->disarmAll();
                    level_.playMain("place1", true);
                    if (!objectGates.empty()) objectGates[0] = 1;
                })
                .runOn(&level_);
        });
    } else {
        steps.then([this] {
            level_.voiceAndBurst();
            level_.touchOn();
        });
    }
    steps.runOn(&level_);
}

void OpeningStages::placed(int j) {
    Steps steps;
    steps.wait(0.5)
        .then([this, j] {
            level_.playMain("placeMove" + std::to_string(j), false);
            level_.playEffect("sounds/tool/drag.mp3");
        })
        .wait(1.5)
        .then([this] { level_.praise(); })
        .wait(1.5);
    if (j < int(objects.size())) {
        steps.then([this, j] {
            level_.playMain("place" + std::to_string(j + 1), true);
            objectGates[j] = 1;
        });
    } else {
        steps.then([this] { showTray(true); })
            .wait(1.5)
            .then([this] {
                level_.playMain("btn2", true);
                level_.trayGate[2] = 1;
            });
    }
    steps.runOn(objects[j - 1]->node());
}

void OpeningStages::showTray(bool shown) {
    for (int k = 1; k <= 5; ++k) trayButtons[k]->setVisible(shown);
    btnGrid_->setVisible(shown);
}

// ------------------------------------------------------------------------------ ClosingStages

ClosingStages::ClosingStages(LevelFrame& level, OpeningStages& opening, ClosingValues values)
    : level_(level), opening_(opening), values_(std::move(values)) {
    buildFloor();
    buildDots();
    spray_ = level_.child("spray");
    shinePart_ = values_.hasShinePart ? LevelFrame::stoppedParticle(level_.levelRoot, "shinePart") : nullptr;
    if (shinePart_) shinePart_->setLocalZOrder(4);
}

void ClosingStages::buildFloor() {
    for (size_t t = 0; t < values_.tools.size(); ++t) {
        const FloorTool& tool = values_.tools[t];
        DragTool::Spec spec;
        spec.gate = &level_.trayGate[tool.button];
        spec.node = level_.child(tool.tool);
        spec.node->setVisible(false);
        spec.pickArea = opening_.trayButtons[tool.button];
        Node* area = level_.child("dummy");
        spec.target = [area] { return area; };
        spec.scrub = true;
        spec.parkTimeline = level_.mainTimeline;
        spec.parkFrame = values_.floorFrame;
        spec.hand = values_.floorHand;
        spec.trayIcon = LevelFrame::childOf(spec.pickArea, "item");
        spec.home = values_.toolRest;
        spec.hint = [this, button = tool.button] { level_.playMain("btn" + std::to_string(button), true); };
        spec.particle = LevelFrame::stoppedParticle(level_.levelRoot, tool.particle);
        for (const auto& name : tool.falling) spec.layers.falling.push_back(level_.child(name));
        for (const auto& name : tool.rising) spec.layers.rising.push_back(level_.child(name));
        for (Node* layer : spec.layers.falling) layer->setOpacity(255);
        spec.loopSound = tool.loopSound;
        spec.onDone = [this, t] { toolDone(t); };
        tools.push_back(std::make_unique<DragTool>(level_, std::move(spec)));
    }
}

void ClosingStages::toolDone(size_t t) {
    int next = values_.tools[t].button + 1;
    Node* icon = LevelFrame::childOf(opening_.trayButtons[values_.tools[t].button], "item");
    Node* tool = tools[t]->node();
    level_.playEffect("sounds/completion.mp3");
    level_.burst();
    level_.playEffect("sounds/tool/flor.mp3");
    Steps()
        .action(MoveTo::create(0.2, values_.toolRest))
        .then([tool, icon] {
            tool->setVisible(false);
            icon->setVisible(true);
        })
        .then([this] { level_.praiseBurst(); })
        .wait(0.22)
        .then([this] { level_.praiseVoice(); })
        .wait(0.5)
        .then([this, next] {
            level_.playMain("btn" + std::to_string(next), true);
            if (next < int(level_.trayGate.size())) level_.trayGate[next] = 1;
        })
        .runOn(tool);
}

void ClosingStages::buildDots() {
    panel5_ = level_.panel(5);
    round_ = LevelFrame::stoppedParticle(panel5_, "round");
    shineStar_ = LevelFrame::stoppedParticle(panel5_, "shineStar");
    box_ = LevelFrame::childOf(panel5_, "box");
    for (int i = 1; i <= 3; ++i) LevelFrame::childOf(panel5_, "line" + std::to_string(i))->setOpacity(0);
    dotGates.assign(3, 0);
    for (int i = 1; i <= 3; ++i) {
        DragTool::Spec spec;
        spec.gate = &dotGates[i - 1];
        spec.node = LevelFrame::childOf(panel5_, "dummy" + std::to_string(i));
        Node* next = LevelFrame::childOf(panel5_, "dummy" + std::to_string(i + 1));
        spec.target = [next] { return next; };
        spec.parkTimeline = level_.panelTimeline(5);
        spec.parkFrame = values_.dotFrames[i - 1];
        spec.onPick = [this](Vec2 point) {
            LevelFrame::restart(round_);
            if (round_) round_->setPosition(point);
        };
        spec.onFollow = [this](Vec2 point) {
            if (round_) round_->setPosition(point);
        };
        spec.home = values_.dotHomes[i - 1];
        spec.hint = [this, i] { LevelFrame::play(level_.panelTimeline(5), "hand" + std::to_string(i), true); };
        spec.particle = round_;
        spec.onDone = [this, i] { dotDone(i); };
        dots.push_back(std::make_unique<DragTool>(level_, std::move(spec)));
    }
}

void ClosingStages::openBoxPanel() {
    panel5_->setScale(1);
    panel5_->setVisible(true);
    level_.fadePanel(5, true);
}

void ClosingStages::dotDone(int i) {
    Node* line = LevelFrame::childOf(panel5_, "line" + std::to_string(i));
    Steps steps;
    steps.action(FadeIn::create(1))
        .then([this] { level_.playEffect("sounds/star-particles-2.mp3"); })
        .wait(2)
        .then([this] {
            LevelFrame::stop(round_);
            level_.praise();
        });
    if (i < 3) {
        steps.wait(2).then([this, i] {
            LevelFrame::play(level_.panelTimeline(5), "hand" + std::to_string(i + 1), true);
            dotGates[i] = 1;
        });
    } else {
        steps.wait(1.2)
            .then([this] { LevelFrame::play(level_.panelTimeline(5), "boxIn", false); })
            .wait(1.5)
            .then([this] { LevelFrame::restart(shineStar_); })
            .wait(2)
            .then([this] {
                level_.showHand(values_.boxHand);
                boxGate = 1;
            });
    }
    steps.runOn(line);
}

void ClosingStages::openBox() {
    level_.hideHand();
    Steps()
        .then([this] {
            LevelFrame::play(level_.panelTimeline(5), "open", false);
            level_.playEffect("sounds/star-particles-2.mp3");
        })
        .wait(2)
        .then([this] { level_.praise(); })
        .wait(2)
        .then([this] {
            level_.tickButton->setVisible(true);
            giftTickGate = 1;
        })
        .runOn(&level_);
}

void ClosingStages::closeGift() {
    level_.tickButton->setVisible(false);
    box_->setScale(0);
    Steps()
        .then([this] { level_.fadePanel(5, false); })
        .wait(2)
        .then([this] { panel5_->setScale(0); })
        .wait(1.5)
        .then([this] { level_.playMain("sprayIn", false); })
        .wait(1.5)
        .then([this] {
            level_.playMain("sprayBlink", true);
            sprayGate = 1;
        })
        .runOn(&level_);
}

void ClosingStages::spray() {
    level_.hideHand();
    LevelFrame& l = level_;
    std::vector<TimedStep> steps{
        {0, [&l] {
             l.playMain("sprayMove", false);
             l.playEffect("sounds/tool/spray.mp3", true);
         }},
    };
    if (shinePart_) steps.push_back({5, [this] { LevelFrame::restart(shinePart_); }});
    steps.push_back({values_.sprayPraiseAt, [&l] { l.praise(); }});
    steps.push_back({9, [&l] { l.playMain("popIn2", false); }});
    steps.push_back({10, [&l] { l.playEffect("sounds/tool/pop2.mp3"); }});
    steps.push_back({13, [&l] { l.playMain("popOut2", false); }});
    steps.push_back({16, [&l] { l.levelEnd(); }});
    runTimed(spray_, steps);
}

void ClosingStages::addFloorBegan() {
    for (auto& tool : tools) level_.onBegan(tool->began());
}

void ClosingStages::addBoxBegan() {
    for (auto& dot : dots) level_.onBegan(dot->began());
    level_.onBegan(oneShotTap(level_, boxGate, box_, [this] { openBox(); }));
    level_.onBegan(oneShotTap(level_, giftTickGate, level_.tickButton, [this] { closeGift(); }));
    level_.onBegan(oneShotTap(level_, sprayGate, spray_, [this] { spray(); }));
}

void ClosingStages::addFloorMoved() {
    for (auto& tool : tools) level_.onMoved(tool->moved());
}

void ClosingStages::addBoxMoved() {
    for (auto& dot : dots) level_.onMoved(dot->moved());
}

void ClosingStages::addEnded() {
    for (auto& tool : tools) level_.onEnded(tool->ended());
    for (auto& dot : dots) level_.onEnded(dot->ended());
}
