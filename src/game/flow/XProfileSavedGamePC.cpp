#include "game/flow/XProfileSavedGamePC.h"

XProfileSavedGamePC::XProfileSavedGamePC(const XWString& name, const XString& folder)
    : m_strName(name), m_strFolder(folder)
{
}

XProfileSavedGamePC::~XProfileSavedGamePC() = default;
