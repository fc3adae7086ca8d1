// The walking maze: a figure walked from junction to junction along the
// scene's corridor paths by arrow keys or clicks, turning on the spot first;
// everything but a window around it is dark. The end of an end path runs
// the scene's event.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object_record.h"
#include "runtime/puzzle.h"

class CMaze : public CPuzzle {
public:
    struct MazeSegment {
        int32_t x1 = 0, y1 = 0;
        int32_t x2 = 0, y2 = 0;
        int16_t direction = 0;  // degrees clockwise from up
        int16_t kind = 0;       // 0 normal, 1 start, 2 end
    };

    CMaze();
    ~CMaze() override;

    void Update(float dt) override;
    void Render() override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnKeyDown(uint8_t key) override;
    void OnAction(const char* word, const char* argument) override;
    void Suspend() override;

    static int16_t SegmentDirection(const MazeSegment& segment);
    static int16_t Distance(ObjectPoint p, ObjectPoint q);
    bool CanMove(int direction);
    void StartMove(int direction);

    CGameObject* figure = nullptr;
    CGameObject* glow = nullptr;
    std::vector<std::unique_ptr<MazeSegment>> segments;
    MazeSegment* current = nullptr;
    MazeSegment* chosen = nullptr;
    float heading = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    uint8_t turning = 0;
    int16_t turnSign = 0;
    uint8_t moving = 0;
    int16_t moveDirection = 0;
    uint8_t atPoint = 0;
    float walkingSpeed = 250.0f;
    float turnSpeed = 500.0f;
    int16_t target = 0;
    int16_t targetHeading = 0;

private:
    void FindStartSegment();
    void PlaceSprites();
    void StepTurn(float dt);
    void StepMove(float dt);
    void RunDoneEvent();
    void StartWalkSound();
    void StopWalkSound();
};
