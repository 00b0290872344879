#include "core/XExceptionReport.h"

#include "core/XFile.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"

void ReportEngineException(int kind, const char* fileName)
{
    switch (kind) {
    case QDV_EXCEPTION_OUT_OF_MEMORY:
        MessageBox(MESSAGE_BOX_ERROR, "Exception Memory - Out of memory! Exiting application.");
        break;
    case QDV_EXCEPTION_FILE_ERROR: {
        // Without a name from the caller, the file whose error this is names itself; an error
        // no file claimed names none rather than an empty one.
        const char* name = fileName && *fileName ? fileName : GetFailedFileName();
        if (*name)
            ErrorMessageBox("Exception File - Error loading file \"%s\"!", name);
        else
            MessageBox(MESSAGE_BOX_ERROR, "Exception File - Error loading a file!");
        break;
    }
    case QDV_EXCEPTION_AREA_NOT_FOUND:
    case QDV_EXCEPTION_WRONG_VERSION:
        break;
    default:
        ErrorMessageBox("Exception Unknown - Unhandled exception occurred (%d). Exiting.", kind);
        break;
    }
}
