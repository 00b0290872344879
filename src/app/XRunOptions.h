#pragma once
// The run options, for tests and players: read by the application from the environment and,
// when not set there, from the section "Run" of the settings store.
//
//   QDV_HEADLESS=1            "Headless"        no display, null graphics
//   QDV_GRAPHICS=gl|null      "Graphics"        forces a graphics backend (otherwise OpenGL
//                                               over a display, the null one headless)
//   QDV_FRAME_COUNT=n         "FrameCount"      the program closes itself after n frames
//   QDV_FIXED_FRAME_STEP=s    "FixedFrameStep"  every frame lasts s seconds (0 < s <= 1)
//   QDV_SEED=n                "Seed"            every shared random generator starts from n
//                                               (decimal or 0x hex) instead of the clock
//   QDV_FRAME_HASH=1          "FrameHash"       the trace log gets the frame-state hash after
//                                               each frame ("frame N state H", XFrameHash.h)
//   QDV_STEAM=0               "Steam"           the Steam services stay off (no user logged on)
//   QDV_STEAM_LANGUAGE=name   "SteamLanguage"   the game language they report ("english", ...)
//   QDV_PICTURE=path          "Picture"         with a frame count: the last frame's back buffer
//                                               is written to path as a 32-bit TGA file
//   QDV_PICTURE_FRAMES=n,...  "PictureFrames"   with a picture path: the back buffer of each
//                                               listed frame is written too, to the path with
//                                               "-n" before its extension (dock-120.tga)
//   QDV_START_AREA=name       "StartArea"       the program enters that area at once instead of
//                                               showing the front end
//   QDV_INPUT_SCRIPT=path     "InputScript"     the headless input is fed the presses of that
//                                               file (input/XInputScript.h); a file that does
//                                               not read stops the start with its line number

#include "input/XInputScript.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <string>
#include <vector>

struct XRunOptions {
    bool headless = false;
    bool graphicsForced = false;  // false: chosen by the display
    GfxBackend graphics = GfxBackend::Null;
    int frameCount = 0;           // 0: run until closed
    float fixedFrameStep = 0.0f;  // 0: measured
    bool seeded = false;          // false: the generators are seeded from the clock
    uint32_t seed = 0;
    bool traceFrameState = false;
    bool steamEnabled = true;
    std::string steamLanguage = "english";
    std::string picturePath;      // empty: no picture
    std::vector<int> pictureFrames;  // ascending, each written besides the last frame's
    uint16_t networkPort = 10000;  // 0: the system picks one
    std::string networkBrowse;     // "a.b.c.d:port,..."; empty: the LAN broadcast
    std::string networkSession;    // "host", "join"; empty: none
    int networkPlayers = 2;        // how many players a "host" session starts with, 2..8
    int networkFragLimit = -1;     // the kills that end a match's round, 0..50; -1: the match options'
    std::string startArea;        // empty: the front end, when the interface has one
    std::string inputScriptPath;
    XInputScript inputScript;     // read from inputScriptPath when the program starts
};

// A seed as the run options write it: decimal or "0x" hex, a 32-bit value, nothing else
// (no sign, no spaces). False, and 'out' unchanged, for anything else.
bool ParseRunSeed(const char* text, uint32_t& out);

// A whole number as the run options write it: decimal with an optional leading "-", within an
// int. False, and 'out' unchanged, for anything else (an empty text, a sign alone, spaces).
bool ParseRunInt(const char* text, int& out);

// A whole-number run option's value: 'text' (the environment's, else the stored one) when it
// is a number from 'low' to 'high', else 'fallback'. An empty text takes the fallback quietly;
// any other text refused says why in 'refusal' ("run option NAME ignored: ..."), in words
// 'range' ends ("a port": "70000 is not a port"), and 'refusal' is empty when it was taken.
int ReadRunIntOption(const char* name, const char* text, int low, int high, int fallback, const char* range,
                     std::string& refusal);

// A list of frames as the run options write it: positive decimal numbers separated by commas,
// in ascending order ("120,180,240"). False, and 'out' unchanged, for anything else.
bool ParseRunFrameList(const char* text, std::vector<int>& out);

// Where the picture of 'frame' goes: 'path' with "-frame" before its extension.
std::string PicturePathOfFrame(const std::string& path, int frame);
