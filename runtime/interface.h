// The interface: the top bar with its buttons, charges and the inventory
// strip's place, the cursor, the screen fade, the tutorial panel's hosting,
// the text services, and where mouse buttons and keys go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/game_font.h"
#include "runtime/interface_text.h"

#include "engine/event_sink.h"

class CGameObject;
class CInterface;
class CSprite;
class CScene;
class CTutorialBox;
extern CInterface* gInterface;

// Bar buttons by index; 5 + n is inventory cell n.
enum BarButtonIndex : int16_t {
    kMenuButton = 0,
    kMapButton = 1,
    kSkipButton = 2,
    kHintButton = 3,
    kBackButton = 4,
    kFirstCellButton = 5,
};
constexpr float kFullHintCharge = 30.0f;
constexpr float kFullSkipCharge = 60.0f;
constexpr int kCursorCount = 9;
constexpr int kBarSpriteCount = 5;
constexpr int kBarButtonCount = 5;

class CInterface {
public:
    CInterface();
    virtual ~CInterface();

    virtual void Update(float dt);
    virtual void RenderUIBar();
    virtual void Render();
    virtual void OnLButtonDown(uint16_t x, uint16_t y);
    virtual void OnLButtonUp(uint16_t x, uint16_t y);
    virtual void OnRButtonDown(uint16_t x, uint16_t y);
    virtual void OnRButtonUp(uint16_t x, uint16_t y);
    virtual void OnKeyDown(int key);
    // A plain left click on a scene object, the way the player makes one:
    // its click script runs on the cleared main loop with it as "this".
    // True when it ran a script.
    bool ClickSceneObject(CGameObject* object);
    virtual void OnLostDevice();
    virtual void OnResetDevice();

    // Starts the screen fade: mode 1 from clear to black, 2 from black to
    // clear, `step` alpha units every `interval` seconds; `loop` (the main
    // loop when null) is told "fade" at its end.
    virtual void StartFade(int16_t mode, CEventSink* loop, int16_t step, float interval);
    // One step of the screen fade at most per frame (interface_fade.cpp).
    void StepFade(float dt);
    // The black screen quad of the fade, over everything else.
    void RenderFadeQuad();
    // The player may act on the scene: no screen fade, the main loop idle,
    // no box shown.
    virtual bool CanInteract() const;
    // No screen fade and no box shown; the script is not asked.
    bool IsInputFree() const;
    // A current scene that is not a movie's, and an active scene wants the bar.
    bool IsBarShown() const;
    // The bar is shown and no puzzle of the current scene (or of the scene
    // beneath the map) takes the strip away.
    bool IsInventoryBarActive() const;
    bool IsCursorShown() const;
    bool IsButtonAvailable(int button) const;
    bool IsButtonEnabled(int button) const;
    // The available button or strip cell (5 + n) under the point, or -1.
    int16_t HitTestButtons(int x, int y) const;
    void PressButton(int button);

    // The cursor pictures; the bar pictures, labels and rectangles once the
    // first loading screen has loaded its group.
    void LoadCursors();
    void LoadUIBar();
    void LoadUIBarImages();
    void DrawCursor();
    // A one-pixel line between two screen points.
    void DrawLine(float x1, float y1, float x2, float y2, uint32_t argb);

    // The tutorial panel of the script's "tutorial": `key` names its text,
    // `orientation` "horz" the wide panel, `position` "x_y" its place in
    // content coordinates (empty: centred), `arrow` a clock position.
    virtual void ShowTutorial(const char* key, const char* orientation, const char* position, const char* arrow);
    // The panel fades out; its end tells the main loop "waitfor tutorial".
    virtual void CloseTutorial();
    // The panel's frame: its fade, and its end once it has faded out.
    void UpdateTutorialPanel(float dt);
    // A left press goes to the panel first; true when it was on the panel,
    // else the panel closes and the press goes on.
    bool TutorialPanelTakesClick(int16_t x, int16_t y);
    void RenderTutorialPanel();
    // Escape continues, Enter skips every later tutorial.
    void TutorialPanelKey(int key);
    CTutorialBox* tutorialPanel = nullptr;
    uint8_t tutorialClosing = 0;

    // Seconds; full at 30 and 60.
    float hintCharge = 0.0f;
    float skipCharge = 0.0f;

    // Screen fade: mode 0 none, 1 to black (or held black), 2 from black;
    // alpha 0..255.
    int16_t fadeMode = 0;
    float fadeAlpha = 0.0f;
    int16_t fadeStep = 0;
    float fadeInterval = 0.0f;
    float fadeTimer = 0.0f;
    SinkRef fadeOwner;

    // Cursor number of the object under the pointer (0 normal, 2 look ...
    // 7 zoom) and whether a held item can be used on it; the scene writes
    // both every frame.
    int16_t cursorNumber = 0;
    uint8_t useCursor = 0;
    // 0 arrow, 1 item frame, 2..7 the badges by cursor number, 8 use mark.
    std::unique_ptr<CSprite> cursors[kCursorCount];

    struct BarButton {
        char label[32] = {};
        std::unique_ptr<CSprite> sprite;
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };
    BarButton buttons[kBarButtonCount];
    // Top, bottom, back plate, hint meter, skip meter.
    std::unique_ptr<CSprite> barSprites[kBarSpriteCount];
    // The button or strip cell under the pointer at the last update, or -1.
    int16_t hoveredButton = -1;

    // --- Text and fonts (interface_text.cpp, game_font.cpp, text_layout.cpp) ---
    // Rectangle of a text block in screen pixels.
    struct TextRect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };

    void LoadTextTable();
    // Copies the text of `key` into `out` (cut to outSize - 1 characters);
    // false with "Interface Text Not Found" in `out` when no row has the key.
    bool GetText(const char* key, char* out, size_t outSize) const;
    template <size_t N>
    bool GetText(const char* key, char (&out)[N]) const {
        return GetText(key, out, N);
    }
    void LoadFonts();
    void OnTextLostDevice();
    void OnTextResetDevice();

    // Writes nothing for a font number with no font.
    void MeasureText(int fontNumber, const char* text, TextSize& out);
    // One line at (x, y) with the font's shadow or stroke; alpha 255 keeps
    // the colours as defined, a lower one caps them.
    void DrawTextLine(int fontNumber, float x, float y, int colourNumber, const char* text, int16_t alpha);
    // Aligned, word-wrapped text; returns the number of lines.
    int16_t DrawTextInRect(int16_t fontNumber, const TextRect& rect, int16_t colourNumber, const char* text,
                           int16_t alpha, int32_t flags);
    // The lines DrawTextInRect makes of the text, and the block's height.
    int16_t MeasureTextInRect(int fontNumber, const TextRect& rect, const char* text, TextSize& out, int32_t flags);
    void BeginText();
    void EndText();
    // A black quad of that alpha over the rectangle, or the whole screen
    // and a pixel beyond when null; alpha 0 draws nothing.
    void DrawFadeQuad(int16_t alpha, const TextRect* rect);
    // Null for a number outside the table or without a font row.
    CGameFont* FontAt(int fontNumber) const;

    CGameFont* fonts[kMaxFonts] = {};
    int32_t fontStyles[kMaxFonts] = {};
    uint32_t colours[kMaxColours] = {};
    std::vector<InterfaceTextRow> textTable;
    // --- end of the text members ---
};
