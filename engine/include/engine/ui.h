// Labels (TTF through SDL2_ttf), frame animations, and the bar-type progress timer.
#pragma once
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/sprite.h"

namespace engine {

// A sprite whose picture comes from text, so it can be placed, scaled and run through actions like
// one.
class Label : public Sprite {
public:
    // A font the search path does not find draws nothing (and stops a strict run).
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    std::string getDescription() const override { return "Label"; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(Color4B c);

private:
    // Private, so code outside the class gets its labels from createWithTTF.
    Label() = default;
    void rebuild();
    std::string text_, font_;
    float fontSize_ = 12;
    Color4B textColor_;
};

class Animation : public Ref {
public:
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, double delayPerUnit);
    // Each frame is held through a RefPtr, so it lives at least as long as the animation, whatever
    // becomes of the caller's vector.
    std::vector<RefPtr<SpriteFrame>> frames;
    double delayPerUnit = 0.1;
};

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RefPtr<Animation> animation_;
    // -1 matches no index into the frames, so it cannot be mistaken for the first frame, 0.
    int lastIndex_ = -1;
};

// A sprite revealed along x from the left: 0..100 percent.
class ProgressTimer : public Node {
public:
    enum class Type { BAR };
    static ProgressTimer* create(Sprite* sprite);
    std::string getDescription() const override { return "ProgressTimer"; }
    // BAR is the single type, so there is nothing to store and the argument is ignored.
    void setType(Type) {}
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    // Ownership stays with the timer's RefPtr; the caller gets a plain pointer, null while no
    // sprite is set.
    Sprite* getSprite() const { return sprite_.get(); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    ProgressTimer() = default;
    RefPtr<Sprite> sprite_;
    float percentage_ = 0;
    // The defaults stand for a reveal that starts at the left edge and changes along x alone.
    Vec2 midpoint_{0, 0.5f}, rate_{1, 0};
};

class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(double d, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float from_ = 0, to_ = 0;
};

}  // namespace engine
