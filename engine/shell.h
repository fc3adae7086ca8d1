// The application shell: start-up and its checks, the message loop that
// drives one frame per idle pass, the per-frame fan-out over the runtime
// components, and shutdown.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/window_state.h"

// The game window exists (the host owns the one window).
extern bool gMainWindow;
// Key "title" of the interface text table; caption, instance-guard name and
// the last folder of the save folder.
extern char gWindowTitle[256];
extern bool gRunning;
extern bool gActive;
extern bool gDeviceLost;
// Frame time stamps in milliseconds from a 64-bit clock counted from process
// start; the frame time is their difference in seconds.
extern uint64_t gFrameTime;
extern uint64_t gLastFrameTime;
extern float gTotalTime;
extern bool gSingleInstanceHeld;

// The process entry: start-up, loop, shutdown. Returns 0, or 1 when the
// content folder holds no data archives or the game could not go on for
// missing or damaged content.
int WinMain();

bool CheckSystem();
void ReadWindowTitle(char* title);
void ErrorBox(const char* titleKey, const char* textKey);
// The runtime singletons, each registering its global pointer, in start-up
// order; the first step of AppStartUp.
void CreateRuntimeComponents();
bool AppStartUp();
void AppUpdate(float dt);
void AppRender();
void AppShutDown();
void ResetFrameTimer();
void CloseMainWindow();
// Puts the shell behind the seams the game below it asks through: the
// requests of engine/shell_services.h and the device's owner. WinMain does
// it first; tests that run parts of the game without the shell may too.
void InstallShellServices();

// The device's lost/reset fan-out to every owner of device resources.
void AppOnLostDevice();
void AppOnResetDevice();

// Test seam: called at the end of AppStartUp, once the components exist, so
// tests can put recording doubles in their place.
extern std::function<void()> gAppStartUpHook;
