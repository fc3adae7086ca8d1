/*
 * Plays a conversation row by row, cross-fading text and portrait between a current and a previous
 * slot. StartConversation fills the current slot, Update advances the fades, and a click, the end
 * of the voice or a movie's clock leads to NextLine, which runs the row's script and picks the
 * next row for ShowLine. At the end EndLine fades the last row out, and EndConversation then
 * reports "conv" to the main loop. The row pointers are borrowed from gNodeDialogue, so they are
 * good only while the node's rows exist.
 */
#include "runtime/dialogue.h"

#include <algorithm>
#include <cstdio>

#include "engine/code_sounds.h"
#include "engine/names.h"
#include "engine/text_util.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "engine/window_state.h"
#include "platform/random.h"
#include "runtime/conditions.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/node_data.h"
#include "runtime/pause_menu.h"

CDialogue* gDialogue = nullptr;

namespace {

// Each text fade runs from 0 to 1 at this rate per second.
constexpr float kFadeRate = 3.0f;
// The choice box's alpha changes this much per second.
constexpr float kChoiceRate = 1000.0f;

// The letter of a line id steers the flow in NextLine: 'a' rows are the common thread, 'b' and 'c'
// rows belong to the first and second answer. Case does not matter, and a null row gives '\0'.
char FirstLetter(const DialogueRow* row) { return row ? FoldCase(row->lineId[0]) : '\0'; }

void PlayInterfaceSound(const char* path) {
    if (gSoundManager != nullptr) gSoundManager->Play(path, 0, -1, SinkRef());
}

// A fade advanced by one frame; true when it reached its end.
bool Advance(float& fade, float dt) {
    fade += dt * kFadeRate;
    if (fade < 1.0f) return false;
    fade = 1.0f;
    return true;
}

}  // namespace

// Only the first instance outside movie mode becomes gDialogue; a movie's subtitles therefore
// never take the place of the conversation that commands and clicks reach.
CDialogue::CDialogue(bool movie) : movieMode(movie) {
    textRect = {175 + 13, 528 + 3, 800 - 13, 600 - 3};
    if (movieMode) {
        textRect.left = 25;
        textRect.right = gScreenWidth - 25;
    }
    if (!movieMode && gDialogue == nullptr) gDialogue = this;
}

CDialogue::~CDialogue() {
    if (gDialogue == this) gDialogue = nullptr;
}

void CDialogue::LoadBox() {
    if (boxPicture) return;
    boxPicture = std::make_unique<CSprite>();
    boxPicture->Create("interface\\dialogue_box.png");
}

// rowPosition is an index into this list, so the order of gNodeDialogue must not change while a
// conversation runs.
std::vector<const DialogueRow*> CDialogue::ConversationRows() const {
    std::vector<const DialogueRow*> rows;
    for (const auto& row : gNodeDialogue)
        if (NamesEqual(row->conversation, conversationName)) rows.push_back(row.get());
    return rows;
}

bool CDialogue::StartConversation(const char* name, int variant) {
    currentRow = nullptr;
    previousRow = nullptr;
    if (privateLoop) privateLoop->Clear();
    waiting = false;
    movieTime = 0.0f;
    voicePath[0] = '\0';
    // Answers of an earlier conversation may be rows of a node since freed.
    firstAnswer = nullptr;
    secondAnswer = nullptr;

    const char* wanted = name ? name : "";
    generic = ContainsNoCase(wanted, "gen_");
    // Random() % 3 + 1 gives 1 to 3, matched against the running count of rows below. If the
    // conversation has only two rows and 3 is drawn, no row is found and the start fails.
    if (generic && variant == -1) variant = platform::Random() % 3 + 1;
    // Cut as the node rows' names are, so a long name finds the rows it was
    // read into and writes nothing past the field.
    char stored[sizeof conversationName];
    CopyCut(stored, sizeof stored, wanted);

    const DialogueRow* found = nullptr;
    int count = 0;
    for (const auto& row : gNodeDialogue) {
        if (!NamesEqual(row->conversation, stored)) continue;
        ++count;
        if (!generic || count == variant) {
            found = row.get();
            break;
        }
    }
    if (found == nullptr) return false;

    currentRow = found;
    ResolvePortrait(found->speaker, currentPortraitName);
    currentPortrait = GetPortrait(currentPortraitName);
    currentState = kFadingIn;
    currentFade = 0.0f;
    // The previous slot starts out empty, so the first portrait and text fade in alone.
    previousPortraitName[0] = '\0';
    previousPortrait = nullptr;
    previousState = kHidden;
    previousFade = 0.0f;
    choiceState = kNoChoice;
    shown = true;
    // Also right for a generic conversation that began at a later row: NextLine ends it after one
    // row without using the position.
    rowPosition = 0;
    // Stored only once a row was found; ConversationRows, the voice path and the final status
    // depend on this name.
    std::copy(std::begin(stored), std::end(stored), conversationName);
    PlayVoice(*found);
    return true;
}

// An empty voicePath means the row has no voice: Update then never moves on by itself and the row
// waits for a click. For conversation "intro" and line "a1" the file is sounds\VO\intro_a1.wav.
void CDialogue::PlayVoice(const DialogueRow& row) {
    const int volume = gGameState != nullptr ? gGameState->options.soundVolume : 10;
    if (volume == 0 || movieMode) return;
    std::snprintf(voicePath, sizeof voicePath, "sounds\\VO\\%s_%s.wav", row.conversation, row.lineId);
    if (gSoundManager == nullptr || !gSoundManager->Play(voicePath, 0, -1, SinkRef())) voicePath[0] = '\0';
}

// Reads `generic`, so StartConversation has to set that flag before it calls this. Without a game
// state the node counts as 0, which is below 3.
void CDialogue::ResolvePortrait(const char* speaker, char (&out)[32]) const {
    const char* picture = speaker ? speaker : "";
    if (NamesEqual(picture, "belvina")) {
        const int node = gGameState != nullptr ? gGameState->GetNode() : 0;
        if (generic && node < 3)
            picture = "belvina_hat";
        else if (node == 4 && EvalCondition("has outfit, !tag outfit_placed"))
            picture = "belvina_outfit";
    }
    CopyCut(out, sizeof out, picture);
}

// The cache holds pointers to sprites, so a returned portrait stays valid when the vector grows.
// Movie mode has no portraits and gets null.
CSprite* CDialogue::GetPortrait(const char* name) {
    if (movieMode) return nullptr;
    char path[64];
    std::snprintf(path, sizeof path, "scenes\\portraits\\%s.png", name ? name : "");
    for (const auto& portrait : portraitCache)
        if (NamesEqual(portrait->name, path)) return portrait.get();
    auto portrait = std::make_unique<CSprite>();
    portrait->Create(path);  // a missing picture leaves the portrait empty
    portraitCache.push_back(std::move(portrait));
    return portraitCache.back().get();
}

void CDialogue::ShowLine(const DialogueRow* row) {
    // While a choice is open or closing, no row text was on display before this one, so nothing is
    // left to fade out.
    previousRow = choiceState == kNoChoice ? currentRow : nullptr;
    currentRow = row;
    const auto rows = ConversationRows();
    const auto at = std::find(rows.begin(), rows.end(), row);
    // Searched anew because a picked answer can jump ahead in the list; NextLine counts on from
    // here.
    rowPosition = int16_t(at - rows.begin());

    char portraitName[32] = {};
    ResolvePortrait(row ? row->speaker : "", portraitName);
    // After a script wait the current slot has already faded out, and there is no portrait to hand
    // over.
    if (currentState != kHidden) {
        std::copy(std::begin(currentPortraitName), std::end(currentPortraitName), previousPortraitName);
        previousPortrait = currentPortrait;
        previousState = kFadingOut;
        previousFade = 0.0f;
    }
    currentState = kFadingIn;
    currentFade = 0.0f;
    std::copy(std::begin(portraitName), std::end(portraitName), currentPortraitName);
    currentPortrait = GetPortrait(currentPortraitName);

    // The row made current while the choice box opens is neither drawn nor voiced; it is voiced
    // when picked, since OnClick sets kChoiceOut first.
    if (row != nullptr && (choiceState == kNoChoice || choiceState == kChoiceOut)) PlayVoice(*row);
}

// Leaves the current row: its voice stops, its script runs, and only then is the next row chosen.
// `runScript` is false when the script has already run and been waited for, and in movies, whose
// rows run none.
void CDialogue::NextLine(bool runScript) {
    if (voicePath[0] != '\0' && gSoundManager != nullptr) gSoundManager->Stop(voicePath);
    // A stopped voice is no voice: the next row must not take its silence
    // for the end of its own.
    voicePath[0] = '\0';

    if (runScript && currentRow != nullptr && currentRow->script && !currentRow->script->empty()) {
        const char* script = currentRow->script->c_str();
        // These scripts go to the main loop and the conversation does not wait for them; the
        // others run in the private loop, which Update drives.
        if (ContainsNoCase(script, "scene ") || ContainsNoCase(script, "event ")) {
            if (gEventLoop != nullptr) gEventLoop->RunScript(script, nullptr);
        } else {
            // Whatever the old loop handed its reference to (a sound, a fade)
            // finds it gone and reports to no one.
            privateLoop = std::make_unique<CEventLoop>();
            privateLoop->RunScript(script, nullptr);
            // The row fades out while the script runs. Update calls NextLine(false) once the loop
            // is idle and the slot is hidden, and the move to the next row happens there.
            if (privateLoop->HasBlockingEvent()) {
                currentState = kFadingOut;
                currentFade = 0.0f;
                waiting = true;
                return;
            }
        }
    }

    const auto rows = ConversationRows();
    ++rowPosition;
    const DialogueRow* next =
        rowPosition >= 0 && size_t(rowPosition) < rows.size() ? rows[size_t(rowPosition)] : nullptr;
    if (next == nullptr || generic) {
        EndLine();
        return;
    }

    const char letter = FirstLetter(currentRow);
    const char nextLetter = FirstLetter(next);
    if (letter != nextLetter) {
        if (letter == 'a') {
            PlayInterfaceSound(CodeSound("sounds\\dlg_box.wav"));
            previousRow = nullptr;
            hoveredAnswer = -1;
            // Must be set before ShowLine below, which reads it to keep the coming row silent and
            // to drop the old text.
            choiceState = kChoiceIn;
            choiceAlpha = 0.0f;
            bool haveFirst = false, haveSecond = false;
            // Takes the first 'b' and the first 'c' row from here on as the two answers.
            for (size_t i = size_t(rowPosition); i < rows.size(); ++i) {
                if (!haveFirst && FirstLetter(rows[i]) == 'b') {
                    firstAnswer = rows[i];
                    haveFirst = true;
                }
                if (!haveSecond && FirstLetter(rows[i]) == 'c') {
                    secondAnswer = rows[i];
                    haveSecond = true;
                }
            }
        } else if (nextLetter != 'a') {
            // An answer's rows are done and the other answer's follow: skip to the next 'a' row,
            // where both branches meet. With rows a1, b1, c1, a2, picking b1 leads past c1 to a2;
            // picking c1 reaches a2 directly, without this search.
            next = nullptr;
            for (size_t i = size_t(rowPosition); i < rows.size(); ++i)
                if (FirstLetter(rows[i]) == 'a') {
                    next = rows[i];
                    break;
                }
            if (next == nullptr) {
                EndLine();
                return;
            }
        }
    }
    ShowLine(next);
}

// Ends at once if the slot is already hidden, as after a script wait. Otherwise the row fades out
// and Update calls EndConversation at the end of the fade, so currentRow has to stay set until
// then.
void CDialogue::EndLine() {
    if (currentState == kHidden) {
        EndConversation();
        return;
    }
    currentState = kFadingOut;
    currentFade = 0.0f;
    previousState = kHidden;
    previousFade = 0.0f;
    // Render draws a portrait that fills both slots at full alpha; clearing this one lets the last
    // portrait fade out.
    previousPortrait = nullptr;
    previousRow = nullptr;
}

void CDialogue::EndConversation() {
    currentRow = nullptr;
    previousRow = nullptr;
    shown = false;
    if (!generic && !movieMode) SetNodeConvStatus(conversationName, 1);
    // The report comes last because the loop may start its next command inside it; this
    // conversation's fields must be settled by then.
    if (!movieMode && gEventLoop != nullptr) gEventLoop->EventDone("conv", nullptr);
}

// With the default choiceRect, x runs from 233 to 742, the first strip covers y 346 to 425 and the
// second 426 to 505, so they meet without overlapping.
int16_t CDialogue::HitTestChoice() const {
    const int32_t x = int32_t(gMouseX);
    const int32_t y = int32_t(gMouseY);
    const int32_t left = choiceRect.left + 55;
    const int32_t right = choiceRect.right - 55;
    if (x < left || x >= right) return -1;
    if (y >= choiceRect.top + 20 && y < choiceRect.bottom - 100) return 0;
    if (y >= choiceRect.top + 100 && y < choiceRect.bottom - 20) return 1;
    return -1;
}

void CDialogue::OnClick(int16_t, int16_t) {
    if (!shown) return;
    if (choiceState == kChoiceUp) {
        const int16_t answer = HitTestChoice();
        const DialogueRow* picked = answer == 0 ? firstAnswer : answer == 1 ? secondAnswer : nullptr;
        // A strip without its answer row is not there to pick: showing no row
        // would leave the conversation with nothing to move on from.
        if (picked != nullptr) {
            PlayInterfaceSound(CodeSound("sounds\\dlg_click.wav"));
            choiceState = kChoiceOut;
            ShowLine(picked);
        }
    }
    // A click that picked an answer does not also skip its row, as the choice state is now
    // kChoiceOut. Clicks during a fade are ignored too.
    if (currentRow != nullptr && choiceState == kNoChoice && currentState == kShown && !waiting && !movieMode)
        NextLine(true);
}

void CDialogue::Stop() {
    currentRow = nullptr;
    previousRow = nullptr;
    shown = false;
}

void CDialogue::Update(float dt) {
    if (gPauseMenu != nullptr && gPauseMenu->shown) return;
    if (!shown) return;

    if (choiceState == kChoiceIn) {
        // At 1000 per second the box needs about a quarter of a second to reach 255.
        choiceAlpha += dt * kChoiceRate;
        if (choiceAlpha >= 255.0f) {
            choiceAlpha = 255.0f;
            choiceState = kChoiceUp;
        }
    } else if (choiceState == kChoiceOut) {
        choiceAlpha -= dt * kChoiceRate;
        if (choiceAlpha <= 0.0f) {
            choiceAlpha = 0.0f;
            choiceState = kNoChoice;
        }
    } else if (choiceState == kChoiceUp) {
        const int16_t hovered = HitTestChoice();
        if (hovered != hoveredAnswer && hovered != -1) PlayInterfaceSound(CodeSound("sounds\\dlg_over.wav"));
        hoveredAnswer = hovered;
    }

    if (previousState == kFadingIn || previousState == kFadingOut) {
        if (Advance(previousFade, dt)) {
            if (previousState == kFadingIn) {
                previousState = kShown;
            } else {
                previousState = kHidden;
                previousPortrait = nullptr;
            }
        }
    }
    // A subtitle whose start time has not come keeps its fade at 0 and so stays invisible, while
    // the one before it can still fade out.
    const bool held = movieMode && currentRow != nullptr && movieTime < currentRow->start;
    if ((currentState == kFadingIn || currentState == kFadingOut) && !held) {
        if (Advance(currentFade, dt)) {
            if (currentState == kFadingIn) {
                currentState = kShown;
            } else {
                currentState = kHidden;
                // A slot hidden for a waiting script is only a pause; without that wait the
                // fade-out was the end. The return matters because the rows are now cleared, or
                // the report may have started something new.
                if (!waiting) {
                    EndConversation();
                    return;
                }
            }
        }
    }

    if (movieMode && currentRow != nullptr) {
        movieTime += dt;
        if (movieTime > currentRow->end && currentState == kShown) NextLine(false);
        return;
    }

    // Both the script and the fade-out must be over before the next row comes, whichever takes
    // longer. Passing false keeps the same script from running again.
    if (privateLoop && privateLoop->IsBusy()) {
        privateLoop->Update(dt);
    } else if (waiting && currentState == kHidden) {
        waiting = false;
        NextLine(false);
    }
    // NextLine above may have ended the conversation, for example when the waiting row was the
    // last one.
    if (!shown) return;

    // The end of a voice is found by polling, and it moves the conversation on just as a click
    // does, but not before the row has fully faded in.
    if (voicePath[0] != '\0' && !waiting && currentState == kShown && gSoundManager != nullptr &&
        !gSoundManager->IsPlaying(voicePath)) {
        gSoundManager->Stop(voicePath);
        voicePath[0] = '\0';
        NextLine(true);
    }
}

// Fades in both directions count from 0 to 1, so fading out is turned around here: at 0.5 both
// give 127.
int16_t CDialogue::SlotAlpha(int16_t state, float fade) const {
    switch (state) {
    case kShown:
        return 255;
    case kFadingIn:
        return int16_t(fade * 255.0f);
    case kFadingOut:
        return int16_t((1.0f - fade) * 255.0f);
    default:
        return 0;
    }
}

bool CDialogue::IsChoiceShown() const { return shown && choiceState != kNoChoice; }

int16_t CDialogue::GetTextAlpha() const {
    if (!shown) return 0;
    if (currentState == kShown || previousState == kShown) return 255;
    // During a cross-fade the larger of the two alphas would dip to about 127 halfway; answering
    // 255 keeps it steady from row to row.
    if (!movieMode && currentState == kFadingIn && previousState == kFadingOut) return 255;
    return std::max(SlotAlpha(currentState, currentFade), SlotAlpha(previousState, previousFade));
}

void CDialogue::DrawRowText(const DialogueRow& row, int16_t alpha) {
    if (alpha <= 0 || gInterface == nullptr) return;
    const CInterface::TextRect rect{textRect.left, textRect.top, textRect.right, textRect.bottom};
    const int32_t flags = movieMode ? 5 : 0;
    TextSize size;
    // Measured with 8 first; a text that needs four lines or more is drawn with 9 instead.
    const int16_t lines = gInterface->MeasureTextInRect(8, rect, row.text.c_str(), size, flags);
    gInterface->DrawTextInRect(lines >= 4 ? 9 : 8, rect, 0, row.text.c_str(), alpha, flags);
}

void CDialogue::Render() {
    if (!shown) return;
    if (!movieMode) {
        const auto draw = [](CSprite* portrait, int16_t alpha) {
            const float x = 92.0f - float(portrait->imageWidth) / 2.0f;
            const float y = float(gScreenHeight - portrait->imageHeight);
            portrait->DrawAt(x, y, 0.0f, alpha, 0.0f);
        };
        // When both rows share a portrait, it is drawn once and at full alpha, so a speaker with
        // several rows in a row does not flicker.
        if (previousPortrait != nullptr && previousState != kHidden && previousPortrait != currentPortrait)
            draw(previousPortrait, SlotAlpha(previousState, previousFade));
        if (currentPortrait != nullptr && currentState != kHidden)
            draw(currentPortrait,
                 currentPortrait == previousPortrait ? int16_t(255) : SlotAlpha(currentState, currentFade));
    }
    if (gInterface == nullptr) return;
    gInterface->BeginText();
    if (choiceState != kNoChoice) {
        if (boxPicture)
            boxPicture->DrawAt(float(choiceRect.left), float(choiceRect.top), 0.0f, int16_t(choiceAlpha), 0.0f);
        const DialogueRow* answers[2] = {firstAnswer, secondAnswer};
        const int32_t strips[2][2] = {{choiceRect.top + 20, choiceRect.bottom - 100},
                                      {choiceRect.top + 100, choiceRect.bottom - 20}};
        for (int i = 0; i < 2; ++i) {
            if (answers[i] == nullptr) continue;
            const CInterface::TextRect strip{choiceRect.left + 75, strips[i][0], choiceRect.right - 75, strips[i][1]};
            gInterface->DrawTextInRect(10, strip, hoveredAnswer == i ? 0 : 3, answers[i]->text.c_str(),
                                       int16_t(choiceAlpha), 5);
        }
    }
    // Row text is left out while the box opens or is up; as the box closes, the picked answer
    // fades in.
    if (choiceState == kNoChoice || choiceState == kChoiceOut) {
        if (previousRow != nullptr) DrawRowText(*previousRow, SlotAlpha(previousState, previousFade));
        if (currentRow != nullptr) DrawRowText(*currentRow, SlotAlpha(currentState, currentFade));
    }
    gInterface->EndText();
}

// Goes through the whole cache, since portraits not on display now may be shown again later.
void CDialogue::OnLostDevice() {
    for (const auto& portrait : portraitCache) portrait->OnLostDevice();
    if (boxPicture) boxPicture->OnLostDevice();
}

void CDialogue::OnResetDevice() {
    for (const auto& portrait : portraitCache) portrait->OnResetDevice();
    if (boxPicture) boxPicture->OnResetDevice();
}
