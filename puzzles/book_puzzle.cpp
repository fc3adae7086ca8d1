/*
 * Lets the player carry books from their places to a shelf of square cells, one book at a time. A
 * click goes to PickUp when no book is held and to PutDown when one is; between clicks Update
 * moves the held book with the mouse or glides it home. BestCell and Fits choose the cell both for
 * the preview in Update and for the final drop, so a book lands where it was shown. held and
 * returnTime carry the state: returnTime above 0 means the held book is on its way back, and
 * clicks are ignored until it arrives.
 */
#include "puzzles/book_puzzle.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/code_sounds.h"
#include "engine/names.h"
#include "engine/sprite.h"
#include "engine/window_state.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

// returnTime falls from 1 to 0 at this rate, so a glide home takes 0.2 seconds.
constexpr float kGlidePerSecond = 5.0f;
// A book picked up at home grows from half to full size in 0.1 seconds.
constexpr float kGrowPerSecond = 5.0f;
constexpr float kHomeScale = 0.5f;
constexpr float kHeldZ = 1000.0f;
constexpr size_t kScriptBuffer = 1024;

struct Size {
    int width = 0;
    int height = 0;
};

Size PictureSize(const CGameObject* object) {
    if (const auto* sprite = dynamic_cast<const CSprite*>(object)) return {sprite->imageWidth, sprite->imageHeight};
    return {};
}

}  // namespace

CBookPuzzle::CBookPuzzle() {
    for (int i = 0; i < kBooks; ++i) {
        Book& book = books[i];
        char objectName[8];
        std::snprintf(objectName, sizeof objectName, "book%02d", i + 1);
        if (gCurrentScene != nullptr) book.object = gCurrentScene->FindObject(objectName, 1, 0);
        if (book.object == nullptr) continue;
        const Size size = PictureSize(book.object);
        // Home is kept as the picture's centre, because a book at home is shown smaller around
        // that point. A picture 60 wide at x 100 has its home at 130.
        book.homeX = int16_t(float(size.width / 2) + book.object->position.x);
        book.homeY = int16_t(float(size.height / 2) + book.object->position.y);
        book.widthCells = int16_t(size.width / kCellSize);
        book.heightCells = int16_t(size.height / kCellSize);
    }
}

void CBookPuzzle::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::CopyRowText(word, text);
    CopyCut(name, sizeof name, word);
    ShowOverlay("scenes\\node4\\backs\\book_intro.png");
}

int CBookPuzzle::BookAt(int x, int y) const {
    for (int i = 0; i < kBooks; ++i) {
        const Book& book = books[i];
        if (book.object == nullptr) continue;
        const Size size = PictureSize(book.object);
        int left, top, right, bottom;
        // A book on the shelf is tested at full size from its top left corner, one at home at its
        // current scale around its centre: 60 wide at scale 0.5 around 130 covers 115 up to but
        // not including 145. Where books overlap, the lowest index wins.
        if (book.placed != 0) {
            left = book.placedLeft;
            top = book.placedTop;
            right = left + size.width;
            bottom = top + size.height;
        } else {
            const int halfWidth = int(float(size.width / 2) * book.object->scale.x);
            const int halfHeight = int(float(size.height / 2) * book.object->scale.y);
            left = book.homeX - halfWidth;
            right = book.homeX + halfWidth;
            top = book.homeY - halfHeight;
            bottom = book.homeY + halfHeight;
        }
        if (x >= left && x < right && y >= top && y < bottom) return i;
    }
    return -1;
}

// Finds the shelf cell that the book's top left cell-sized square covers most; the rest of the
// book plays no part. On equal areas the earlier cell stays, and -1 means the square touches no
// cell.
int CBookPuzzle::BestCell(int left, int top) {
    int best = -1;
    int bestArea = 0;
    for (int k = 0; k < kShelfCells; ++k) {
        const int cellLeft = kShelfLeft + kCellSize * (k % kShelfColumns);
        const int cellTop = kShelfTop + kCellSize * (k / kShelfColumns);
        // The overlap is the cell size less the distance between the two left edges, and is zero
        // or negative when they are a cell or more apart.
        const int width = std::min(left, cellLeft) + kCellSize - std::max(left, cellLeft);
        const int height = std::min(top, cellTop) + kCellSize - std::max(top, cellTop);
        if (width <= 0 || height <= 0) continue;
        if (width * height > bestArea) {
            bestArea = width * height;
            best = k;
        }
    }
    return best;
}

bool CBookPuzzle::Fits(int cell, int index) const {
    if (cell < 0 || cell >= kShelfCells) return false;
    const Book& book = books[index];
    const int column = cell % kShelfColumns, row = cell / kShelfColumns;
    // Without the column test a wide book near the right edge would run on into the next row,
    // since the shelf is one flat array.
    if (column + book.widthCells > kShelfColumns || row + book.heightCells > kShelfRows) return false;
    for (int j = 0; j < book.heightCells; ++j)
        for (int i = 0; i < book.widthCells; ++i)
            if (shelf[cell + j * kShelfColumns + i] != 0) return false;
    return true;
}

bool CBookPuzzle::ShelfFull() const {
    return std::all_of(std::begin(shelf), std::end(shelf), [](int16_t filled) { return filled != 0; });
}

// Does no range check of its own: book.cell must come from a cell that Fits accepted for this
// book.
void CBookPuzzle::FillCells(const Book& book, int16_t filled) {
    for (int j = 0; j < book.heightCells; ++j)
        for (int i = 0; i < book.widthCells; ++i) shelf[book.cell + j * kShelfColumns + i] = filled;
}

// Gives the corner that centres the held book's picture on the mouse. A book must be held, as held
// is used as an index.
void CBookPuzzle::CornerUnderMouse(int* left, int* top) const {
    const Size size = PictureSize(books[held].object);
    *left = int(gMouseX) - size.width / 2;
    *top = int(gMouseY) - size.height / 2;
}

void CBookPuzzle::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    if (cardState != 0 || returnTime > 0.0f) return;
    if (held < 0) {
        const int book = BookAt(x, y);
        if (book >= 0) PickUp(book);
    } else {
        PutDown();
    }
}

void CBookPuzzle::PickUp(int index) {
    Book& book = books[index];
    // The index comes from BookAt, which passes over books without an object, so the held book's
    // object is not null.
    held = int16_t(index);
    CGameObject& object = *book.object;
    const Size size = PictureSize(&object);
    object.position.z = kHeldZ;
    object.position.x = gMouseX - float(size.width / 2);
    object.position.y = gMouseY - float(size.height / 2);
    if (book.placed != 0) {
        // Its cells are freed before any fit is tested; otherwise the book would block itself when
        // put back where it stood or partly over that place.
        FillCells(book, 0);
        book.placed = 0;
    }
    puzzle::PlayOnce(CodeSound("sounds\\book_click.wav"));
}

void CBookPuzzle::PutDown() {
    Book& book = books[held];
    CGameObject& object = *book.object;
    int left = 0, top = 0;
    CornerUnderMouse(&left, &top);
    const int cell = BestCell(left, top);
    if (cell < 0 || !Fits(cell, held)) {
        // A refused book stays held, and its drop point is stored as the start of the glide that
        // Update runs. placed stays 0, so these fields do not mark it as being on the shelf.
        book.placedLeft = int16_t(left);
        book.placedTop = int16_t(top);
        returnTime = 1.0f;
        puzzle::PlayOnce(CodeSound("sounds\\book_wrong.wav"));
        return;
    }
    book.placedLeft = int16_t(kShelfLeft + kCellSize * (cell % kShelfColumns));
    book.placedTop = int16_t(kShelfTop + kCellSize * (cell / kShelfColumns));
    object.position.x = book.placedLeft;
    object.position.y = book.placedTop;
    object.position.z = 0.0f;
    // A book put down before it had grown to full size would stand short of
    // the cells it fills.
    object.scale.x = object.scale.y = 1.0f;
    book.placed = 1;
    book.cell = int16_t(cell);
    // Needs book.cell set first. From here Fits refuses these cells to other books until this one
    // is picked up again.
    FillCells(book, 1);
    held = -1;
    puzzle::PlayOnce(CodeSound("sounds\\book_drop.wav"));
    // Each filled cell belongs to one placed book, so a full shelf means the books on it cover it
    // without gap or overlap.
    if (ShelfFull()) {
        char script[kScriptBuffer];
        GetNodeEvent("books_win", script, sizeof script);
        puzzle::RunOnMainLoop(script);
    }
}

void CBookPuzzle::Update(float dt) {
    CPuzzle::Update(dt);
    if (puzzle::Frozen(*this)) return;
    if (held < 0) return;
    Book& book = books[held];
    CGameObject& object = *book.object;
    const Size size = PictureSize(&object);
    // The position is the full-size picture's corner even at half scale, so half the unscaled size
    // is taken off the home centre.
    const float homeLeft = float(book.homeX - size.width / 2);
    const float homeTop = float(book.homeY - size.height / 2);
    if (returnTime > 0.0f) {
        returnTime -= kGlidePerSecond * dt;
        // The last step sets the exact home values, since returnTime seldom lands on 0 by itself,
        // and only here is the book let go.
        if (returnTime <= 0.0f) {
            returnTime = 0.0f;
            object.scale.x = object.scale.y = kHomeScale;
            object.position.z = 0.0f;
            object.position.x = homeLeft;
            object.position.y = homeTop;
            held = -1;
        } else {
            // The weight of the drop point, falling to 0 at home. Halfway, at 0.5, the book is
            // midway between the two places at scale 0.75.
            const float t = returnTime;
            object.position.x = t * float(book.placedLeft) + (1.0f - t) * homeLeft;
            object.position.y = t * float(book.placedTop) + (1.0f - t) * homeTop;
            object.scale.x = object.scale.y = t + (1.0f - t) * kHomeScale;
        }
        return;
    }
    if (object.scale.x < 1.0f) {
        object.scale.x += kGrowPerSecond * dt;
        object.scale.y += kGrowPerSecond * dt;
        // A frame may overshoot: 0.95 plus 5 times 0.02 gives 1.05, which is cut back to 1.
        if (object.scale.x > 1.0f) object.scale.x = object.scale.y = 1.0f;
    }
    int left = 0, top = 0;
    CornerUnderMouse(&left, &top);
    object.position.x = float(left);
    object.position.y = float(top);
    const int cell = BestCell(left, top);
    // Shows the book snapped to the cell a click would give it. The mouse position was set just
    // above, so where it does not fit it simply follows the mouse.
    if (cell >= 0 && Fits(cell, held)) {
        object.position.x = float(kShelfLeft + kCellSize * (cell % kShelfColumns));
        object.position.y = float(kShelfTop + kCellSize * (cell / kShelfColumns));
    }
}
