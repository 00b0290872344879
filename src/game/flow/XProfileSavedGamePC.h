#pragma once
// XProfileSavedGamePC, one player profile found on disk: its name (the file name without its
// extension) and the folder it was found in. The engine's profile list owns the profiles.
// Saving and loading the profile's data comes with the game-flow subsystem.

#include "core/XString.h"

class XProfileSavedGamePC {
public:
    XProfileSavedGamePC(const XWString& name, const XString& folder);
    virtual ~XProfileSavedGamePC();
    XProfileSavedGamePC(const XProfileSavedGamePC&) = delete;
    XProfileSavedGamePC& operator=(const XProfileSavedGamePC&) = delete;

    const XWString& GetName() const { return m_strName; }
    const XString& GetFolder() const { return m_strFolder; }

private:
    XWString m_strName;
    XString m_strFolder;
};
