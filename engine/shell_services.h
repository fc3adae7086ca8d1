// What the game asks of the shell above it: to close the main window and to
// restart the frame clock. The shell installs its implementation at start-up
// (InstallShellServices); without one the requests do nothing.
#pragma once

class CShellServices {
public:
    virtual ~CShellServices() = default;

    // The window goes, and with it the message loop.
    virtual void CloseMainWindow() = 0;
    // The next frame does not count the time spent since the last one.
    virtual void ResetFrameTimer() = 0;
};

CShellServices* GetShellServices();
// Returns the services installed before.
CShellServices* SetShellServices(CShellServices* services);
