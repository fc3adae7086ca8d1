/*
 * Walks a figure along the scene's path lines, one straight stretch at a time, and runs a scene
 * event at the finish. The constructor cuts the paths into segments and stands the figure on the
 * start. A key or click gives a direction, CanMove leaves a fitting segment in chosen, and
 * StartMove takes it from there and sets the target and the turn. Update then turns first and
 * walks after. Directions are degrees clockwise from up, with y growing downwards.
 */
#include "puzzles/maze.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/code_sounds.h"
#include "engine/display_device.h"
#include "engine/game_object.h"
#include "engine/names.h"
#include "engine/path.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "engine/viewport.h"
#include "engine/window_state.h"
#include "runtime/interface.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
// How close, in pixels, the figure must stand to a segment's end for CanMove to count it as joined
// there; path ends need not meet exactly.
constexpr int kNear = 10;

int16_t Width(const CGameObject* object) {
    const auto* sprite = dynamic_cast<const CSprite*>(object);
    return sprite != nullptr ? sprite->imageWidth : 0;
}

int16_t Height(const CGameObject* object) {
    const auto* sprite = dynamic_cast<const CSprite*>(object);
    return sprite != nullptr ? sprite->imageHeight : 0;
}

bool Horizontal(const CMaze::MazeSegment& s) { return s.direction == 90 || s.direction == 270; }

}  // namespace

CMaze::CMaze() {
    CScene* scene = gCurrentScene;
    if (scene != nullptr) {
        glow = scene->FindObject("maze_glow", 1, 0);
        figure = scene->FindObject("belvina_maze", 1, 0);
    }
    if (figure != nullptr) {
        figure->rotationCentre.x = float(Width(figure) / 2);
        figure->rotationCentre.y = float(Height(figure) / 2);
    }
    // Paths are numbered from 1 and the first missing number ends the search, so a gap hides the
    // paths after it.
    for (int n = 1; scene != nullptr; ++n) {
        CGameObject* object = scene->FindObjectByTag(n, kTagPath);
        if (object == nullptr) break;
        const auto* path = static_cast<const CPath*>(object);
        // A path of n points gives n - 1 segments, and a single point gives none. Each segment is
        // its own heap object, so current and chosen stay valid while the vector grows.
        for (int i = 0; i + 1 < int(path->polygon.size()); ++i) {
            auto segment = std::make_unique<MazeSegment>();
            segment->x1 = path->polygon[size_t(i)].x;
            segment->y1 = path->polygon[size_t(i)].y;
            segment->x2 = path->polygon[size_t(i) + 1].x;
            segment->y2 = path->polygon[size_t(i) + 1].y;
            segment->direction = SegmentDirection(*segment);
            segment->kind = path->pathType;
            segments.push_back(std::move(segment));
        }
    }
    FindStartSegment();
    puzzle::CopyRowText("pc_maze", text);
    ShowOverlay("interface\\keyboard.png");
}

CMaze::~CMaze() { StopWalkSound(); }

// Counts as horizontal once the ends differ by 5 or more in x, so a slightly crooked vertical line
// still reads as vertical: (100,100) to (103,300) differs by 3 and gives 180.
int16_t CMaze::SegmentDirection(const MazeSegment& s) {
    if (std::abs(s.x2 - s.x1) >= 5) return s.x1 < s.x2 ? 90 : 270;
    return s.y1 < s.y2 ? 180 : 0;
}

int16_t CMaze::Distance(ObjectPoint p, ObjectPoint q) {
    const int32_t dx = q.x - p.x, dy = q.y - p.y;
    return int16_t(std::sqrt(float(dx * dx + dy * dy)));
}

void CMaze::FindStartSegment() {
    // Without a start path the figure has nowhere to stand: it stays where
    // it is and every move is refused.
    for (const auto& segment : segments) {
        if (segment->kind != 1) continue;
        current = segment.get();
        x = float(current->x1);
        y = float(current->y1);
        heading = float(current->direction);
        atPoint = 1;
        if (figure != nullptr) figure->rotation.roll = heading * kRadiansPerDegree;
        PlaceSprites();
        return;
    }
}

// x and y are the centre of the figure, while a sprite's position is its top left corner.
void CMaze::PlaceSprites() {
    if (figure != nullptr) {
        figure->position.x = x - float(Width(figure) / 2);
        figure->position.y = y - float(Height(figure) / 2);
    }
    if (glow != nullptr) {
        glow->position.x = x - float(Width(glow) / 2);
        glow->position.y = y - float(Height(glow) / 2);
    }
}

// Besides answering, this sets chosen for StartMove. Between junctions only the current segment's
// axis is open, both ways, so the figure can reverse. At a junction the first segment with one end
// near the figure and the other end lying in direction d wins. After a refusal chosen may hold a
// segment that does not fit, so StartMove belongs only after a true answer.
bool CMaze::CanMove(int d) {
    if (current == nullptr) return false;
    if (atPoint == 0) {
        chosen = current;
        return Horizontal(*current) ? (d == 90 || d == 270) : (d == 0 || d == 180);
    }
    const ObjectPoint p{int32_t(x), int32_t(y)};
    for (const auto& segment : segments) {
        MazeSegment& s = *segment;
        chosen = &s;
        const bool horizontal = Horizontal(s);
        if (Distance(p, {s.x1, s.y1}) < kNear) {
            const bool away = horizontal ? ((s.x2 > s.x1 && d == 90) || (s.x2 < s.x1 && d == 270))
                                         : ((s.y2 > s.y1 && d == 180) || (s.y2 < s.y1 && d == 0));
            if (away) return true;
        } else if (Distance(p, {s.x2, s.y2}) < kNear) {
            const bool away = horizontal ? ((s.x1 > s.x2 && d == 90) || (s.x1 < s.x2 && d == 270))
                                         : ((s.y1 > s.y2 && d == 180) || (s.y1 < s.y2 && d == 0));
            if (away) return true;
        }
    }
    return false;
}

void CMaze::StartMove(int d) {
    if (chosen == nullptr) return;
    current = chosen;
    moveDirection = int16_t(d);
    moving = 1;
    atPoint = 0;
    // The target is the far end along the axis walked; the other coordinate is left alone. On a
    // segment from (100,200) to (300,202), walking right from its start aims for x 300 and keeps y
    // at 200, which kNear still matches to the end at 202.
    switch (d) {
        case 90: target = int16_t(std::max(current->x1, current->x2)); break;
        case 270: target = int16_t(std::min(current->x1, current->x2)); break;
        case 0: target = int16_t(std::min(current->y1, current->y2)); break;
        default: target = int16_t(std::max(current->y1, current->y2)); break;
    }
    // A turn stopped midway leaves the heading anywhere in 0..360; facing the
    // new way already (360 is up too) means no turn at all.
    if (std::fmod(heading, 360.0f) == float(d)) {
        heading = float(d);
        turning = 0;
        return;
    }
    // The short way round; a reversal turns clockwise from up and right,
    // anticlockwise from down and left. Up is 360 when reached clockwise
    // from the left, and turning anticlockwise from up starts at 360. The
    // target stays in 0..360; a turn across up wraps on its way.
    const float delta = std::fmod(float(d) - heading + 720.0f, 360.0f);
    turning = 1;
    float amount = 0.0f;
    // delta is the clockwise way to go. From 270 to 0 it is 90, so the turn runs clockwise to 360.
    // From 0 to 270 it is 270, so the turn runs 90 anticlockwise, with heading restated as 360.
    if (delta < 180.0f || (delta == 180.0f && heading < 180.0f)) {
        turnSign = 1;
        amount = delta;
        float to = heading + delta;
        if (to > 360.0f) to -= 360.0f;
        targetHeading = int16_t(std::lround(to));
    } else {
        turnSign = -1;
        amount = 360.0f - delta;
        float to = heading - amount;
        if (to < 0.0f) {
            if (heading == 0.0f) heading = 360.0f;
            to += 360.0f;
        }
        targetHeading = int16_t(std::lround(to));
    }
    // A half turn takes 180 / 750 = 0.24 seconds, a quarter turn 90 / 500 = 0.18.
    turnSpeed = int(amount) == 180 ? 750.0f : 500.0f;
}

void CMaze::StepTurn(float dt) {
    // What is left of the turn, the way it goes, across up when it must.
    const float step = dt * turnSpeed;
    float left = turnSign > 0 ? float(targetHeading) - heading : heading - float(targetHeading);
    // From 350 clockwise to 90 the plain difference is -260; adding 360 gives the 100 degrees
    // really left.
    if (left < 0.0f) left += 360.0f;
    if (step >= left) {
        heading = targetHeading == 360 && turnSign > 0 ? 0.0f : float(targetHeading);
        turning = 0;
    } else {
        heading += turnSign > 0 ? step : -step;
        if (heading > 360.0f) heading -= 360.0f;
        if (heading < 0.0f) heading += 360.0f;
    }
    if (figure != nullptr) figure->rotation.roll = heading * kRadiansPerDegree;
}

void CMaze::StepMove(float dt) {
    const float step = dt * walkingSpeed;
    bool ended = false;
    switch (moveDirection) {
        case 90:
            x += step;
            ended = x >= float(target);
            if (ended) x = float(target);
            break;
        case 270:
            x -= step;
            ended = x <= float(target);
            if (ended) x = float(target);
            break;
        case 180:
            y += step;
            ended = y >= float(target);
            if (ended) y = float(target);
            break;
        default:
            y -= step;
            ended = y <= float(target);
            if (ended) y = float(target);
            break;
    }
    if (ended) {
        moving = 0;
        atPoint = 1;
    }
    PlaceSprites();
    // Segments of an end path share its kind, so the first one walked to its target, in either
    // direction, finishes the maze.
    if (ended && current != nullptr && current->kind == 2) {
        StopWalkSound();
        RunDoneEvent();
    }
}

void CMaze::RunDoneEvent() {
    char script[1024];
    GetNodeEvent(GetNodeTag("maze1_done") == 0 ? "maze1_done" : "maze2_done", script, sizeof script);
    puzzle::RunOnMainLoop(script);
}

void CMaze::Update(float dt) {
    CPuzzle::Update(dt);
    if (cardState != 0) return;
    // Turning holds the walk back although StartMove has already set moving; the walk begins on
    // the update after the turn ends.
    if (turning != 0) {
        StopWalkSound();
        StepTurn(dt);
    } else if (moving != 0) {
        StartWalkSound();
        StepMove(dt);
    } else {
        StopWalkSound();
    }
}

void CMaze::OnKeyDown(uint8_t key) {
    CPuzzle::OnKeyDown(key);
    int d = -1;
    switch (key) {
        case 'a': d = 270; break;
        case 'd': d = 90; break;
        case 'w': d = 0; break;
        case 's': d = 180; break;
        default: return;
    }
    if (CanMove(d)) StartMove(d);
}

void CMaze::OnLButtonDown(uint16_t px, uint16_t py) {
    CPuzzle::OnLButtonDown(px, py);
    if (cardState != 0) return;
    const int16_t cx = int16_t(px), cy = int16_t(py);
    int dx = 0, dy = 0, horizontal = 0, vertical = 0;
    if (x < float(cx)) {
        dx = int(float(cx) - x);
        horizontal = 90;
    } else if (x > float(cx)) {
        dx = int(x - float(cx));
        horizontal = 270;
    }
    if (y < float(cy)) {
        dy = int(float(cy) - y);
        vertical = 180;
    } else if (y > float(cy)) {
        dy = int(y - float(cy));
        vertical = 0;
    }
    if (dx == 0 && dy == 0) return;
    // The axis with the larger distance is tried first, a tie going to the vertical. From
    // (200,250) a click at (400,300) tries right, then down. An axis with no distance holds 0,
    // which also means up, so secondWanted keeps it from being tried.
    int first = vertical, second = horizontal, secondWanted = dx;
    if (dx > dy) {
        first = horizontal;
        second = vertical;
        secondWanted = dy;
    }
    if (CanMove(first)) {
        StartMove(first);
    } else if (secondWanted != 0 && CanMove(second)) {
        StartMove(second);
    }
}

void CMaze::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    if (!NamesEqual(word, "skip")) return;
    moving = 0;
    StopWalkSound();
    RunDoneEvent();
}

void CMaze::Suspend() {
    CPuzzle::Suspend();
    StopWalkSound();
}

void CMaze::StartWalkSound() {
    // This runs on every walking update, so the playing check keeps the looped sound from being
    // started again each time.
    if (gSoundManager != nullptr && !gSoundManager->IsPlaying(CodeSound("sounds\\metal_walk.wav")))
        gSoundManager->Play(CodeSound("sounds\\metal_walk.wav"), 1, -1, nullptr);
}

void CMaze::StopWalkSound() {
    puzzle::StopSound("metal_walk");
}

void CMaze::Render() {
    platform::Viewport saved;
    const bool known = gDevice != nullptr;
    GetViewport(&saved);
    const platform::Viewport screen{0, 0, 800, 600, 0.0f, 1.0f};
    SetViewport(&screen);
    if (glow != nullptr && gInterface != nullptr) {
        const int32_t w = gScreenWidth, h = gScreenHeight;
        const float gx = glow->position.x, gy = glow->position.y;
        // The four rectangles leave a clear square over the glow. With the glow at (300,200) the
        // dark stops at x 301 and y 201 and resumes at x 555 and y 455.
        const CInterface::TextRect darkness[4] = {
            {-1, -1, int32_t(gx + 1.0f), h + 1},
            {-1, -1, w + 1, int32_t(gy + 1.0f)},
            {int32_t(gx + 255.0f), -1, w + 1, h + 1},
            {-1, int32_t(gy + 255.0f), w + 1, h + 1},
        };
        for (const auto& rect : darkness) gInterface->DrawFadeQuad(255, &rect);
    }
    if (known) SetViewport(&saved);
    CPuzzle::Render();
}
