/*
 * Lets tests run movie code without graphics: the size, widescreen and target-creation answers
 * come from public fields a test can set first, and the calls made are kept in counters and lists
 * to check afterwards.
 */
#pragma once
// A movie renderer that draws nothing and remembers what it was asked.

#include "movie/XMovieRenderer.h"

#include <vector>

class RecordingMovieRenderer : public XMovieRenderer {
public:
    int GetBackBufferWidth() const override { return width; }
    int GetBackBufferHeight() const override { return height; }
    // The scale is relative to 1280 by 720, so a width of 1920 gives 1.5.
    float GetScreenScaleX() const override { return static_cast<float>(width) / 1280.0f; }
    float GetScreenScaleY() const override { return static_cast<float>(height) / 720.0f; }
    bool IsWidescreen() const override { return widescreen; }
    bool CreateRenderTarget(int w, int h) override
    {
        // The size is kept even when canCreateTarget is false, so a refused request can be checked
        // too.
        targetWidth = w;
        targetHeight = h;
        return canCreateTarget;
    }
    void ReleaseRenderTarget() override { ++targetReleases; }
    bool BeginRenderTarget() override
    {
        ++targetBegins;
        return true;
    }
    void EndRenderTarget() override { ++targetEnds; }
    void FillScreen(uint32_t argb) override { fills.push_back(argb); }
    void DrawQuad(const XMovieQuad& quad) override { quads.push_back(quad); }

    int width = 1280;
    int height = 720;
    bool widescreen = true;
    bool canCreateTarget = true;
    int targetWidth = 0;
    int targetHeight = 0;
    int targetReleases = 0;
    int targetBegins = 0;
    int targetEnds = 0;
    std::vector<uint32_t> fills;
    std::vector<XMovieQuad> quads;
};
