/*
 * Measures the frame rate over half-second windows and draws it with the text batch. DrawFrame
 * runs once a frame: it hands the steady clock's time to CountFrame, which turns a full window
 * into a reading, and then draws GetText only while the atomic flag is set. That flag is shared by
 * all instances and threads, while the counters belong to the instance that draws.
 */
#include "app/XFrameRateDisplay.h"

#include "core/XGlobalManagers.h"
#include "render/XFontSystem.h"
#include "render/XGraphics.h"

#include <chrono>
#include <cstdio>
#include <iterator>

namespace {

constexpr float kLeft = 12.0f;
constexpr float kTop = 8.0f;
constexpr float kTextSize = 22.0f;
constexpr uint32_t kYellow = 0xFFFFFF40u;   // reads on the dark and the light parts of a frame
constexpr uint32_t kShadow = 0xC0000000u;

}  // namespace

std::atomic<bool> XFrameRateDisplay::s_shown{false};

void XFrameRateDisplay::Toggle()
{
    s_shown = !s_shown;
}

void XFrameRateDisplay::SetShown(bool shown)
{
    s_shown = shown;
}

bool XFrameRateDisplay::IsShown()
{
    return s_shown;
}

void XFrameRateDisplay::CountFrame(double now)
{
    // The first call, or a time earlier than the window's start, only opens a window; the last
    // reading stays.
    if (m_windowStart < 0.0 || now < m_windowStart) {
        m_windowStart = now;
        m_frames = 0;
        return;
    }
    ++m_frames;
    const double elapsed = now - m_windowStart;
    if (elapsed >= kWindow) {
        // The frame that opens a window is not counted, so m_frames counts intervals: 30 further
        // calls, the last 0.5 s later, give 30 / 0.5 = 60.
        m_rate = m_frames / elapsed;
        m_windowStart = now;
        m_frames = 0;
    }
}

std::u16string XFrameRateDisplay::GetText() const
{
    char text[32];
    if (m_rate > 0.0)
        std::snprintf(text, sizeof text, "%.0f fps", m_rate);
    else
        std::snprintf(text, sizeof text, "-- fps");   // before the first reading
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

void XFrameRateDisplay::DrawFrame()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Counted even while hidden, so a recent reading is ready when the display is switched on.
    CountFrame(std::chrono::duration<double>(since).count());
    if (!IsShown() || !g_pTextBatch)
        return;
    XFont* font = g_pTextBatch->GetFont(0);
    if (!font)
        return;
    // The screens' 2-D states: no depth, culling, fog or lighting, the 3-D ones back after.
    static constexpr int kStates[] = {XRS_ZENABLE, XRS_ZWRITEENABLE, XRS_CULLMODE, XRS_FOGENABLE, XRS_LIGHTING};
    static constexpr uint32_t kValues[] = {0, 0, GFX_CULL_NONE, 0, 0};
    uint32_t saved[std::size(kStates)] = {};
    XGraphics* graphics = g_pGraphics;
    for (size_t i = 0; graphics && i < std::size(kStates); ++i) {
        saved[i] = graphics->GetRenderState(kStates[i]);
        graphics->SetRenderState(kStates[i], kValues[i]);
    }
    // SetSizeFloat changes the scale of a font that others may use, so it is put back after
    // drawing.
    const float scaleX = font->GetScaleX();
    const float scaleY = font->GetScaleY();
    font->SetSizeFloat(kTextSize);
    const std::u16string text = GetText();
    font->DrawText(kLeft + 2.0f, kTop + 2.0f, kShadow, text.c_str(), 0, 0.0f, true);
    font->DrawText(kLeft, kTop, kYellow, text.c_str(), 0, 0.0f, true);
    font->SetScale(scaleX, scaleY);
    // Flushed before the saved states return, so that the text is drawn under the 2-D ones.
    g_pTextBatch->FlushBatches();
    for (size_t i = 0; graphics && i < std::size(kStates); ++i)
        graphics->SetRenderState(kStates[i], saved[i]);
}
