// A loaded profile's saved place, checked against the content the game has.
// A save made with other content (a scene it no longer has, a node above its
// last) would otherwise end every "Continue" with the cannot-go-on box.
#pragma once

#include <string>

class CGameState;

// Moves the current profile to where it can go on when its saved place
// cannot be shown: the start of its node when the scene is gone (the tags
// stay), the start of node 1 when the node is gone (its tags, conversations
// and items belong to that node's file and are cleared). The name, counters,
// tutorial switch and charges stay. Returns what to tell the player, empty
// when nothing changed. Content whose archive cannot be read mends nothing.
std::string MendSavedPlace(CGameState& state);
