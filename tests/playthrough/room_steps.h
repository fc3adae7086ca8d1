// Where the puzzle room's puzzles are played (its buttons, and in each
// puzzle's screen what a player clicks, in screen pixels) and a player's
// way through each, from the settled room back to it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "playthrough_harness.h"
#include "puzzles/key_board.h"
#include "puzzles/lock_box.h"
#include "puzzles/maze.h"
#include "puzzles/oil_pressure.h"
#include "puzzles/push_pin.h"
#include "puzzles/script_screens.h"
#include "puzzles/wine_bottles.h"
#include "runtime/node_data.h"
#include "sample_steps.h"

namespace playthrough {

// The room's buttons and its last door.
inline constexpr Point kRoomMaze{245, 172}, kRoomLockBox{555, 172}, kRoomKeys{245, 262}, kRoomWine{555, 262};
inline constexpr Point kRoomOil{245, 352}, kRoomCourse{555, 352}, kRoomBilge{245, 442};
inline constexpr Point kRoomDress{490, 442}, kRoomDrinks{620, 442};
inline constexpr Point kLastDoor{742, 300};

// The maze's walker stands still at a junction.
inline std::function<bool()> WalkerAt(int x, int y) {
    return [x, y] {
        const CMaze* maze = PuzzleIn<CMaze>("node3_maze");
        return maze && maze->atPoint && !maze->moving && !maze->turning && int(maze->x) == x && int(maze->y) == y;
    };
}

// The oil panel's levers.
inline int LeverY(int lever) { return 212 + 50 * lever; }
inline constexpr int kLeverX = 685;

// The wine shelf's places.
inline int PlaceX(int place) { return 72 + 100 * place; }
inline constexpr int kPlaceY = 320;

// The key board: keys lie on the table from x 160, 62 pixels apart; hooks
// take a key when the pointer is a little right of and below them.
inline int KeyX(int key) { return 160 + 62 * key + 15; }
inline constexpr int kKeyY = 470;
inline constexpr int kHookX[10] = {236, 308, 387, 473, 545, 236, 305, 387, 473, 544};
inline constexpr int kHookY[10] = {152, 151, 150, 149, 149, 268, 269, 268, 268, 267};
inline constexpr int kHookKey[10] = {1, 3, 4, 7, 9, 0, 2, 5, 6, 8};  // key index each hook wants

// The course's right spots, step by step.
inline constexpr int kPinX[4] = {528 - 16, 432 - 16, 370 - 16, 306 - 16};
inline constexpr int kPinY[4] = {187 + 72, 165 + 72, 166 + 72, 192 + 72};

// A way through the lock box: for each number, the endpoint it starts from
// and the cells it is laid through, each with the middle of its picture.
struct BoxCell {
    int face, cell, x, y;
};
struct BoxPath {
    int number;
    BoxCell from;
    std::vector<BoxCell> through;
};
inline const std::vector<BoxPath> kBoxPaths = {
        {1, {0, 12, 495, 345},
         {{0, 13, 532, 320}, {0, 14, 565, 299}, {0, 9, 567, 257}, {0, 4, 570, 216}, {2, 24, 533, 189}, {2, 19, 496, 166}, {2, 14, 456, 147}, {2, 9, 419, 125}, {2, 4, 382, 107}, {2, 3, 345, 127}, {2, 2, 308, 146}, {2, 7, 344, 167}, {2, 6, 305, 188}, {2, 5, 265, 209}}},
        {2, {0, 20, 419, 477},
         {{0, 15, 419, 436}, {1, 19, 378, 438}, {1, 24, 378, 478}, {1, 23, 342, 453}, {1, 22, 305, 427}, {1, 17, 304, 388}, {1, 16, 268, 364}}},
        {3, {1, 8, 340, 328},
         {{1, 3, 339, 285}, {1, 4, 378, 309}, {0, 0, 420, 306}, {0, 1, 460, 282}, {0, 2, 497, 260}, {2, 22, 460, 232}, {2, 17, 422, 210}, {2, 18, 458, 188}, {2, 13, 420, 167}}},
        {4, {1, 13, 340, 372},
         {{1, 14, 378, 397}, {1, 9, 378, 353}, {0, 5, 419, 352}, {0, 6, 459, 327}, {0, 7, 496, 303}, {0, 8, 534, 279}, {0, 3, 536, 236}}},
        {5, {1, 20, 237, 379},
         {{1, 15, 237, 341}, {1, 10, 231, 299}, {1, 5, 230, 260}, {1, 6, 265, 281}, {1, 7, 302, 304}, {1, 2, 299, 260}, {2, 10, 302, 232}, {2, 15, 342, 256}, {2, 20, 382, 280}}},
};

inline int16_t BoxCellValue(BoxCell c) {
    const CLockBox* box = PuzzleIn<CLockBox>("node3_lockbox");
    return box ? box->cells[c.face][c.cell].value : -1;
}

// The bilge pump's levers: two buttons each, "left" first, 100 pixels apart.
inline constexpr int kLeverX0 = 100;
inline constexpr int kPumpLeverY = 112;
inline constexpr int kCheckX = 730, kCheckY = 482;

// The dress-up's racks (the third holds the blue pieces) and the scarf.
inline constexpr int kThirdRackX = 250;
inline constexpr int kHatY = 137, kCoatY = 267, kShoesY = 382;
inline constexpr int kScarfX = 600, kScarfY = 127;
inline constexpr int kWornScarfX = 400, kWornScarfY = 222;

// The drink cart's bottles and garnishes.
inline constexpr Point kGin{120, 317}, kVermouth{340, 317}, kBrandy{450, 317}, kLime{530, 132};

// Back in the room with the puzzle's tag set, its fade over (its entry
// event may still have something to say).
inline std::function<bool()> RoomWith(const char* tag) {
    return [tag] { return ArrivedIn("node3_room")() && GetNodeTag(tag) == 1; };
}

// From the maze's start to the step out of its way out.
inline Script& WalkToTheWayOut(Script& script) {
    return script.Key(platform::vk::Right)
        .Until("at the first corner", WalkerAt(300, 150), kSteps)
        .Key(platform::vk::Down)
        .Until("at the crossing", WalkerAt(300, 300), kSteps)
        .Key(platform::vk::Right)
        .Until("at the second corner", WalkerAt(550, 300), kSteps)
        .Key(platform::vk::Up)
        .Until("below the way out", WalkerAt(550, 180), kSteps)
        .Key(platform::vk::Right);
}

inline Script& WalkTheMaze(Script& script) {
    EnterPuzzle<CMaze>(script, kRoomMaze.x, kRoomMaze.y, "node3_maze");
    return WalkToTheWayOut(script).Until("out of the maze, back in the room", RoomWith("maze1_done"), 2 * kSteps);
}

// Each lever flips three rows; all four darken them all.
inline Script& SolveTheOilPanel(Script& script) {
    EnterPuzzle<COilPressure>(script, kRoomOil.x, kRoomOil.y, "node3_oil");
    for (int lever = 0; lever < 4; ++lever)
        script.Until("the panel is still", [] { return Settled() || SettledIn("node3_room")(); }, kSteps)
            .Click(kLeverX, LeverY(lever))
            .Frames(1);
    return script.Until("the panel solved, back in the room", RoomWith("oil_done"), 2 * kSteps);
}

// The bottles put in order one place at a time, each by a swap with the
// place that holds the bottle it wants.
inline Script& SortTheWine(Script& script) {
    EnterPuzzle<CWineBottles>(script, kRoomWine.x, kRoomWine.y, "node3_wine");
    for (int place = 0; place < 4; ++place) {
        const auto from = [place]() -> std::optional<int> {
            const CWineBottles* wine = PuzzleIn<CWineBottles>("node3_wine");
            if (!wine || wine->slots[place].number == place) return std::nullopt;
            for (int other = place + 1; other < 5; ++other)
                if (wine->slots[other].number == place) return other;
            return std::nullopt;
        };
        const auto still = [] {
            const CWineBottles* wine = PuzzleIn<CWineBottles>("node3_wine");
            return (Settled() && wine && wine->slideDistance == 0.0f) || SettledIn("node3_room")();
        };
        script.Until("the shelf is still", still, 2 * kSteps)
            .ClickAt("place " + std::to_string(place), [place, from]() -> std::optional<Point> {
                if (!from()) return std::nullopt;
                return Point{PlaceX(place), kPlaceY};
            })
            .Until("the place picked",
                   [from] {
                       const CWineBottles* wine = PuzzleIn<CWineBottles>("node3_wine");
                       return !from() || (Settled() && wine && wine->pickCount == 1);
                   },
                   kSteps)
            .ClickAt("the place with its bottle", [from]() -> std::optional<Point> {
                const std::optional<int> other = from();
                if (!other) return std::nullopt;
                return Point{PlaceX(*other), kPlaceY};
            })
            .Frames(1)
            .Until("the bottles swapped", still, 2 * kSteps);
    }
    return script.Until("the bottles in order, back in the room", RoomWith("wine_done"), 2 * kSteps);
}

// Steps a test may add inside a loop of steps, given the loop's index.
using StepHook = std::function<void(Script&, int)>;

// Every key on the hook of its colour, on a board that is up.
inline Script& KeysOnTheirHooks(Script& script, const StepHook& beforeDrop = {}, const StepHook& afterHang = {}) {
    for (int hook = 0; hook < 10; ++hook) {
        const int key = kHookKey[hook];
        script.Click(KeyX(key), kKeyY)
            .Until("key " + std::to_string(key + 1) + " held",
                   [key] {
                       const CKeyBoard* keys = PuzzleIn<CKeyBoard>("node3_keys");
                       return keys && keys->heldKey == key;
                   },
                   kSteps);
        if (beforeDrop) beforeDrop(script, hook);
        script.Click(kHookX[hook] + 20, kHookY[hook] + 40)
            .Until("key " + std::to_string(key + 1) + " on hook " + std::to_string(hook),
                   [hook, key] {
                       if (hook == 9) return GetNodeTag("keys_done") == 1;
                       const CKeyBoard* keys = PuzzleIn<CKeyBoard>("node3_keys");
                       return keys && keys->heldKey == -1 && keys->hookKeys[hook] == key;
                   },
                   kSteps);
        if (afterHang) afterHang(script, hook);
    }
    return script;
}

inline Script& HangTheKeys(Script& script) {
    EnterPuzzle<CKeyBoard>(script, kRoomKeys.x, kRoomKeys.y, "node3_keys");
    KeysOnTheirHooks(script);
    return script.Until("the board solved, back in the room", RoomWith("keys_done"), 2 * kSteps);
}

// The one right pin of each step, on a course that is up and clear.
inline Script& PinTheCourse(Script& script, const StepHook& afterPin = {}) {
    for (int step = 0; step < 4; ++step) {
        script.Click(kPinX[step], kPinY[step])
            .Until("pin " + std::to_string(step + 1),
                   [step] {
                       const CPushPin* course = PuzzleIn<CPushPin>("node3_course");
                       return !course || course->pickCount >= step + 1;
                   },
                   kSteps);
        if (afterPin) afterPin(script, step);
    }
    return script;
}

inline Script& PlotTheCourse(Script& script) {
    EnterPuzzle<CPushPin>(script, kRoomCourse.x, kRoomCourse.y, "node3_course");
    PinTheCourse(script);
    return script.Until("the course plotted, back in the room", RoomWith("course_done"), 2 * kSteps);
}

// Each number's path dragged cell by cell, in a box that is up.
inline Script& LayTheBoxPaths(Script& script, const StepHook& beforeRelease = {}) {
    for (const BoxPath& path : kBoxPaths) {
        const int number = path.number;
        script.Until("ready for path " + std::to_string(number), SettledIn("node3_lockbox"), kSteps)
            .Press(path.from.x, path.from.y)
            .Until("drawing " + std::to_string(number),
                   [number] {
                       const CLockBox* box = PuzzleIn<CLockBox>("node3_lockbox");
                       return box && box->drawingNumber == number;
                   },
                   kSteps);
        for (const BoxCell& cell : path.through)
            script.Move(cell.x, cell.y)
                .Until("path " + std::to_string(number) + " through " + std::to_string(cell.face) + "/" +
                           std::to_string(cell.cell),
                       [cell, number] { return BoxCellValue(cell) == number; }, kSteps);
        if (beforeRelease) beforeRelease(script, number);
        const BoxCell last = path.through.back();
        script.Release(last.x, last.y)
            .Until("path " + std::to_string(number) + " laid",
                   [number] {
                       const CLockBox* box = PuzzleIn<CLockBox>("node3_lockbox");
                       return (box && box->drawingNumber == 0) || (number == 5 && GetNodeTag("lockbox_done") == 1);
                   },
                   kSteps);
    }
    return script;
}

inline Script& OpenTheLockBox(Script& script) {
    EnterPuzzle<CLockBox>(script, kRoomLockBox.x, kRoomLockBox.y, "node3_lockbox");
    LayTheBoxPaths(script);
    return script.Until("the box open, back in the room", RoomWith("lockbox_done"), 2 * kSteps);
}

// The first tank, filled by the room: 5 0 0 becomes 2 3 0, then 2 1 2, then
// 4 1 0, which the check takes. The pump is up.
inline Script& PullTheBilgeLevers(Script& script) {
    const struct {
        int x;
        int16_t court, bath, shower;
    } pulls[] = {{kLeverX0 + 100, 2, 3, 0}, {kLeverX0 + 440 + 100, 2, 1, 2}, {kLeverX0 + 220, 4, 1, 0}};
    for (const auto& pull : pulls) {
        script.Click(pull.x + 47, kPumpLeverY)
            .Until("poured to " + std::to_string(pull.court) + " " + std::to_string(pull.bath) + " " +
                       std::to_string(pull.shower),
                   [pull] {
                       return SettledIn("node3_bilge")() && GetNodeTag("court_level") == pull.court &&
                              GetNodeTag("bath_level") == pull.bath && GetNodeTag("shower_level") == pull.shower;
                   },
                   4 * kSteps);
    }
    return script;
}

inline Script& GoToTheBilgePump(Script& script) {
    return script.Until("free to go to the pump", Settled, kSteps)
        .Click(kRoomBilge.x, kRoomBilge.y)
        .Until("the bilge pump", [] { return SettledIn("node3_bilge")() && PuzzleIn<CBilgePump>("node3_bilge"); },
               2 * kSteps);
}

inline Script& PumpTheBilge(Script& script) {
    PullTheBilgeLevers(GoToTheBilgePump(script));
    return script.Click(kCheckX, kCheckY).Until("the pump passed, back in the room", RoomWith("bilge_done"), 2 * kSteps);
}

// The figure all in blue: the third hat, coat and shoes.
inline Script& DressTheFigure(Script& script) {
    EnterPuzzle<CDressUp>(script, kRoomDress.x, kRoomDress.y, "node3_dress")
        .Click(kThirdRackX, kHatY)
        .Until("the hat on", [] { return Settled() && GetNodeTag("dress_hat") == 3; }, kSteps)
        .Click(kThirdRackX, kCoatY)
        .Until("the coat on", [] { return Settled() && GetNodeTag("dress_coat") == 3; }, kSteps)
        .Click(kThirdRackX, kShoesY);
    return script.Until("dressed, back in the room", RoomWith("dress_done"), 2 * kSteps);
}

// Gin, vermouth and brandy, with lime.
inline Script& MixTheDrink(Script& script) {
    // Mara gives her order as the cart comes up; her voice would end the row
    // only in real time, so it is read and clicked on, as a player does.
    script.Until("free to go to the cart", Settled, kSteps)
        .Click(kRoomDrinks.x, kRoomDrinks.y)
        .Until("Mara's order", [] { return LineShown() != ""; }, 2 * kSteps)
        .Click(400, 460);
    ReadTheCard<CDrinkCart>(script, "node3_drinks");
    int level = 0;
    for (const Point& bottle : {kGin, kVermouth, kBrandy}) {
        ++level;
        script.Click(bottle.x, bottle.y)
            .Until("poured " + std::to_string(level),
                   [level] { return Settled() && GetNodeTag("drink_level") == level; }, kSteps);
    }
    return script.Click(kLime.x, kLime.y).Until("the drink mixed, back in the room", RoomWith("drinks_done"), 2 * kSteps);
}

}  // namespace playthrough
