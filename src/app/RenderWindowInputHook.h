#pragma once
// The shell's hook in front of the render window's procedure, on the game thread: it keeps the
// interface manager's cursor point on the 1280 x 720 virtual screen, confines or frees the
// cursor, turns keys and buttons into the control manager's state and runs the middle-button
// mouse capture. It answers true for the messages it consumes (their result is 0).

#include "platform/app/WindowHandle.h"
#include "platform/app/WindowMessages.h"

#include <cstdint>

bool RenderWindowInputHook(app::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                           intptr_t& result);

// The mouse capture the middle button starts: where it started and the movement recorded
// since the camera last took it.
struct XMouseCapture {
    bool active = false;
    app::Point clientPoint;
    app::Point screenPoint;
    uint32_t buttons = 0;
    bool movementPending = false;
    float moveX = 0.0f;
    float moveY = 0.0f;
};

XMouseCapture& GetMouseCapture();

// The frame's mouse-look step: the camera takes the recorded movement.
void UpdateMouseLook();

// The WM_COMMAND ids the Ctrl keys send to the main frame.
constexpr uint32_t kCommandToggleFrameRate = 33827;
constexpr uint32_t kCommandCtrlW = 33802;
