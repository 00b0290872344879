#pragma once
// An OpenGL 3.3 core context and where its frames go: an SDL window's GL context on a desktop,
// or an EGL context on the surfaceless platform (Mesa's, no display, no window: every frame
// stays in the device's own back buffer). Creation failures and losses are described in the
// driver's words. One thread makes the context current and calls it.

#include <cstdint>
#include <memory>
#include <string>

class GfxGLContext {
public:
    virtual ~GfxGLContext() = default;

    // Null, with 'error' set, when no 3.3 core context can be made.
    static std::unique_ptr<GfxGLContext> CreateHeadless(std::string& error);
    static std::unique_ptr<GfxGLContext> CreateForWindow(void* sdlWindow, std::string& error);

    virtual bool IsHeadless() const = 0;
    virtual bool MakeCurrent(std::string& error) = 0;
    // Shows the default framebuffer; headless contexts only flush.
    virtual bool Swap(std::string& error) = 0;
    // 0 presents at once, 1 waits for the display's refresh.
    virtual void SetSwapInterval(int interval) = 0;
    // The default framebuffer's size in pixels; 0 x 0 headless.
    virtual void GetDrawableSize(uint32_t& width, uint32_t& height) const = 0;

    // False once the driver reports that the context was reset or lost; 'why' gets its words.
    bool CheckAlive(std::string& why);
    // The driver's latest error or high-severity message, when it has a debug channel.
    const std::string& LastDriverMessage() const { return m_lastDriverMessage; }
    void SetLastDriverMessage(std::string message) { m_lastDriverMessage = std::move(message); }

protected:
    // Called once the context is current: installs the debug channel where there is one.
    void Started();

private:
    std::string m_lastDriverMessage;
    bool m_robust = false;
};
