#pragma once
// XMovieParams, a request to play one movie, copied into the movie manager; XMovieInfo, what
// a movie's header says of it. Plain records.

#include "core/XString.h"

#include <cstdint>

struct XMovieParams {
    XString name;              // the movie's name; an extension is removed before use
    int32_t x = 0;             // the rectangle on the 1280 x 720 interface screen
    int32_t y = 0;
    int32_t width = 1280;
    int32_t height = 720;
    int32_t offsets[4] = {};   // added to the scaled x, y, width, height when not widescreen
    bool startPaused = false;
    bool loop = false;         // never reports the end
    bool multichannel = false; // the volume goes to tracks 0..5 instead of track 0
    bool renderToTexture = false;
    bool reserved = false;
    bool letterbox = false;    // full width at 16:9, centred on black
    int32_t textureWidth = 0;  // the render target's size
    int32_t textureHeight = 0;
    float volume = 1.0f;       // 0..1
};

struct XMovieInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCount = 0;
    float frameRate = 0.0f;
    float length = 0.0f;       // seconds; 0 without a rate
};
