// The decoration picker: category buttons open a paged grid of thumbnails; a thumbnail taken from
// the grid is dragged into its category's drop frame, glides in and shows on the category's
// decoration targets. Once every category has been applied the tick is shown; its tap runs the
// level's closing steps. Written once, driven by each level's values (folders, counts, cells,
// targets, parking point).
//
// Scene nodes it looks up in the level's root: "dressGrid" > "up", "down"; "btnDress" + k,
// "rect" + k, "handP" + k (k = 1..categories); "selecItem"; "tickBtn" is the frame's.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "levels/Stages.h"

namespace stage {

struct DecorationTarget {
    engine::Node* node = nullptr;
    bool show = true;  // made visible by an apply (false: only its picture changes)
};

// Required: the folder prefix and the tick gate.
struct DecorationValues {
    std::string folderPrefix;  // folder of category c: prefix + c + "/"
    int categories = 3;
    int pages = 2;
    int cellsPerPage = 3;
    std::vector<engine::Vec2> cellPositions;             // column k inside the grid
    std::vector<std::vector<DecorationTarget>> targets;  // per category
    Gate* tickGate = nullptr;                            // the level's gate of the tick
    engine::Vec2 parking{480, 40};                       // where the picture rests after an apply
    engine::Vec2 releaseRest{485, 40};                   // where it glides to when let go elsewhere
    std::function<void()> onConfirmed;                   // the level's steps after the tick
};

class DecorationPicker {
public:
    static constexpr int kFolderSlots = 20;

    // The build step: folder strings, the thumbnails in the grid, the nodes' start states.
    DecorationPicker(LevelFrame& level, DecorationValues values);

    // The stage before the picker opens it: every category button opens the grid from now on.
    void armCategories();

    // The tick branch, for the level's gate order.
    LevelFrame::BeganTest tick();
    // Category buttons, page buttons and thumbnails, in this order, after every other branch of the
    // level's touch-began chain; their category and page taps leave the touch unclaimed.
    LevelFrame::BeganTest browse();
    // The drag of the picture taken (last of the touch-moved chain) and its release (last of the
    // touch-ended chain).
    LevelFrame::MovedStep drag();
    LevelFrame::EndedStep release();
    // browse, drag and release at the end of the three chains.
    void addTo();

    // The grid shows the current page of the current category.
    void showCurrentPage();
    // A failed check out of range (lenient runs get the first thumbnail).
    engine::Sprite* thumbnail(int category, int page, int column) const;
    const std::string& folder(int category) const { return folders[category]; }
    engine::Node* grid() const { return grid_; }
    engine::Node* dragged() const { return dragged_; }

    // --- state
    std::vector<std::string> folders;  // kFolderSlots strings, the first `categories` filled
    int currentPage = 0;
    int currentCategory = 0;
    int pickedItem = 0;      // page * cellsPerPage + column
    int pickedCategory = 0;
    Gate picked = 0, dragging = 0;  // always cleared together
    std::vector<Gate> armed;    // a category button opens the grid
    std::vector<Gate> pending;  // the category has not been applied yet

private:
    Claim categoryButton(engine::Vec2 point);
    Claim pageButton(engine::Vec2 point);
    Claim pick(engine::Vec2 point);
    void apply();
    void hideThumbnails();
    void buildThumbnails();

    LevelFrame& level_;
    DecorationValues values_;
    engine::Node* grid_ = nullptr;
    engine::Node* up_ = nullptr;
    engine::Node* down_ = nullptr;
    engine::Sprite* dragged_ = nullptr;
    std::vector<engine::Node*> buttons_, frames_, hands_;
    std::vector<engine::Vec2> glideTargets_;
    std::vector<engine::Sprite*> thumbnails_;  // [category][page][column], flattened
    Gate unusedTickGate_ = 0;  // stands in for a missing tick gate
};

}  // namespace stage
