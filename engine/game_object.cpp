/*
 * Keeps the state that scene objects share: a record fills it, fades and zooms change it over
 * time, the pointer is tested against it, and callers ask it which text, event or cursor applies
 * now. StartFade and StartZoom set a mode and store the waiter; Update then moves alpha or scale
 * to the end, clears the mode and reports through owner. Both effects use that one owner, so
 * starting either replaces the other's waiter. Conditions are evaluated by the installed services,
 * and without services only empty conditions hold.
 */
#include "engine/game_object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/object_services.h"
#include "engine/sound_manager.h"
#include "engine/text_util.h"

namespace {

// Swapped by SetObjectServices and not deleted here, so whoever installs the services keeps them
// alive while they are installed.
CObjectServices* gObjectServices = nullptr;

// Load passes an object's own name to Create, so source may be the destination itself, which is
// left as it is. A null source gives an empty name, and a longer one is cut to kObjectNameSize - 1
// characters, which leaves room for the terminator.
void CopyName(char (&destination)[kObjectNameSize], const char* source) {
    if (destination == source) return;
    size_t length = source ? strnlen(source, kObjectNameSize - 1) : 0;
    std::memmove(destination, source ? source : "", length);
    destination[length] = '\0';
}

// Coordinates from records may be anything; wrap instead of overflowing.
int32_t AddWrapped(int32_t value, int32_t delta) { return int32_t(uint32_t(value) + uint32_t(delta)); }

}  // namespace

CObjectServices* GetObjectServices() { return gObjectServices; }

// Returns the services installed before, so a caller can put them back afterwards.
CObjectServices* SetObjectServices(CObjectServices* services) {
    CObjectServices* before = gObjectServices;
    gObjectServices = services;
    return before;
}

int32_t TruncToInt(float value) {
    // Only NaN differs from itself, and converting it to an integer would be undefined.
    if (!(value == value)) return 0;
    // This is the largest float below 2^31; the next one up no longer fits in an int32_t, so the
    // limits are handled before the cast.
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

int32_t ClampToInt32(int64_t value) {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

CGameObject::CGameObject() = default;

CGameObject::~CGameObject() {
    ClearTexts();
    ClearCursors();
}

bool CGameObject::Holds(const std::string& condition) {
    if (condition.empty()) return true;
    CObjectServices* services = GetObjectServices();
    return services && services->EvalCondition(condition.c_str());
}

void CGameObject::Report(const char* word, bool forget) {
    // The call goes through a copy, so code that the report starts may assign owner, for example
    // through StartFade, without changing the sink in use.
    SinkRef waiter = owner;
    if (forget) owner.Reset();
    waiter.Report(word);
}

// The base has no picture to load: it keeps the path as its name and returns false.
bool CGameObject::Create(const char* imagePath) {
    CopyName(name, imagePath);
    return false;
}

// Lends the object other values for one virtual Draw and then puts them back. The visible field is
// set directly instead of through Show and Hide, which would start or stop the looping sound.
void CGameObject::DrawAt(float x, float y, float z, int16_t drawAlpha, float angle) {
    const uint8_t savedVisible = visible;
    const ObjectVector savedPosition = position;
    const int16_t savedAlpha = alpha;
    const float savedRoll = rotation.roll;
    if (drawAlpha != -1) alpha = drawAlpha;
    // Degrees become radians, so 90 gives about 1.5708; the angle replaces the roll and is not
    // added to it.
    if (angle != 0.0f) rotation.roll = angle * 0.017453292f;
    position = {x, y, z};
    visible = 1;
    Draw();
    visible = savedVisible;
    position = savedPosition;
    alpha = savedAlpha;
    rotation.roll = savedRoll;
}

void CGameObject::Update(float dt) {
    if (fadeMode != 0) {
        // A step that cannot reach the end goes the whole way at once, so a
        // script waiting for the fade is not left waiting.
        const int step = fadeStep > 0 ? fadeStep : 255;
        // Time is spent in whole ticks and the rest is carried over: a dt of 0.05 makes three
        // steps and leaves 0.005. With the default step of 8, a fade from 255 ends on the 32nd
        // tick, after 0.48.
        fadeAccumulator += dt;
        while (fadeAccumulator >= kFadeTick) {
            fadeAccumulator -= kFadeTick;
            if (fadeMode == 1) {
                const int next = alpha - step;
                alpha = int16_t(std::clamp(next, 0, 255));
                if (next <= 0) {
                    alpha = 0;
                    Hide();
                    // The mode is cleared before the report, so a fade that the waiter starts in
                    // reply is not wiped out. The return leaves a running zoom to the next Update.
                    fadeMode = 0;
                    Report("fade", false);
                    return;
                }
            } else {
                const int next = alpha + step;
                alpha = int16_t(std::clamp(next, 0, 255));
                if (next >= 255) {
                    alpha = 255;
                    fadeMode = 0;
                    Report("fade", false);
                    return;
                }
            }
        }
    }
    if (zoomMode == 2) {
        // Likewise a speed that cannot reach the end ends the zoom now.
        zoomValue = zoomSpeed > 0.0f ? zoomValue + dt * zoomSpeed : 1.0f;
        // Unlike the fade, a zoom follows dt directly. At the default speed of 5, growing from
        // 0.001 to 1 takes about 0.2 of dt.
        if (zoomValue >= 1.0f) {
            scale.x = scale.y = 1.0f;
            zoomMode = 0;
            Report("zoom", false);
        } else {
            scale.x = scale.y = zoomValue;
        }
    } else if (zoomMode == 1) {
        zoomValue = zoomSpeed > 0.0f ? zoomValue - dt * zoomSpeed : 0.0f;
        if (zoomValue <= 0.0f) {
            // The object goes back to full size as it is hidden, so a later Show does not bring it
            // back shrunk to nothing.
            scale.x = scale.y = 1.0f;
            zoomMode = 0;
            Hide();
            Report("zoom", false);
        } else {
            scale.x = scale.y = zoomValue;
        }
    }
}

// Jumps to the start of the fade whatever the current alpha is: 255 for mode 1, otherwise 0. A
// fade-out shows the object too, and a waiter that is replaced here gets no report.
void CGameObject::StartFade(int16_t mode, int16_t step, SinkRef waiter) {
    fadeMode = mode;
    alpha = mode == 1 ? 255 : 0;
    fadeStep = step;
    fadeAccumulator = 0.0f;
    Show();
    owner = std::move(waiter);
}

void CGameObject::StartZoom(int16_t mode, SinkRef waiter) {
    zoomMode = mode;
    zoomValue = scale.x = scale.y = mode == 1 ? 1.0f : 0.001f;
    Show();
    owner = std::move(waiter);
}

bool CGameObject::HitTest(int16_t, int16_t, bool, bool) { return false; }

// A polygon takes precedence over clickRect, which is then not consulted. An object with neither
// is not hit, nor is one tagged kTagPath.
bool CGameObject::PointInside(int16_t x, int16_t y, bool mustBeVisible) {
    if (clickRect.Empty() && polygon.empty()) return false;
    if (mustBeVisible && !IsVisible()) return false;
    if (typeTag == kTagPath) return false;
    if (!polygon.empty()) return PointInPolygon(x, y);
    // The right and bottom edges lie outside: a rectangle from 10 to 20 holds 10 to 19, so
    // adjoining areas do not both claim a point.
    return x >= clickRect.left && x < clickRect.right && y >= clickRect.top && y < clickRect.bottom;
}

// Counts the edges crossed by a ray from the point towards larger x; an odd count means inside.
// For the square (0,0), (10,0), (10,10), (0,10) and the point (5,5), only the edge at x = 10
// counts, so the point is inside.
bool CGameObject::PointInPolygon(int32_t x, int32_t y) const {
    const size_t n = polygon.size();
    if (n == 0) return false;
    int counter = 0;
    ObjectPoint p1 = polygon[0];
    for (size_t i = 1; i <= n; ++i) {
        // At i equal to n the index wraps to 0, which closes the outline from the last point to
        // the first.
        const ObjectPoint p2 = polygon[i % n];
        // The lower y is excluded and the higher included, so a corner where the outline passes
        // through the ray's height is counted once, not twice. Horizontal edges drop out, which
        // also keeps the divisor below from being zero.
        if (y > std::min(p1.y, p2.y) && y <= std::max(p1.y, p2.y) && x <= std::max(p1.x, p2.x) && p1.y != p2.y) {
            // Two 33-bit differences multiplied need more than 64 bits; the
            // division truncates towards zero like the 32-bit one.
            __extension__ typedef __int128 Wide;
            const Wide cross = (Wide(y) - p1.y) * (Wide(p2.x) - p1.x) / (Wide(p2.y) - p1.y) + p1.x;
            if (p1.x == p2.x || x <= cross) ++counter;
        }
        p1 = p2;
    }
    return (counter & 1) != 0;
}

void CGameObject::BeginDrag(int16_t x, int16_t y) {
    dragAnchorX = x;
    dragAnchorY = y;
}

void CGameObject::DragTo(int16_t x, int16_t y) {
    if (!locked) {
        position.x += float(x) - dragAnchorX;
        position.y += float(y) - dragAnchorY;
    }
    // The anchor follows the pointer even while the object is locked, so unlocking it during a
    // drag does not make it jump.
    dragAnchorX = x;
    dragAnchorY = y;
}

bool CGameObject::Load(MemFile* file) {
    ObjectRecord record(file);
    int16_t count = 0;
    bool ok = record.ReadI16(count);
    // A count outside 0 to kBaseRecordFields is taken as a full record, and an unreadable count as
    // no fields at all.
    const int fields = !ok ? 0 : (count < 0 || count > kBaseRecordFields) ? kBaseRecordFields : count;
    bool scaleMarked = false;
    // Each step reads field i when the count reaches it; the first failure
    // ends the record.
    int i = 0;
    // The sequence of reads below is the record's layout, so their order must not change. A count
    // of 3 reads the name, the description and position.x, and the other fields keep their values.
    auto want = [&]() { return ok && ++i <= fields; };
    auto read = [&](bool result) { ok = result; };
    if (want()) read(record.ReadName(name));
    if (want()) read(record.ReadString(description));
    if (want()) read(record.ReadFloat(position.x));
    if (want()) read(record.ReadFloat(position.y));
    if (want()) read(record.ReadFloat(position.z));
    if (want()) read(record.ReadFloat(rotation.yaw));
    if (want()) read(record.ReadFloat(rotation.pitch));
    if (want()) read(record.ReadFloat(rotation.roll));
    if (want()) read(record.ReadI32(clickRect.left));
    if (want()) read(record.ReadI32(clickRect.top));
    if (want()) read(record.ReadI32(clickRect.right));
    if (want()) read(record.ReadI32(clickRect.bottom));
    if (want()) read(record.ReadString(eventScript));
    if (want()) read(record.ReadList(descriptions));
    if (want()) read(record.ReadList(events));
    if (want()) {
        // The y and z scales come later in the record, as fields 18 and 19, and -1 marks them as
        // not given. A record that ends at field 16 with an x scale of 0.5 gets 0.5 for all three.
        scale.y = scale.z = -1.0f;
        scaleMarked = true;
        read(record.ReadFloat(scale.x));
    }
    if (want()) read(record.ReadString(visibilityCondition));
    if (want()) read(record.ReadFloat(scale.y));
    if (want()) read(record.ReadFloat(scale.z));
    if (want()) read(record.ReadU8(reserved));
    if (want()) read(record.ReadU8(locked));
    if (want()) read(record.ReadU8(ignoreClicks));
    if (want()) read(record.ReadString(sound));
    if (want()) read(record.ReadU8(soundLoop));
    if (want()) read(record.ReadI16(soundStartFrame));
    if (want()) read(record.ReadI16(defaultCursor));
    if (want()) read(record.ReadList(cursors));
    if (want()) {
        read(record.ReadPolygon(polygon));
        polygonCount = int16_t(std::min<size_t>(polygon.size(), INT16_MAX));
    }
    if (want()) read(record.ReadU8(trailingFlag));
    if (!polygon.empty()) OnPolygonLoaded();
    if (scaleMarked) {
        if (scale.y == -1.0f) scale.y = scale.x;
        if (scale.z == -1.0f) scale.z = scale.x;
    }
    // Reached after a damaged record too, with whatever was read before the failure, and after the
    // polygon hook and the scale defaults, so an override finds both settled.
    Create(name);
    return ok && !record.Failed();
}

void CGameObject::UpdateVisibility() {
    if (Holds(visibilityCondition))
        Show();
    else
        Hide();
}

void CGameObject::Show() {
    visible = 1;
    // Show may be called on an object that is already visible; the IsPlaying test keeps its sound
    // from starting over. Sounds without soundLoop do not follow visibility.
    if (gSoundManager && soundLoop && !sound.empty() && !gSoundManager->IsPlaying(sound.c_str()))
        gSoundManager->Play(sound.c_str(), 1, -1, nullptr);
}

void CGameObject::Hide() {
    visible = 0;
    if (gSoundManager && soundLoop && !sound.empty()) gSoundManager->Stop(sound.c_str());
}

// Moves the click area along with the position, so pointer tests still match the picture. An empty
// rectangle is left alone.
void CGameObject::MoveBy(int16_t dx, int16_t dy) {
    position.x += dx;
    position.y += dy;
    if (!clickRect.Empty()) {
        clickRect.left = AddWrapped(clickRect.left, dx);
        clickRect.right = AddWrapped(clickRect.right, dx);
        clickRect.top = AddWrapped(clickRect.top, dy);
        clickRect.bottom = AddWrapped(clickRect.bottom, dy);
    }
    for (ObjectPoint& point : polygon) {
        point.x = AddWrapped(point.x, dx);
        point.y = AddWrapped(point.y, dy);
    }
}

// Gives the answer GetEvent gives with useOnly false, without copying a text. A plain eventScript
// settles it before any condition is evaluated.
bool CGameObject::HasEvent() {
    if (!eventScript.empty()) return true;
    for (const ObjectEntry& entry : events)
        if (Holds(entry.condition)) return true;
    return false;
}

namespace {

// The first entry whose condition holds, skipping entries without "use"
// when only those are asked for.
const ObjectEntry* FirstHolding(const std::vector<ObjectEntry>& entries, bool useOnly,
                                bool (*holds)(const std::string&)) {
    for (const ObjectEntry& entry : entries) {
        if (useOnly && !ContainsNoCase(entry.condition.c_str(), "use")) continue;
        // List order is priority. The pointer refers into the caller's list and holds only until
        // that list changes.
        if (holds(entry.condition)) return &entry;
    }
    return nullptr;
}

}  // namespace

// The first qualifying entry wins over the plain description, even when its own text is empty.
// With useOnly there is no fallback.
void CGameObject::GetDescription(std::string& destination, bool useOnly) {
    if (const ObjectEntry* entry = FirstHolding(descriptions, useOnly, &CGameObject::Holds))
        destination = entry->text;
    else if (!useOnly)
        destination = description;
    else
        destination.clear();
}

// The destination may be null when only the answer matters; otherwise it is cleared when nothing
// is found. The plain eventScript serves only when no entry holds and useOnly is false.
bool CGameObject::GetEvent(std::string* destination, bool useOnly) {
    const std::string* found = nullptr;
    if (const ObjectEntry* entry = FirstHolding(events, useOnly, &CGameObject::Holds))
        found = &entry->text;
    else if (!useOnly && !eventScript.empty())
        found = &eventScript;
    if (!found) {
        if (destination) destination->clear();
        return false;
    }
    if (destination) *destination = *found;
    return true;
}

int CGameObject::GetCursor() {
    for (const ObjectEntry& entry : cursors)
        if (Holds(entry.condition)) {
            // Text that does not start with a number gives cursor 0, and values are held to 16
            // bits, so "70000" gives 32767.
            const long value = std::strtol(entry.text.c_str(), nullptr, 10);
            return int(std::clamp<long>(value, INT16_MIN, INT16_MAX));
        }
    return defaultCursor;
}

// When the index is out of range, point is left untouched.
bool CGameObject::GetPolygonPoint(int index, ObjectPoint& point) const {
    if (index < 0 || size_t(index) >= polygon.size()) return false;
    point = polygon[size_t(index)];
    return true;
}

void CGameObject::GetPolygonBounds(ObjectRect& rect) const {
    // The start values give exact bounds for coordinates from 0 to 9999. Without points they are
    // returned unchanged, and Empty() is true for such a rectangle.
    rect = {9999, 9999, 0, 0};
    for (const ObjectPoint& point : polygon) {
        rect.left = std::min(rect.left, point.x);
        rect.top = std::min(rect.top, point.y);
        rect.right = std::max(rect.right, point.x);
        rect.bottom = std::max(rect.bottom, point.y);
    }
}

// Entries are tried in the order they were added. A null condition becomes an empty one, which
// holds, so without useOnly nothing added after it is reached.
void CGameObject::AddDescription(const char* condition, const char* text) {
    descriptions.push_back({condition ? condition : "", text ? text : ""});
}

void CGameObject::AddEvent(const char* condition, const char* text) {
    events.push_back({condition ? condition : "", text ? text : ""});
}

void CGameObject::AddCursor(const char* condition, const char* text) {
    cursors.push_back({condition ? condition : "", text ? text : ""});
}

void CGameObject::AddPoint(int32_t x, int32_t y) {
    polygon.push_back({x, y});
    // The count stops at 32767 while the polygon keeps every point; the hit test goes by the
    // polygon's own size.
    polygonCount = int16_t(std::min<size_t>(polygon.size(), INT16_MAX));
}

void CGameObject::ClearTexts() {
    descriptions.clear();
    events.clear();
}

void CGameObject::ClearCursors() { cursors.clear(); }
