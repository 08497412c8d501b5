/*
 * Runs the dressing stage of a level as touch handlers over shared state. A category tap opens the
 * grid at the current page, and a thumbnail tap sets the picked and dragging flags and closes the
 * grid. The move handler then carries the picture until it reaches the category's frame, where
 * apply() puts it on the targets and marks the category done; letting go earlier drops it. When no
 * category is pending the tick appears. The handlers capture this object, so it must outlive the
 * level's touch chains, and armCategories() has to run before a category button answers.
 */
#include "levels/DecorationPicker.h"

#include <algorithm>

using namespace engine;

namespace stage {

namespace {

std::string numbered(const std::string& stem, int n) { return stem + std::to_string(n); }

}  // namespace

DecorationPicker::DecorationPicker(LevelFrame& level, DecorationValues values)
    : level_(level), values_(std::move(values)) {
    ENGINE_CHECK(!values_.folderPrefix.empty(), "decoration values have no folder prefix");
    if (!requirePointer(values_.tickGate, "decoration values", "tick gate")) values_.tickGate = &unusedTickGate_;
    // Every category needs a folder slot: more categories than slots are not offered.
    values_.categories = std::clamp(values_.categories, 0, kFolderSlots);
    // Negative counts become zero, so the table size below cannot go negative and the loops simply
    // do nothing.
    values_.pages = std::max(values_.pages, 0);
    values_.cellsPerPage = std::max(values_.cellsPerPage, 0);
    folders.assign(kFolderSlots, std::string());
    for (int c = 0; c < values_.categories; ++c)
        folders[c] = values_.folderPrefix + std::to_string(c) + "/";
    // Category buttons start out dead until armCategories(), while every category starts out
    // pending until its first apply.
    armed.assign(values_.categories, 0);
    pending.assign(values_.categories, 1);

    grid_ = level_.child("dressGrid");
    grid_->setVisible(false);
    up_ = LevelFrame::childOf(grid_, "up");
    down_ = LevelFrame::childOf(grid_, "down");
    dragged_ = LevelFrame::sprite(level_.levelRoot, "selecItem");
    if (!dragged_) {  // a scene file whose "selecItem" is no sprite: drag a sprite of our own
        dragged_ = Sprite::create();
        level_.levelRoot->addChild(dragged_);
    }
    dragged_->setVisible(false);
    dragged_->setLocalZOrder(1);
    // Scene names count from 1 but the vectors from 0: category 0 uses btnDress1, rect1 and
    // handP1.
    for (int k = 1; k <= values_.categories; ++k) {
        buttons_.push_back(level_.child(numbered("btnDress", k)));
        Node* frame = level_.child(numbered("rect", k));
        frame->setVisible(false);
        frames_.push_back(frame);
        // The glide target is the frame's position at build time; moving the frame later changes
        // where a picture is accepted, not where it glides to.
        glideTargets_.push_back(frame->getPosition());
        Node* hand = level_.child(numbered("handP", k));
        hand->setVisible(false);
        level_.shakeNode(hand, 2, -5, 0.2f);
        hands_.push_back(hand);
    }
    buildThumbnails();
}

void DecorationPicker::buildThumbnails() {
    const int columns = values_.cellsPerPage;
    thumbnails_.assign(size_t(values_.categories * values_.pages * columns), nullptr);
    for (int c = 0; c < values_.categories; ++c)
        for (int p = 0; p < values_.pages; ++p)
            for (int k = 0; k < columns; ++k) {
                // Picture numbers start at 1 and run on across the pages: with 3 columns, page 1,
                // column 2 is 1 * 3 + 2 + 1 = 6, so the cell shows 6.png and has tag 5.
                const int n = p * columns + k + 1;
                Sprite* cell = Sprite::create(folders[c] + "small/" + std::to_string(n) + ".png");
                if (k < int(values_.cellPositions.size())) cell->setPosition(values_.cellPositions[k]);
                cell->setTag(n - 1);
                cell->setName("thumb" + std::to_string(c) + "_" + std::to_string(n));  // for tests and tools
                grid_->addChild(cell, 3);
                // Must match the index in thumbnail(). With 2 pages of 3 columns, category 1, page
                // 0, column 2 lands at (1 * 2 + 0) * 3 + 2 = 8.
                thumbnails_[size_t((c * values_.pages + p) * columns + k)] = cell;
            }
}

Sprite* DecorationPicker::thumbnail(int category, int page, int column) const {
    const bool inRange = category >= 0 && category < values_.categories && page >= 0 && page < values_.pages &&
                         column >= 0 && column < values_.cellsPerPage;
    if (!ENGINE_CHECK(inRange, "no decoration thumbnail %d/%d/%d (%d categories, %d pages, %d columns)", category,
                      page, column, values_.categories, values_.pages, values_.cellsPerPage))
        return thumbnails_.empty() ? nullptr : thumbnails_[0];
    return thumbnails_[size_t((category * values_.pages + page) * values_.cellsPerPage + column)];
}

void DecorationPicker::armCategories() { std::fill(armed.begin(), armed.end(), Gate(1)); }

void DecorationPicker::hideThumbnails() {
    for (Sprite* cell : thumbnails_) cell->setVisible(false);
}

void DecorationPicker::showCurrentPage() {
    // Hiding every cell first clears whichever category and page were shown before, so only one
    // page is ever visible. pick() relies on this.
    hideThumbnails();
    for (int k = 0; k < values_.cellsPerPage; ++k) thumbnail(currentCategory, currentPage, k)->setVisible(true);
}

// ------------------------------------------------------------------------------------ touches

LevelFrame::BeganTest DecorationPicker::tick() {
    return tickTap(level_, *values_.tickGate, [this] {
        level_.stopTrail();
        if (values_.onConfirmed) values_.onConfirmed();
    });
}

LevelFrame::BeganTest DecorationPicker::browse() {
    for (int c = 0; c < values_.categories; ++c) level_.offerTap(armed[c], buttons_[c]);
    for (const Node* button : {up_, down_})
        level_.offerAim({[this, button] { return grid_->isVisible() && button->isVisible(); },
                         const_cast<Node*>(button), grid_});
    // The drop frame is looked up when asked for, because currentCategory changes after these aims
    // are registered.
    for (Sprite* cell : thumbnails_)
        level_.offerAim({[this, cell] { return grid_->isVisible() && cell->isVisible(); }, cell, grid_,
                         [this] { return frames_[size_t(currentCategory)]; }});
    // A category or page tap ends the test here. pick() answers FallThrough even when it takes a
    // thumbnail; the take is passed to drag() and release() through the picked and dragging flags.
    return [this](Vec2 point) {
        if (categoryButton(point) == Claim::RefuseNow) return Claim::RefuseNow;
        if (pageButton(point) == Claim::RefuseNow) return Claim::RefuseNow;
        return pick(point);
    };
}

Claim DecorationPicker::categoryButton(Vec2 point) {
    for (int c = 0; c < values_.categories; ++c) {
        if (!armed[c] || !LevelFrame::inside(buttons_[c], point)) continue;
        level_.selectionSound();
        currentCategory = c;
        grid_->setVisible(true);
        // The page stays where the grid was last left, whichever category it showed.
        showCurrentPage();
        return Claim::RefuseNow;
    }
    return Claim::FallThrough;
}

// The buttons answer by their own visibility, whether the grid is shown or not.
Claim DecorationPicker::pageButton(Vec2 point) {
    if (values_.pages <= 0) return Claim::FallThrough;
    if (up_->isVisible() && level_.insideIn(up_, grid_, point)) {
        // Both buttons wrap around: with 2 pages, up from page 1 gives 0 and down from page 0
        // gives 1. The check for zero pages above also keeps this remainder from dividing by zero.
        currentPage = (currentPage + 1) % values_.pages;
        showCurrentPage();
        return Claim::RefuseNow;
    }
    if (down_->isVisible() && level_.insideIn(down_, grid_, point)) {
        currentPage = currentPage == 0 ? values_.pages - 1 : currentPage - 1;
        showCurrentPage();
        return Claim::RefuseNow;
    }
    return Claim::FallThrough;
}

Claim DecorationPicker::pick(Vec2 point) {
    if (!grid_->isVisible()) return Claim::FallThrough;
    const int c = currentCategory;
    // All pages of the category are searched, but only cells of the shown page are visible, so at
    // most that page can match.
    for (int p = 0; p < values_.pages; ++p)
        for (int k = 0; k < values_.cellsPerPage; ++k) {
            Sprite* cell = thumbnail(c, p, k);
            if (!cell->isVisible() || !level_.insideIn(cell, grid_, point)) continue;
            const int n = p * values_.cellsPerPage + k + 1;
            picked = 1;
            dragged_->setTexture(folders[c] + "small/" + std::to_string(n) + ".png");
            pickedItem = n - 1;
            // The picture must be set and moved under the finger before the inside() test below,
            // which measures it there.
            dragged_->setPosition(point);
            dragged_->setVisible(true);
            pickedCategory = c;
            hands_[c]->setVisible(true);
            // A picture that does not hold the finger (an empty one) is shown but not dragged.
            if (LevelFrame::inside(dragged_, point)) {
                level_.selectionSound();
                dragging = 1;
            }
            level_.playEffect(randomSound("sounds/dressUp/", 5, 1));
            hideThumbnails();
            grid_->setVisible(false);
            return Claim::FallThrough;
        }
    return Claim::FallThrough;
}

LevelFrame::MovedStep DecorationPicker::drag() {
    return [this](Vec2 point) {
        // apply() clears both flags, so one drag applies at most once, even if the finger keeps
        // moving inside the frame.
        if (!picked || !dragging) return;
        dragged_->setPosition(point);  // no top band for the picture
        level_.stopTrail();
        if (LevelFrame::inside(frames_[pickedCategory], point)) apply();
    };
}

void DecorationPicker::apply() {
    const int c = pickedCategory;
    // Cleared before the test, so the last open category counts as done: {0, 0, 1} with c = 2
    // becomes all zero and shows the tick. Applying a finished category again shows it again.
    pending[c] = 0;
    if (std::all_of(pending.begin(), pending.end(), [](Gate g) { return g == 0; })) {
        level_.showTick(*values_.tickGate);
    }
    // With dragging cleared, lifting the finger makes release() return at once, so it does not
    // send the picture away from its glide.
    picked = dragging = 0;
    hands_[c]->setVisible(false);
    // The thumbnail came from "small/"; the targets get the picture of the same number from the
    // category folder itself. The path and c are copied into the steps, since a new pick may
    // change pickedItem and pickedCategory before they run.
    const std::string picture = folders[c] + std::to_string(pickedItem + 1) + ".png";
    Steps()
        .action(MoveTo::create(0.4, glideTargets_[c]))
        .then([this, c, picture] {
            level_.playEffect("sounds/tool/apply.mp3");
            if (c < int(values_.targets.size()))
                for (const DecorationTarget& target : values_.targets[c]) {
                    LevelFrame::setPicture(target.node, picture);
                    if (target.show) target.node->setVisible(true);
                }
            dragged_->setVisible(false);
            dragged_->setPosition(values_.parking);
        })
        .wait(0.5)
        .then([this] {
            level_.playEffect("sounds/completion.mp3");
            level_.burst();
            level_.playEffect(randomSound("sounds/expressions/", 9));
        })
        .wait(3.333)
        .wait(1)
        .runOn(dragged_);
}

LevelFrame::EndedStep DecorationPicker::release() {
    return [this] {
        if (!dragging) return;
        // Touches stay off for the 0.25 seconds of the glide, so no new pick can move the picture
        // before it is hidden. pending is left alone, so a dropped picture does not count as an
        // apply.
        level_.touchOff();
        level_.loopSound = 0;
        level_.stopAllEffect();
        picked = dragging = 0;
        for (Node* hand : hands_) hand->setVisible(false);
        // The picture taken is dropped: the player opens the grid again for another try.
        dragged_->runAction(MoveTo::create(0.25, values_.releaseRest));
        Steps()
            .wait(0.25)
            .then([this] {
                dragged_->setVisible(false);
                level_.touchOn();
            })
            .runOn(&level_);
    };
}

void DecorationPicker::addTo() {
    level_.onBegan(browse());
    level_.onMoved(drag());
    level_.onEnded(release());
}

}  // namespace stage
