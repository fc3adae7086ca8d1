// The root of every scene object: name, texts and conditional lists, click
// area, visibility with its looping sound, fades and zooms that report their
// end to whoever waits for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/event_sink.h"
#include "engine/mem_file.h"
#include "engine/object_record.h"
#include "engine/type_tag.h"

struct ObjectVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct ObjectRotation {
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
};

struct ObjectColour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// Only the diffuse red, green and blue are used: the picture's tint.
struct ObjectMaterial {
    ObjectColour diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    ObjectColour ambient{1.0f, 1.0f, 1.0f, 1.0f};
    ObjectColour specular{0.0f, 0.0f, 0.0f, 1.0f};
    ObjectColour emissive{0.0f, 0.0f, 0.0f, 1.0f};
    float power = 5.0f;
};

struct ObjectRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// Fixed tick of object fades, whatever the frame time.
constexpr float kFadeTick = 0.015f;

class CGameObject {
public:
    CGameObject();
    virtual ~CGameObject();
    CGameObject(const CGameObject&) = delete;
    CGameObject& operator=(const CGameObject&) = delete;

    virtual bool Create(const char* imagePath);
    // Draws once at another place; alpha -1 keeps the object's alpha, angle
    // (degrees) 0 keeps its roll.
    virtual void DrawAt(float x, float y, float z, int16_t drawAlpha, float angle);
    virtual void Draw() {}
    virtual void DrawUnder() {}
    virtual void DrawOver() {}
    virtual void Update(float dt);
    virtual void OnClick() {}
    virtual bool HitTest(int16_t x, int16_t y, bool pixelTest, bool mustBeVisible);
    virtual bool PointInside(int16_t x, int16_t y, bool mustBeVisible);
    virtual void BeginDrag(int16_t x, int16_t y);
    virtual void DragTo(int16_t x, int16_t y);
    virtual void ResetScroll(int16_t, int16_t) {}
    // Reads the base record, then calls Create with the name (whose result
    // does not matter: an object without its picture stays and draws
    // nothing). False when the record was damaged.
    virtual bool Load(MemFile* file);
    virtual void UpdateVisibility();
    virtual bool IsVisible() { return visible != 0; }
    virtual void Reserved(uint32_t) {}
    virtual void Hide();
    virtual void Show();
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}
    virtual void MoveBy(int16_t dx, int16_t dy);

    bool HasEvent();
    // Empty when nothing qualifies.
    void GetDescription(std::string& destination, bool useOnly);
    bool GetEvent(std::string* destination, bool useOnly);
    int GetCursor();
    bool GetPolygonPoint(int index, ObjectPoint& point) const;
    void GetPolygonBounds(ObjectRect& rect) const;
    bool PointInPolygon(int32_t x, int32_t y) const;
    virtual void OnPolygonLoaded() {}
    void AddDescription(const char* condition, const char* text);
    void AddEvent(const char* condition, const char* text);
    void AddCursor(const char* condition, const char* text);
    void AddPoint(int32_t x, int32_t y);
    void ClearTexts();
    void ClearCursors();

    // How the script commands start a fade (mode 1 out, 2 in) or a zoom
    // (1 shrinking, 2 growing); `waiter` hears "fade" or "zoom" at the end.
    void StartFade(int16_t mode, int16_t step, SinkRef waiter);
    void StartZoom(int16_t mode, SinkRef waiter);

    ObjectRotation rotation;
    ObjectVector position;
    float dragAnchorX = 0.0f;
    float dragAnchorY = 0.0f;
    ObjectVector rotationCentre;
    ObjectMaterial material;
    int16_t alpha = 255;
    char name[kObjectNameSize] = {};
    // Absent texts are empty.
    std::string description;
    std::string eventScript;
    std::string visibilityCondition;
    std::vector<ObjectEntry> descriptions;
    std::vector<ObjectEntry> events;
    std::vector<ObjectEntry> cursors;
    TypeTag typeTag = 0;
    int16_t width = 0;
    int16_t height = 0;
    uint8_t visible = 0;
    int16_t defaultCursor = 0;
    ObjectRect clickRect;
    ObjectVector scale{1.0f, 1.0f, 1.0f};
    uint8_t reserved = 1;
    SinkRef owner;
    uint8_t locked = 0;
    uint8_t ignoreClicks = 0;
    std::string sound;
    uint8_t soundLoop = 0;
    int16_t soundStartFrame = 0;
    std::vector<ObjectPoint> polygon;
    int16_t polygonCount = 0;
    int16_t fadeMode = 0;
    float fadeAccumulator = 0.0f;
    int16_t fadeStep = 8;
    int16_t zoomMode = 0;
    float zoomValue = 0.0f;
    float zoomSpeed = 5.0f;
    uint8_t trailingFlag = 0;

protected:
    // Tells the waiter; `forget` clears it first, so that a waiter set by
    // whatever the report starts is kept.
    void Report(const char* word, bool forget);
    // Evaluates through the installed runtime; an empty condition holds.
    static bool Holds(const std::string& condition);
};

// A float coordinate as the integer the drawing and hit tests use: truncated
// towards zero, clamped to the 32-bit range (NaN gives 0).
int32_t TruncToInt(float value);
// Rectangle arithmetic done in 64 bits, brought back into the 32-bit range.
int32_t ClampToInt32(int64_t value);
