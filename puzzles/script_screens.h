// Four screens played through their objects' click scripts: each answers the
// scripts' actions by queueing scripts on the main loop and writing tags, and
// draws nothing of its own.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

// Water poured between three tanks with levers.
class CBilgePump : public CPuzzle {
public:
    CBilgePump();
    void OnAction(const char* word, const char* argument) override;

    int16_t level[3] = {};
    int16_t capacity[3] = {5, 3, 2};
};

// A figure dressed with a hat, a coat, shoes and a scarf.
class CDressUp : public CPuzzle {
public:
    void Init(const char* word, CScene* scene) override;
    void OnAction(const char* word, const char* argument) override;
};

// A cocktail of three pours and a garnish.
class CDrinkCart : public CPuzzle {
public:
    CDrinkCart();
    void OnAction(const char* word, const char* argument) override;
    void OnSceneReenter() override;

    int16_t level = 0;
    int16_t ingredient[3] = {};
    int16_t garnish = 0;  // 0 none, 1 lime, 2 pine, 3 olive

private:
    void ReadTags();
    void Garnish(int16_t chosen, const char* firstScript);
    void Pour(int liquor);
    void Test();
};

// A screen with no rules of its own: the base puzzle.
class CCraneControl : public CPuzzle {};
