#include "app/XEngine.h"
#include "core/XFile.h"

#include "core/XGlobalManagers.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"
#include "platform/os/PerformanceCounter.h"
#include "render/XGraphics.h"

XEngine::XEngine()
{
    m_FieldOfView.SetHorizontal(kDefaultHorizontalFieldOfView);
    const int64_t frequency = os::QueryPerformanceFrequency();
    m_fSecondsPerCount = frequency > 0 ? static_cast<float>(1.0 / static_cast<double>(frequency)) : 0.0f;
    g_pEngineClocks = &m_Clocks;
}

XEngine::~XEngine()
{
    if (g_pEngineClocks == &m_Clocks)
        g_pEngineClocks = nullptr;
}

const char* XEngine::GetLanguageName() const
{
    return GetLanguageNameOf(m_PathState.m_nLanguage);
}

const char* XEngine::GetLanguageCode() const
{
    return GetLanguageCodeOf(m_PathState.m_nLanguage);
}

bool XEngine::IsProfileNameFree(const XWString&, const XProfileSavedGamePC*) const
{
    return true;
}

void XEngine::SetWideScreen(bool wide)
{
    m_bWideScreen = wide;
    if (g_pGraphics)
        g_pGraphics->m_fAspectRatio = wide ? 16.0f / 9.0f : 4.0f / 3.0f;
}

bool XEngine::GetResourcePath(XPath& out, int kind, const char* name, int subFolder) const
{
    return ::GetResourcePath(m_PathState, out, kind, name, subFolder);
}

void XEngine::ReportException(int kind, const char* fileName)
{
    switch (kind) {
    case QDV_EXCEPTION_OUT_OF_MEMORY:
        MessageBox(MESSAGE_BOX_ERROR, "Exception Memory - Out of memory! Exiting application.");
        break;
    case QDV_EXCEPTION_FILE_ERROR:
        // Without a name from the caller, the file whose error this is names itself.
        ErrorMessageBox("Exception File - Error loading file \"%s\"!", fileName && *fileName ? fileName : GetFailedFileName());
        break;
    case QDV_EXCEPTION_AREA_NOT_FOUND:
    case QDV_EXCEPTION_WRONG_VERSION:
        break;
    default:
        ErrorMessageBox("Exception Unknown - Unhandled exception occurred (%d). Exiting.", kind);
        break;
    }
}
