/*
 * Keeps a row of five slots, each naming the bottle that stands there or is sliding in. Two
 * "bottle" actions pick places, StartSwap exchanges the slots at once, and Update then moves the
 * pictures until they catch up. A nonzero slideDistance is the mark of a running slide: it blocks
 * new picks and the interface. The order is checked after each slide, and a solved row runs the
 * event.
 */
#include "puzzles/wine_bottles.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/code_sounds.h"
#include "engine/game_object.h"
#include "engine/names.h"
#include "platform/random.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

constexpr int kPlaces = 5;

// Object names count from 1, so number 0 finds "_bottle1".
CGameObject* BottleObject(int number) {
    if (gCurrentScene == nullptr) return nullptr;
    char bottleName[24];
    std::snprintf(bottleName, sizeof bottleName, "_bottle%d", number + 1);
    return gCurrentScene->FindObject(bottleName, 1, 0);
}

}  // namespace

CWineBottles::CWineBottles() {
    // Shuffles again while the row comes out solved, so the game never opens already won.
    do {
        Shuffle();
    } while (IsSolved());
}

void CWineBottles::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    CopyCut(name, sizeof name, word);
    puzzle::CopyRowText("fsp_wine", text);
    ShowOverlay("scenes\\node15\\items\\vinegar_inv.png");
}

void CWineBottles::Shuffle() {
    bool used[kPlaces] = {};
    for (int place = 0; place < kPlaces; ++place) {
        // Numbers already placed are drawn again, so each bottle appears once.
        int number = platform::Random() % kPlaces;
        while (used[number]) number = platform::Random() % kPlaces;
        used[number] = true;
        WineSlot& slot = slots[place];
        slot.number = int16_t(number);
        slot.bottle = BottleObject(number);
        slot.direction = 0;
        if (slot.bottle != nullptr) slot.bottle->position.x = PlaceX(place);
    }
}

bool CWineBottles::IsSolved() const {
    for (int place = 0; place < kPlaces; ++place)
        if (slots[place].number != place) return false;
    return true;
}

void CWineBottles::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    if (slideDistance != 0.0f || !NamesEqual(word, "bottle")) return;
    const int n = ReadDecimalInt(argument);
    // The scene names places 0..4 only.
    if (n < 0 || n >= kPlaces) return;
    // Picking the same place twice changes nothing; the first pick stays and waits for a different
    // one.
    if (pickCount == 0) {
        firstPick = int16_t(n);
        pickCount = 1;
    } else if (pickCount == 1 && n != firstPick) {
        secondPick = int16_t(n);
        pickCount = 2;
        StartSwap(firstPick, secondPick);
    }
}

void CWineBottles::StartSwap(int a, int b) {
    gap = int16_t(std::abs(a - b));
    slideDistance = float(gap) * 100.0f;
    puzzle::PlayOnce(CodeSound("sounds\\bottle_slide.wav"));
    // Directions belong to the destination, since the bottles are exchanged below. With a = 3 and
    // b = 1, slot 3 gets +1 and receives the bottle that slides right from place 1.
    slots[a].direction = int16_t(a > b ? 1 : -1);
    slots[b].direction = int16_t(a > b ? -1 : 1);
    for (int place : {a, b})
        if (slots[place].bottle != nullptr) slots[place].bottle->position.z = 10.0f;
    // Each place names at once the bottle sliding into it.
    std::swap(slots[a].number, slots[b].number);
    std::swap(slots[a].bottle, slots[b].bottle);
}

void CWineBottles::Update(float dt) {
    CPuzzle::Update(dt);
    if (puzzle::Frozen(*this) || slideDistance == 0.0f) return;
    // Longer slides run faster but still take longer: a gap of 1 covers 100 at 250 (0.4 s), a gap
    // of 4 covers 400 at 550 (about 0.73 s).
    const float speed = float(gap) * 100.0f + 150.0f;
    slideDistance -= speed * dt;
    if (slideDistance > 0.0f) {
        for (WineSlot& slot : slots)
            if (slot.direction != 0 && slot.bottle != nullptr) slot.bottle->position.x += speed * dt * float(slot.direction);
        return;
    }
    // Exactly zero is needed, as other methods compare with it. The bottles are then set on their
    // places, which removes any overshoot of the last step.
    slideDistance = 0.0f;
    for (int place = 0; place < kPlaces; ++place) {
        WineSlot& slot = slots[place];
        if (slot.direction == 0) continue;
        slot.direction = 0;
        if (slot.bottle != nullptr) slot.bottle->position.x = PlaceX(place);
        pickCount = 0;
    }
    if (IsSolved()) puzzle::RunOnMainLoop("event fsp_wine");
}

bool CWineBottles::BlocksInterface() { return slideDistance != 0.0f || CPuzzle::BlocksInterface(); }
