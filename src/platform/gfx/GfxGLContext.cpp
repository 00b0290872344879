/*
 * Makes an OpenGL 3.3 core context current, on EGL's surfaceless platform or in an SDL window, and
 * then watches it for driver errors and GPU resets. A factory function builds the object and runs
 * its Start, which asks for a context with reset notification, falls back to a plain one, makes it
 * current and ends in the shared Started. Started needs that current context: it routes the
 * driver's debug messages into the object and records whether resets can be queried. CheckAlive
 * relies on that record and adds the last stored message to its explanation. When Start fails, the
 * factory drops the half-built object, so the destructors cope with any stage of it.
 */
#include "platform/gfx/GfxGLContext.h"

#include "platform/os/DisplayLoss.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace {

const char* EglErrorName(EGLint error)
{
    switch (error) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: return "an unknown EGL error";
    }
}

// Reading the EGL error also clears it, and it belongs to the latest EGL call on this thread, so
// this has to run straight after the call that failed.
std::string EglFailure(const char* call) { return std::string(call) + " failed: " + EglErrorName(eglGetError()); }

// The driver calls this with the pointer that Started registered. That was a GfxGLContext*, so the
// cast goes back to exactly that type and not to a derived class.
void GLAPIENTRY OnDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                               const void* user)
{
    // Errors are kept whatever their severity, other messages only at high severity. Each one
    // replaces the message before it.
    if (severity == GL_DEBUG_SEVERITY_HIGH || type == GL_DEBUG_TYPE_ERROR)
        static_cast<GfxGLContext*>(const_cast<void*>(user))->SetLastDriverMessage(message ? message : "");
}

class EglContext final : public GfxGLContext {
public:
    ~EglContext() override
    {
        if (m_display != EGL_NO_DISPLAY) {
            // The context is released first, because EGL puts off destroying one that is still
            // current.
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (m_context != EGL_NO_CONTEXT)
                eglDestroyContext(m_display, m_context);
            // The display stays initialised: it is the same one for the whole process, and
            // terminating it unloads the driver while it still holds memory of its own.
        }
    }

    bool Start(std::string& error)
    {
        // Client extensions belong to EGL itself and not to a display, so they can be asked for
        // with EGL_NO_DISPLAY before any display exists.
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
            error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless).";
            return false;
        }
        m_display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_display == EGL_NO_DISPLAY) {
            error = EglFailure("eglGetPlatformDisplay");
            return false;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(m_display, &major, &minor)) {
            error = EglFailure("eglInitialize");
            // Cleared so that the destructor makes no EGL calls on a display that was not
            // initialised.
            m_display = EGL_NO_DISPLAY;
            return false;
        }
        // EGL starts each thread on OpenGL ES, so without this the attributes below would be taken
        // as a request for an ES context.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            error = EglFailure("eglBindAPI");
            return false;
        }
        // A context that tells when the GPU was reset, where the driver offers one.
        const EGLint robust[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, EGL_LOSE_CONTEXT_ON_RESET, EGL_NONE};
        const EGLint plain[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        // No config is named, as the context is only ever made current without a surface.
        m_context = eglCreateContext(m_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, robust);
        if (m_context == EGL_NO_CONTEXT)
            m_context = eglCreateContext(m_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, plain);
        if (m_context == EGL_NO_CONTEXT) {
            // The error named here is that of the plain attempt, the last EGL call made.
            error = EglFailure("eglCreateContext (OpenGL 3.3 core)");
            return false;
        }
        if (!MakeCurrent(error))
            return false;
        // Comes after MakeCurrent because Started makes GL calls, which need a current context.
        Started();
        return true;
    }

    bool IsHeadless() const override { return true; }
    bool MakeCurrent(std::string& error) override
    {
        if (eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
            return true;
        error = EglFailure("eglMakeCurrent");
        return false;
    }
    bool Swap(std::string&) override
    {
        // There is nothing to present, but the flush still hands the queued commands to the driver
        // at the point where a frame ends.
        glFlush();
        return true;
    }
    void SetSwapInterval(int) override {}
    void GetDrawableSize(uint32_t& width, uint32_t& height) const override { width = height = 0; }

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
};

// Borrows the window and owns only the GL context, so the window has to outlive this object.
class SdlContext final : public GfxGLContext {
public:
    explicit SdlContext(SDL_Window* window) : m_window(window) {}
    ~SdlContext() override
    {
        // Over a lost connection the delete waits for the dead server: the context is abandoned.
        if (m_context && !os::IsDisplayLost())
            SDL_GL_DeleteContext(m_context);
    }

    bool Start(std::string& error)
    {
        if (!(SDL_GetWindowFlags(m_window) & SDL_WINDOW_OPENGL)) {
            error = "The window was not made for OpenGL.";
            return false;
        }
        // SDL reads these attributes when it creates a context, so they have to be set before
        // SDL_GL_CreateContext.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The device renders into its own back buffer and blits: the window needs no depth.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        // A context that tells when the GPU was reset, where the driver offers one.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
        m_context = SDL_GL_CreateContext(m_window);
        // SDL keeps attributes for the whole process. These two are put back even after a success:
        // otherwise the retry below would repeat the request that just failed, and later contexts
        // would inherit it.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
        if (!m_context)
            m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) {
            error = std::string("SDL_GL_CreateContext (OpenGL 3.3 core) failed: ") + SDL_GetError();
            return false;
        }
        if (!MakeCurrent(error))
            return false;
        Started();
        return true;
    }

    bool IsHeadless() const override { return false; }
    bool MakeCurrent(std::string& error) override
    {
        // SDL returns 0 for success, the reverse of eglMakeCurrent above.
        if (SDL_GL_MakeCurrent(m_window, m_context) == 0)
            return true;
        error = std::string("SDL_GL_MakeCurrent failed: ") + SDL_GetError();
        return false;
    }
    bool Swap(std::string&) override
    {
        // Over a lost connection the swap would wait for the dead server: the frame goes nowhere.
        if (!os::IsDisplayLost())
            SDL_GL_SwapWindow(m_window);
        // A skipped swap still counts as a success, so a caller does not learn of a lost display
        // from here.
        return true;
    }
    // SDL takes -1 as adaptive sync and returns non-zero where it is not offered, which leads to
    // the plain interval. With 0 the adaptive attempt is skipped altogether.
    void SetSwapInterval(int interval) override
    {
        // Adaptive sync first where the driver offers it, then plain.
        if (interval == 0 || SDL_GL_SetSwapInterval(-1) != 0)
            SDL_GL_SetSwapInterval(interval);
    }
    void GetDrawableSize(uint32_t& width, uint32_t& height) const override
    {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        // Negative sizes become 0 before the cast, since -1 would turn into 4294967295.
        width = static_cast<uint32_t>(w > 0 ? w : 0);
        height = static_cast<uint32_t>(h > 0 ? h : 0);
    }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context = nullptr;
};

} // namespace

std::unique_ptr<GfxGLContext> GfxGLContext::CreateHeadless(std::string& error)
{
    auto context = std::make_unique<EglContext>();
    // On failure the unique_ptr destroys the partly started context, and 'error' already holds the
    // reason.
    if (!context->Start(error))
        return nullptr;
    return context;
}

std::unique_ptr<GfxGLContext> GfxGLContext::CreateForWindow(void* sdlWindow, std::string& error)
{
    if (!sdlWindow) {
        error = "No window to draw into.";
        return nullptr;
    }
    auto context = std::make_unique<SdlContext>(static_cast<SDL_Window*>(sdlWindow));
    if (!context->Start(error))
        return nullptr;
    return context;
}

void GfxGLContext::Started()
{
    if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug")) {
        glDebugMessageCallback(OnDebugMessage, this);
        // Turns on messages of every source, type and severity; the choice of which to keep is
        // made in OnDebugMessage.
        glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    }
    // The strategy is asked for only where the driver knows the enum, as the query would otherwise
    // raise a GL error. It then stays 0, and m_robust false.
    const bool query = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_KHR_robustness") ||
                       epoxy_has_gl_extension("GL_ARB_robustness");
    GLint strategy = 0;
    if (query)
        glGetIntegerv(GL_RESET_NOTIFICATION_STRATEGY, &strategy);
    // Reads back what the context really has, so it does not matter which of the two creation
    // attempts succeeded.
    m_robust = query && strategy == GL_LOSE_CONTEXT_ON_RESET;
}

// Without reset notification this returns true each time, so true means that no reset was
// reported, not that none happened.
bool GfxGLContext::CheckAlive(std::string& why)
{
    if (!m_robust)
        return true;
    const GLenum status = epoxy_gl_version() >= 45 ? glGetGraphicsResetStatus() : glGetGraphicsResetStatusARB();
    switch (status) {
    case GL_NO_ERROR: return true;
    case GL_GUILTY_CONTEXT_RESET: why = "the GPU was reset by a command of this program"; break;
    case GL_INNOCENT_CONTEXT_RESET: why = "the GPU was reset by another program"; break;
    default: why = "the GPU was reset"; break;
    }
    // The stored message may be older than the reset, and is added in brackets as a hint, as in
    // "the GPU was reset (message)".
    if (!m_lastDriverMessage.empty())
        why += " (" + m_lastDriverMessage + ")";
    return false;
}
