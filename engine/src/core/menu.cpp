/*
 * Turns touches into presses of menu items and shows the picture that fits each item's state. A
 * menu registers one touch listener on itself; a touch that begins on an item selects it, moving
 * the finger carries the selection along, and lifting it over the selected item runs that item's
 * call-back. Sprite items keep up to three pictures as child nodes and choose the visible one
 * again after each change of picture, selection or enabled state.
 */
#include "engine/menu.h"

#include "engine/director.h"
#include "engine/events.h"

namespace engine {

namespace {

// The menu takes touches only while it and every ancestor are shown.
bool shownOnScreen(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- items

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> hold(this);   // the call-back may remove the item
    Callback callback = callback_;  // ...or replace its own call-back
    callback(this);
}

// The box is in the parent's coordinates, the space in which the menu compares touches.
Rect MenuItem::rect() const { return getBoundingBox(); }

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback cb) {
    // Without a disabled picture, a disabled item goes on showing its normal one.
    return create(normal, selected, nullptr, std::move(cb));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback cb) {
    auto* item = new MenuItemSprite();
    item->init();
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->setCallback(std::move(cb));
    item->autorelease();
    return item;
}

// One node may serve as several of the images (the same sprite as normal and pressed picture):
// a replaced image leaves the item only when no other slot still shows it.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (slot == image) return;
    // Keeps the old picture alive until the slots have been compared. The slot is overwritten
    // first, so the test below sees the new state: with A as both normal and pressed picture,
    // setting normal to B leaves A a child because the pressed slot still holds it.
    RefPtr<Node> old(slot);
    slot = image;
    Node* previous = old.get();
    if (previous && previous != normal_ && previous != selectedImage_ && previous != disabled_)
        removeChild(previous, true);
    if (!image) return;
    // Lines the picture's lower left corner up with the item's origin.
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(0, 0);
    // A picture shared with another slot is already a child and must not be added twice.
    if (!image->getParent()) addChild(image);
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // The normal picture alone sets the size, and with it the touch area; a larger pressed picture
    // does not widen it. Clearing the normal picture keeps the last size.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    // All are hidden before one is shown: when a node fills two slots, setting visibility slot by
    // slot could hide it again.
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setVisible(false);
    if (shown) shown->setVisible(true);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile, Callback cb) {
    auto* item = new MenuItemImage();
    item->init();
    item->autorelease();  // before the pictures: a strict run stops at a missing one
    item->setNormalImage(Sprite::create(normalFile));
    // With no name given the slot stays null, and a pressed item keeps its normal picture.
    if (!selectedFile.empty()) item->setSelectedImage(Sprite::create(selectedFile));
    item->setCallback(std::move(cb));
    return item;
}

// ---------------------------------------------------------------- menu

Menu* Menu::create() {
    auto* m = new Menu();
    m->init();
    m->autorelease();
    return m;
}

Menu* Menu::createWithItem(MenuItem* item) {
    Menu* m = create();
    if (item) m->addChild(item);
    return m;
}

bool Menu::init() {
    Layer::init();
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The handlers hold a bare pointer to the menu, so the listener must not outlive it; it is
    // registered on this node, whose cleanup and destructor both notify the dispatcher.
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        // While an item is selected, a second finger is turned away.
        if (!enabled_ || !shownOnScreen(this) || selectedItem_) return false;
        MenuItem* item = itemForTouch(touch->getLocation());
        if (!item) return false;
        selectedItem_ = item;
        item->selected();
        return true;
    };
    listener->onTouchMoved = [this](Touch* touch, Event*) {
        // Sliding off an item leaves nothing selected, and sliding onto another selects that one,
        // so the item finally activated may differ from the first one touched.
        MenuItem* item = itemForTouch(touch->getLocation());
        if (item == selectedItem_) return;
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = item;
        if (item) item->selected();
    };
    listener->onTouchEnded = [this](Touch* touch, Event*) {
        RefPtr<Menu> hold(this);  // activation may take the menu off the stage
        MenuItem* item = itemForTouch(touch->getLocation());
        RefPtr<MenuItem> chosen(selectedItem_);
        // Cleared before the call-back runs, so code called from there finds the menu with no
        // press in progress; the counted reference keeps the item alive meanwhile.
        selectedItem_ = nullptr;
        if (!chosen) return;
        chosen->unselected();
        if (item == chosen.get()) chosen->activate();
    };
    listener->onTouchCancelled = [this](Touch*, Event*) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = nullptr;
    };
    Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

MenuItem* Menu::itemForTouch(Vec2 worldPoint) const {
    // Adding or re-ordering children only marks the list, so it has to be sorted before its end
    // can stand for the front.
    sortChildrenIfNeeded();
    const Vec2 local = convertToNodeSpace(worldPoint);
    const auto& children = getChildren();
    // Front-most item first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // Hidden and disabled items are passed over, so a touch on a disabled item can reach an
        // enabled one behind it.
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

}  // namespace engine
