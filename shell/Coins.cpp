/*
 * Keeps the coin counts and the level number, and draws the basket with the total, the coin flying
 * into it and the popup for a finished level or earned coins. The total and the level are also
 * kept in the store, while sceneCoins lives only in this object. The popup's texts and digits are
 * all built once, invisible; levelContent or scoreContent picks the ones needed, and runPopup
 * fades them in, holds them and fades them out.
 */
#include "shell/Coins.h"

#include <algorithm>

#include "promotion/OverlayKit.h"

namespace {
engine::UserDefault* store() { return engine::UserDefault::instance(); }

// These index the first dimension of digits: slots 0 and 1 spell the level, slots 2 to 4 the coins
// earned.
constexpr int kLevelSlots[] = {0, 1};
constexpr int kScoreSlots[] = {2, 3, 4};
constexpr int kCoinFrames = 6;
using overlay::addSprite;

engine::Vec2 visibleCentre() {
    const engine::Director* director = engine::Director::instance();
    const engine::Size size = director->getVisibleSize();
    return director->getVisibleOrigin() + engine::Vec2(size.width / 2, size.height / 2);
}

// Decimal digits, most significant first.
std::vector<int> digitsOf(int n) {
    std::vector<int> out;
    // A negative number counts as 0, and 0 still gives one digit; 305 gives 3, 0, 5.
    for (const char c : std::to_string(std::max(n, 0))) out.push_back(c - '0');
    return out;
}

engine::ActionInterval* cubicInOut(engine::ActionInterval* a) { return engine::EaseCubicActionInOut::create(a); }
engine::ActionInterval* cubicOut(engine::ActionInterval* a) { return engine::EaseCubicActionOut::create(a); }
}  // namespace

Coins* Coins::createCoins() { return create(); }

Coins* Coins::create() { return overlay::initialised(new Coins()); }

Coins::~Coins() {
    // Both caches are shared across the process, so this also drops what other screens have
    // cached.
    engine::SpriteFrameCache::instance().removeSpriteFrames();
    engine::TextureCache::instance().removeAllTextures();
}

bool Coins::init() {
    if (!engine::Layer::init()) return false;
    setName("Coins");
    buildBasket();
    buildPopup();
    // Must follow buildBasket: before it totalLabel is null, setTotalCoins would skip it, and the
    // label would go on showing "0".
    loadStoredState();
    return true;
}

void Coins::buildBasket() {
    basket = addSprite(this, "basket", asset("basket/basket.png"), {120, 500}, 1);
    // The bar is a child of the basket and the label a child of the bar, so setBucketPosition
    // moves all three together.
    bar = addSprite(basket, "bar", asset("basket/bar.png"), {80, 20}, 0);
    totalLabel = engine::Label::createWithTTF("0", asset("fonts/ARLRDBD_0.TTF"), 18);
    totalLabel->setName("totalLabel");
    totalLabel->setTextColor(engine::Color4B(255, 255, 255, 255));
    totalLabel->setScale(1.5f);
    totalLabel->setPosition(10, 13);
    bar->addChild(totalLabel, 1);
}

void Coins::buildPopup() {
    popup = addSprite(this, "popup", asset("popup.png"), visibleCentre(), 2);
    // Opacity 0 and scale 0.9 are the popup's rest state. popupGoesAway returns to the same
    // values, which lets the popup run again.
    popup->setOpacity(0);
    popup->setScale(0.9f);
    const engine::Size size = popup->getContentSize();
    const float w = size.width, h = size.height;

    // Each text starts invisible because a popup run fades in only the texts its content names.
    auto text = [this](const std::string& name, const std::string& file, engine::Vec2 at) {
        auto* sprite = addSprite(popup, name, asset(file), at, 2);
        sprite->setOpacity(0);
        return sprite;
    };
    levelText = text("levelText", "text/level.png", {w / 2 + 70, h / 2 + 50});
    completeText = text("completeText", "text/complete.png", {w / 2, h / 2 - 80});
    congratsText = text("congratsText", "text/congrats.png", {w / 2, h / 2 + 46});
    congratsText->setScale(0.8078f);
    youEarnText = text("youEarnText", "text/youEarn.png", {w / 2, h / 2});
    buildDigitSlots();

    particles = engine::ParticleSystem::create(asset("complition.plist"));
    particles->setName("particles");
    particles->setPosition(w / 2, h / 2);
    popup->addChild(particles, 1);
    // Keeps the particles quiet until runPopup restarts them with resetSystem.
    particles->stopSystem();
}

void Coins::buildDigitSlots() {
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(asset("text/countPlist.plist"),
                                                                 asset("text/countPlist.png"));
    const engine::Size size = popup->getContentSize();
    const float w = size.width, h = size.height;
    const engine::Vec2 slotPositions[kDigitSlots] = {
        {248, 235}, {293, 235}, {w / 2 - 51, h / 2 - 65}, {w / 2, h / 2 - 65}, {w / 2 + 50, h / 2 - 65}};
    // Each slot holds all ten digits stacked on one spot, and a number appears by fading in one
    // digit per slot. digits[3][7], named "digit4_7", is the 7 of the fourth slot.
    for (int slot = 0; slot < kDigitSlots; ++slot) {
        for (int d = 0; d < 10; ++d) {
            auto* frame = engine::SpriteFrameCache::instance().getSpriteFrameByName("c" + std::to_string(d) + ".png");
            // A missing frame gives an empty sprite, so the table has no null entries and the
            // popup code can use them without a check.
            auto* digit = frame ? engine::Sprite::createWithSpriteFrame(frame) : engine::Sprite::create();
            digit->setName("digit" + std::to_string(slot + 1) + "_" + std::to_string(d));
            digit->setPosition(slotPositions[slot]);
            digit->setOpacity(0);
            popup->addChild(digit, 2);
            digits[size_t(slot)][size_t(d)] = digit;
        }
    }
}

void Coins::loadStoredState() {
    const int storedLevel = store()->getIntegerForKey("currentLevel", 0);
    // Building this layer moves the level on by one and stores it: a stored 4 becomes 5, while a
    // missing or negative value becomes 1.
    currentLevel = storedLevel < 0 ? 1 : storedLevel + 1;
    store()->setIntegerForKey("currentLevel", currentLevel);
    setTotalCoins(store()->getIntegerForKey("totalCoins", 0));
}

// Changes to the total go through here, which keeps the field, the store and the label equal and
// never below zero.
void Coins::setTotalCoins(int n) {
    totalCoins = std::max(n, 0);
    store()->setIntegerForKey("totalCoins", totalCoins);
    if (totalLabel) totalLabel->setString(std::to_string(totalCoins));
}

void Coins::setSceneCoins(int n) { sceneCoins = std::max(n, 0); }

void Coins::updateCoins1(int n) {
    // The two counts are clamped separately: with 3 scene coins and a total of 100, adding -5
    // leaves 0 and 95.
    sceneCoins = std::max(sceneCoins + n, 0);
    setTotalCoins(totalCoins + n);
}

void Coins::updateCoins(int n) {
    updateCoins1(n);
    flyCoin();
}

void Coins::setBucketPosition(const engine::Vec2& point) { basket->setPosition(point); }

void Coins::setLevel(int n) {
    currentLevel = n;
    store()->setIntegerForKey("currentLevel", n);
}

void Coins::changeBuket(int n) { bar->setTexture(asset("Bucket/" + std::to_string(n) + ".png")); }

void Coins::flyCoin() {
    engine::Sprite* coin = addSpinningCoin();
    coinSoundId = playEffect(sound("coins.mp3"));
    coin->setPosition(visibleCentre());
    coin->setRotation(90);
    coin->setScale(0.7f);
    coin->setOpacity(0);
    // The target is read once, at take-off, so moving the basket during the flight does not
    // redirect the coin.
    coin->runAction(engine::Sequence::create(
        engine::FadeIn::create(0.1),
        engine::EaseElasticInOut::create(engine::MoveTo::create(kCoinFlight, basket->getPosition()), 1.5f),
        engine::FadeOut::create(0.3), engine::CallFunc::create([this, coin] { landCoin(coin); })));
}

engine::Sprite* Coins::addSpinningCoin() {
    auto& frameCache = engine::SpriteFrameCache::instance();
    // Loaded again for each coin because landCoin empties the frame cache.
    frameCache.addSpriteFramesWithFile(asset("coinPlist.plist"), asset("coinPlist.png"));
    auto* batch = engine::SpriteBatchNode::create(asset("coinPlist.png"));
    batch->setName("coinBatch");
    addChild(batch, 8);

    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < kCoinFrames; ++i)
        if (auto* frame = frameCache.getSpriteFrameByName(std::to_string(i) + ".png")) frames.push_back(frame);
    auto* firstFrame = frameCache.getSpriteFrameByName("0.png");
    auto* coin = firstFrame ? engine::Sprite::createWithSpriteFrame(firstFrame) : engine::Sprite::create();
    coin->setName("coin");
    batch->addChild(coin, 2);
    if (!frames.empty())
        coin->runAction(engine::RepeatForever::create(
            engine::Animate::create(engine::Animation::createWithSpriteFrames(frames, 0.05))));
    return coin;
}

void Coins::landCoin(engine::Sprite* coin) {
    stopEffect(coinSoundId);
    // The popup is not affected, since buildDigitSlots made its digit sprites in advance and looks
    // up no frame later.
    engine::SpriteFrameCache::instance().removeSpriteFrames();
    // Ends the endless frame animation, which would otherwise keep running on the faded coin.
    coin->stopAllActions();
}

void Coins::levelCompleted() { showLevel(); }
void Coins::levelCompleted(float delay) { showLevel(delay); }

void Coins::showLevel() { runPopup(levelContent()); }

void Coins::showLevel(float delay) {
    // The content is picked when the delay ends, so the popup shows the level number of that
    // moment, not of the call.
    runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create([this] { showLevel(); })));
}

void Coins::showScore() { runPopup(scoreContent()); }

void Coins::showScore(float delay) {
    runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create([this] { showScore(); })));
}

// Level 12 uses the 1 of slot 0 and the 2 of slot 1, unshifted. Level 7 uses slot 0 alone and
// moves its digit from x 248 to 268, close to 270.5, the middle between the slots. The sound is
// named after the level, such as "7.mp3".
Coins::PopupContent Coins::levelContent() {
    PopupContent content;
    content.texts = {levelText, completeText};
    const std::vector<int> levelDigits = digitsOf(currentLevel);
    for (size_t i = 0; i < std::size(kLevelSlots) && i < levelDigits.size(); ++i)
        content.digits.push_back(digits[size_t(kLevelSlots[i])][size_t(levelDigits[i])]);
    // A one-digit number sits between the two slots.
    if (levelDigits.size() == 1) content.shifts = {{levelText, 10.f}, {content.digits.front(), 20.f}};
    content.sound = sound(std::to_string(currentLevel) + ".mp3");
    return content;
}

// The sound stays empty, so this popup plays none. The remainder drops leading zeros: 1005 coins
// show as 5.
Coins::PopupContent Coins::scoreContent() {
    PopupContent content;
    content.texts = {congratsText, youEarnText};
    // Three slots: a larger count shows its last three digits.
    std::vector<int> scoreDigits = digitsOf(sceneCoins % 1000);
    for (size_t i = 0; i < std::size(kScoreSlots) && i < scoreDigits.size(); ++i)
        content.digits.push_back(digits[size_t(kScoreSlots[i])][size_t(scoreDigits[i])]);
    // Slots fill from the left, so a short number is moved right: the digits of 45 go from 51 left
    // of centre and the centre itself to 21 left and 30 right of it.
    if (scoreDigits.size() < std::size(kScoreSlots))
        for (engine::Node* digit : content.digits) content.shifts.push_back({digit, 30.f});
    return content;
}

void Coins::runPopup(const PopupContent& content) {
    // Moves the nodes themselves, so each run needs the opposite shift in popupGoesAway; without
    // it the texts would drift further with every popup.
    shiftContent(content, +1);
    popup->runAction(engine::Sequence::create(popupComesIn(content),
                                              engine::CallFunc::create([this] { particles->resetSystem(); }),
                                              engine::DelayTime::create(kPopupHold), popupGoesAway(content)));
}

engine::FiniteTimeAction* Coins::popupComesIn(const PopupContent& content) {
    // The callback starts the fades of the texts and digits alongside the popup's own. It captures
    // the content by value because it runs after the caller's temporary is gone.
    return engine::Spawn::create(cubicInOut(engine::FadeIn::create(0.4)), cubicInOut(engine::ScaleTo::create(0.4, 1.0f)),
                                 engine::CallFunc::create([this, content] {
                                     if (!content.sound.empty()) playEffect(content.sound);
                                     fadeContent(content, 255, 0.4, cubicInOut);
                                 }));
}

engine::FiniteTimeAction* Coins::popupGoesAway(const PopupContent& content) {
    // The shift back waits 0.4 seconds, longer than the 0.3 second fade, so the texts are not seen
    // to jump.
    return engine::Spawn::create(cubicOut(engine::FadeOut::create(0.3)), cubicOut(engine::ScaleTo::create(0.3, 0.9f)),
                                 engine::CallFunc::create([this, content] {
                                     fadeContent(content, 0, 0.3, cubicOut);
                                     // Back to rest once the texts have faded out.
                                     runAction(engine::Sequence::create(
                                         engine::DelayTime::create(0.4),
                                         engine::CallFunc::create([content] { shiftContent(content, -1); })));
                                     particles->stopSystem();
                                 }));
}

void Coins::fadeContent(const PopupContent& content, std::uint8_t opacity, double seconds, Ease ease) {
    // Every node gets a newly built action, since one action instance drives a single target.
    for (const auto& group : {content.texts, content.digits})
        for (engine::Node* node : group) node->runAction(ease(engine::FadeTo::create(seconds, opacity)));
}

void Coins::shiftContent(const PopupContent& content, int direction) {
    for (const auto& [node, dx] : content.shifts) node->setPositionX(node->getPositionX() + float(direction) * dx);
}
