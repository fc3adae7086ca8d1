/*
 * Runs two effects on top of the sprite: collecting pulses the scale and then shrinks the item
 * away, and blinking swings the blue tint. Each start method sets a phase that Update advances by
 * elapsed time, and phase 0 means idle.
 */
#include "engine/item.h"

#include <algorithm>

CItem::CItem() { typeTag = kTagItem; }

void CItem::StartCollect() {
    // Collecting cancels a blink, so blue must be restored here or the tint would stay.
    blinkPhase = 0;
    material.diffuse.b = 1.0f;
    collectPhase = 1;
    collectValue = 1.0f;
    position.z = 99.0f;
}

void CItem::StartBlink() {
    blinkPhase = 1;
    blinkValue = 1.0f;
}

void CItem::Update(float dt) {
    CSprite::Update(dt);
    if (collectPhase != 0) {
        const float a = dt * 1.5f;
        // The scale rises to 1.5, falls to 1, rises again, then drops to 0 at double speed, taking
        // about 1.5 of dt in all.
        switch (collectPhase) {
            case 1:
            case 3:
                collectValue += a;
                if (collectValue >= 1.5f) {
                    collectValue = 1.5f;
                    ++collectPhase;
                }
                break;
            case 2:
                collectValue -= a;
                if (collectValue <= 1.0f) {
                    collectValue = 1.0f;
                    collectPhase = 3;
                }
                break;
            case 4:
                collectValue -= 2.0f * a;
                // Fading starts only below full size; 0.5 gives an alpha of 127.
                if (collectValue < 1.0f) alpha = int16_t(std::clamp(TruncToInt(collectValue * 255.0f), 0, 255));
                if (collectValue <= 0.0f) {
                    collectPhase = 0;
                    // Restored for a later Show; the return keeps the spent collectValue from
                    // overwriting the scale.
                    alpha = 255;
                    scale.x = scale.y = 1.0f;
                    Hide();
                    return;
                }
                break;
            default:
                break;
        }
        scale.x = scale.y = collectValue;
    }
    if (blinkPhase != 0) {
        const float b = dt * 2.5f;
        if (blinkPhase % 2 == 1) {
            blinkValue -= b;
            if (blinkValue <= 0.0f) {
                blinkValue = 0.0f;
                ++blinkPhase;
            }
        } else {
            blinkValue += b;
            if (blinkValue >= 1.0f) {
                blinkValue = 1.0f;
                ++blinkPhase;
                // Odd phases lower blue and even ones raise it, so ending after phase 10 makes
                // five blinks and leaves blue at 1.
                if (blinkPhase >= 11) blinkPhase = 0;
            }
        }
        material.diffuse.b = blinkValue;
    }
}

bool CItem::Load(MemFile* file) {
    if (!CSprite::Load(file)) return false;
    ObjectRecord record(file);
    int16_t count = 0;
    if (!record.EnterChunk(kChunkItem, count)) return !record.Failed();
    ChunkFields fields(count);
    (void)(record.ReadI16(partOfSet) && fields.Next() && record.ReadI16(bonusOnly) && fields.Next() &&
           record.ReadI16(required));
    return !record.Failed();
}
