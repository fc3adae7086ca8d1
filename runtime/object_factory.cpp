/*
 * Turns type tags into scene objects and owns them through one vector. CreateObject appends each
 * object it makes, and callers get a plain pointer they must not delete. DeleteAll, also run by
 * the destructor, empties the vector and has the event loop forget an object before freeing it.
 */
#include "runtime/object_factory.h"

#include "engine/anim.h"
#include "engine/bink_object.h"
#include "engine/debug_log.h"
#include "engine/hot_spot.h"
#include "engine/item.h"
#include "engine/path.h"
#include "engine/picture_prefetch.h"
#include "engine/sprite.h"
#include "runtime/event_loop.h"

CObjectFactory::~CObjectFactory() { DeleteAll(); }

CGameObject* CObjectFactory::CreateObject(TypeTag tag) {
    if (objects.size() >= kMaxSceneObjects) {
        // Said once, by the real read, not by a dry read before it.
        if (!GatheringPictures()) DebugLog("CRITICAL ERROR - Max objects per scene exceeded");
        return nullptr;
    }
    CGameObject* object = nullptr;
    switch (tag) {
        case kTagSprite: object = new CSprite(); break;
        case kTagAnim: object = new CAnim(); break;
        case kTagHotSpot: object = new CHotSpot(); break;
        case kTagItem: object = new CItem(); break;
        case kTagPath: object = new CPath(); break;
        case kTagBink: object = new CBinkObject(); break;
        default: return nullptr;
    }
    objects.push_back(object);
    return object;
}

void CObjectFactory::DeleteAll() {
    while (!objects.empty()) {
        CGameObject* object = objects.front();
        // The pointer leaves the vector before the delete, so a destructor that looks at the
        // vector does not meet the dying object.
        objects.erase(objects.begin());
        ForgetScriptObject(object);
        delete object;
    }
}

void CObjectFactory::ForgetScriptObject(const CGameObject* object) {
    if (gEventLoop != nullptr) gEventLoop->ForgetScriptObject(object);
}
