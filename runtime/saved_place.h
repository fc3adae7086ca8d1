// A continued profile's saved place, checked against the content the game
// has when the player goes back to it. A save made with other content (a
// scene it no longer has) would otherwise end "Continue" with the
// cannot-go-on box.
#pragma once

class CGameState;

// When the current profile's last location is a scene that an intact
// install lacks (its archive reads whole and holds no such scene), the place
// is let go in memory only and the player is told: true, and the node goes on
// at its start. The tags, conversations, items, counters and charges stay,
// and nothing is written here. A damaged archive is not judged: the scene's
// switch tells of it.
bool LeaveGoneSavedPlace(CGameState& state);
