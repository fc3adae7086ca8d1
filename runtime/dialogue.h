#pragma once
// Conversations, portraits and subtitles. Only the per-frame hooks the shell
// drives exist so far.

class CDialogue;
extern CDialogue* gDialogue;

class CDialogue {
public:
    CDialogue();
    virtual ~CDialogue();
    virtual void Update(float dt);
    virtual void Render();
    virtual void OnLostDevice();
    virtual void OnResetDevice();
};
