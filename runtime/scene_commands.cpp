/*
 * Carries out the script commands that act on the current scene, its objects, the screen fade and
 * the loader. The table at the end ties each word to a handler, which gets the calling event loop
 * and a record of text arguments. A handler returns true to let the script go on and false to hold
 * it; one that starts something to wait for passes the loop along as the one to be told of the
 * end. When the target is not found the fade, zoom and play handlers return true, since nothing
 * would ever report back.
 */
#include "runtime/scene_commands.h"

#include <cstring>

#include "engine/anim.h"
#include "engine/bink_object.h"
#include "engine/game_object.h"
#include "engine/names.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/loader.h"
#include "runtime/puzzle.h"
#include "runtime/scene.h"

namespace {

// The n-th object of the current scene matching the text.
CGameObject* Match(const char* text, int n = 1) {
    // Type 0 accepts any kind of object, so callers that need one kind check the tag themselves.
    return gCurrentScene != nullptr ? gCurrentScene->FindObject(text, n, 0) : nullptr;
}

// A count argument; absent means 1.
int CountArgument(const char* text) { return text[0] == '\0' ? 1 : ReadDecimalInt(text); }

bool Hide(CEventLoop& loop, const EventRecord& record) {
    // Without a script object "this" names nothing, not an object called so.
    if (NamesEqual(record.first, "this")) {
        if (CGameObject* self = loop.GetScriptObject()) self->Hide();
        return true;
    }
    // The second argument picks among several matches: "door" with 2 hides the second object whose
    // name contains "door". A count of 0 or less matches nothing.
    if (CGameObject* object = Match(record.first, CountArgument(record.second))) object->Hide();
    return true;
}

bool Show(CEventLoop&, const EventRecord& record) {
    // The word "this" has no special meaning here; it is looked up like any other name.
    if (CGameObject* object = Match(record.first, CountArgument(record.second))) object->Show();
    return true;
}

CBinkObject* VideoNamed(const char* text) {
    CGameObject* object = Match(text);
    // The cast is valid only for this tag. The tag is checked on the first match alone: if that is
    // a sprite the result is null, even when a video of a similar name comes later.
    return object != nullptr && object->typeTag == kTagBink ? static_cast<CBinkObject*>(object) : nullptr;
}

bool PauseVideo(CEventLoop&, const EventRecord& record) {
    if (CBinkObject* video = VideoNamed(record.first)) video->Pause();
    return true;
}

bool ResumeVideo(CEventLoop&, const EventRecord& record) {
    if (CBinkObject* video = VideoNamed(record.first)) video->Resume();
    return true;
}

// "play" waits for the run's end; "playa" does not, though the animation
// still tells this loop.
bool PlayAnimation(CEventLoop& loop, const EventRecord& record, bool wait) {
    // Without a name the command goes to the object whose script is running, if there is one.
    CGameObject* object = record.first[0] != '\0' ? Match(record.first) : loop.GetScriptObject();
    if (object == nullptr || object->typeTag != kTagAnim) return true;
    auto* anim = static_cast<CAnim*>(object);
    anim->Start();
    anim->owner = loop.Ref();
    return !wait;
}
bool Play(CEventLoop& loop, const EventRecord& record) { return PlayAnimation(loop, record, true); }
bool PlayAsync(CEventLoop& loop, const EventRecord& record) { return PlayAnimation(loop, record, false); }

bool ScreenFade(CEventLoop& loop, const EventRecord& record, bool wait) {
    if (gInterface == nullptr) return true;
    // AnyFade sends only an empty second argument or "null" here, so this is true for "null",
    // which forces a fade that would otherwise be skipped as needless.
    const bool given = record.second[0] != '\0';
    bool started = false;
    if (NamesEqual(record.first, "in")) {
        // With no fade mode set there is nothing to fade in from, so the command does nothing
        // unless forced.
        if (gInterface->fadeMode != 0 || given) {
            gInterface->StartFade(2, &loop, 8, 0.01f);
            started = true;
        }
    } else if (!(gInterface->fadeMode != 0 && gInterface->fadeAlpha >= 255.0f) || given) {
        // Any first word but "in" means out. It is skipped when the screen is already faded out in
        // full, with a mode set and alpha at 255 or more.
        gInterface->StartFade(1, &loop, 8, 0.01f);
        started = true;
    }
    // Comes after StartFade so that the given alpha stands, whatever StartFade put there. It is
    // applied even when no fade was started.
    if (record.third[0] != '\0') gInterface->fadeAlpha = float(ReadDecimalInt(record.third));
    // If no fade was started none will end, and a script left waiting for it would hang.
    return !started || !wait;
}

bool ObjectFade(CEventLoop& loop, const EventRecord& record, bool wait) {
    CGameObject* target = nullptr;
    if (NamesEqual(record.second, "this")) target = loop.GetScriptObject();
    // Unlike in Hide, "this" without a script object falls through to a search for an object of
    // that name.
    if (target == nullptr) target = Match(record.second);
    if (target == nullptr) return true;
    const int16_t step = record.third[0] != '\0' ? int16_t(ReadDecimalInt(record.third)) : int16_t(8);
    // The loop is handed over only when the script waits; otherwise an empty reference is passed
    // and the loop is not told of the end.
    target->StartFade(NamesEqual(record.first, "in") ? 2 : 1, step, wait ? loop.Ref() : SinkRef());
    return !wait;
}

bool AnyFade(CEventLoop& loop, const EventRecord& record, bool wait) {
    // The second argument decides what fades: "in" alone fades the screen, "out" with "door" fades
    // the object found by that name.
    if (record.second[0] == '\0' || NamesEqual(record.second, "null")) return ScreenFade(loop, record, wait);
    return ObjectFade(loop, record, wait);
}
bool Fade(CEventLoop& loop, const EventRecord& record) { return AnyFade(loop, record, true); }
bool FadeAsync(CEventLoop& loop, const EventRecord& record) { return AnyFade(loop, record, false); }

bool AnyZoom(CEventLoop& loop, const EventRecord& record, bool wait) {
    // There is no zoom of the whole screen: a missing name ends the command at once.
    CGameObject* target = record.second[0] != '\0' ? Match(record.second) : nullptr;
    if (target == nullptr) return true;
    target->StartZoom(NamesEqual(record.first, "in") ? 2 : 1, wait ? loop.Ref() : SinkRef());
    return !wait;
}
bool Zoom(CEventLoop& loop, const EventRecord& record) { return AnyZoom(loop, record, true); }
bool ZoomAsync(CEventLoop& loop, const EventRecord& record) { return AnyZoom(loop, record, false); }

bool ChangeScene(CEventLoop&, const EventRecord& record) {
    if (gLoader == nullptr) return true;
    char name[32];
    // Without a game state the word is taken as a plain scene name. Names are cut to fit the
    // buffer, 31 characters and the closing zero.
    if (NamesEqual(record.first, "last_location") && gGameState != nullptr)
        gGameState->GetLastLocation(name, sizeof name);
    else
        CopyCut(name, sizeof name, record.first);
    const int type = record.second[0] == '\0' ? 1 : ReadDecimalInt(record.second);
    gLoader->SwitchScene(name, type);
    // The load state is read after the switch, so it reflects what SwitchScene has just begun.
    // Only type 1 with no load under way lets the script go straight on.
    return type == 1 && gLoader->loadState <= 0;
}

// The movie scene takes the current scene's place; scripts wait for the
// movie with 'waitfor movie'.
bool Movie(CEventLoop&, const EventRecord& record) {
    // The switch has to come first: PlayMovie goes to whichever scene is current afterwards, and
    // in the other order the movie would start in the scene being left.
    if (gLoader != nullptr) gLoader->SwitchScene(nullptr, 1);
    if (gCurrentScene != nullptr) gCurrentScene->PlayMovie(record.first);
    return true;
}

// Every other "event" was expanded when its script was queued.
bool SceneEvent(CEventLoop&, const EventRecord& record) {
    // Passing false keeps "enter" from holding, so an entry meant only for arrival is not chosen
    // again.
    if (NamesEqual(record.first, "scene") && gCurrentScene != nullptr) gCurrentScene->RunSceneEvent(false);
    return true;
}

bool Action(CEventLoop&, const EventRecord& record) {
    if (gCurrentScene != nullptr && gCurrentScene->puzzle) gCurrentScene->puzzle->OnAction(record.first, record.second);
    return true;
}

bool Refresh(CEventLoop&, const EventRecord&) {
    // Also chooses anew whether a hot spot gets the particle flare.
    if (gCurrentScene != nullptr) gCurrentScene->RefreshObjects();
    return true;
}

bool RefreshMusic(CEventLoop&, const EventRecord&) {
    if (gCurrentScene != nullptr) gCurrentScene->UpdateMusic();
    return true;
}

// Waits for "waitfor" with the same first argument; a skipped tutorial is
// nothing to wait for.
bool WaitFor(CEventLoop&, const EventRecord& record) {
    return NamesEqual(record.first, "tutorial") && gGameState != nullptr && gGameState->GetTutorialsSkipped() != 0;
}

// The plain and the "a" words share one routine and differ in the wait: the waiting forms of fade,
// play and zoom are marked as blocking, the others are not. Fields left out keep their defaults,
// and those given must follow the order of declaration.
const CommandRow kRows[] = {
    {.word = "action", .handler = Action},
    // 'event scene'; every other "event" was expanded when it was queued.
    {.word = "event", .handler = SceneEvent, .blocks = true},
    {.word = "fade", .handler = Fade, .blocks = true, .chainsAtOnce = true},
    {.word = "fadea", .handler = FadeAsync},
    {.word = "hide", .handler = Hide},
    {.word = "show", .handler = Show},
    {.word = "movie", .handler = Movie},
    {.word = "pause", .handler = PauseVideo},
    {.word = "resume", .handler = ResumeVideo},
    {.word = "play", .handler = Play, .blocks = true},
    {.word = "playa", .handler = PlayAsync},
    {.word = "scene", .handler = ChangeScene},
    {.word = "update", .handler = Refresh},
    {.word = "updatemusic", .handler = RefreshMusic},
    {.word = "waitfor", .handler = WaitFor, .blocks = true, .chainsAtOnce = true},
    {.word = "zoom", .handler = Zoom, .blocks = true},
    {.word = "zooma", .handler = ZoomAsync},
};

}  // namespace

// The extern declaration in the header makes this const visible to other files; without that
// include it would stay local to this one.
const CommandTable kSceneCommandTable{"scene", kRows};
