// The program entry of every game: runs the frame. Its result is the process's exit
// status: 1 when the window or a required device could not start, so that a script
// can tell; 0 otherwise, also when SetupGame quit or another copy of the game runs.
#include "frame/game_frame.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    CGameFrame* frame = GetGameFrame();
    frame->Run(instance, commandLine, showCommand);
    return frame->HasStartFailed() ? 1 : 0;
}
