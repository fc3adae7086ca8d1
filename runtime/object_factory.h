// The owner of one scene's objects, in creation (file) order: the order the
// scene updates them and, at equal depth, draws them.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/type_tag.h"

class CGameObject;

constexpr size_t kMaxSceneObjects = 1000;

class CObjectFactory {
public:
    CObjectFactory() = default;
    virtual ~CObjectFactory();
    CObjectFactory(const CObjectFactory&) = delete;
    CObjectFactory& operator=(const CObjectFactory&) = delete;

    // A new object of the tag's class, appended; null for a tag that names
    // no object class or when the scene already holds 1000 objects.
    CGameObject* CreateObject(TypeTag tag);
    // Deletes the objects front first; none stays "this" of the main loop.
    void DeleteAll();
    static void ForgetScriptObject(const CGameObject* object);

    std::vector<CGameObject*> objects;
};
