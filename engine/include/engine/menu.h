// Menus of image items: an item claims a touch that begins on it and fires when the touch ends
// over it.
#pragma once
#include <functional>
#include <string>

#include "engine/layer.h"
#include "engine/sprite.h"

namespace engine {

class EventListenerTouchOneByOne;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    std::string getDescription() const override { return "MenuItem"; }
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    virtual void activate();  // fires the callback
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    Rect rect() const;  // the bounding box in the menu's space

protected:
    MenuItem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item that shows a normal, a selected and a disabled image (sprites, children of the item).
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Callback cb);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback cb);
    std::string getDescription() const override { return "MenuItemSprite"; }
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;

protected:
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image);
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile, Callback cb);
    std::string getDescription() const override { return "MenuItemImage"; }
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    bool init() override;
    std::string getDescription() const override { return "Menu"; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

private:
    Menu() = default;
    MenuItem* itemForTouch(Vec2 worldPoint) const;
    bool enabled_ = true;
    MenuItem* selectedItem_ = nullptr;
};

}  // namespace engine
