#pragma once
// XSavedGame, one file the game saves for the player under a name the player typed, and
// XSavedGamePC, that file in the profiles folder: folder + "\" + the name in the ANSI code page
// + ".xsv". The name becomes a path, so only a plain file name is taken (IsValidSavedGameName).
// Game thread only.

#include "core/XPath.h"
#include "core/XString.h"
#include "core/XTextConvert.h"

// False for a name that is empty, longer than 127 characters, has a control character, a
// separator or one of < > : " | ? *, is or holds "..", ends with a dot or a space, names a
// device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension) or has a character
// the ANSI code page cannot hold.
bool IsValidSavedGameName(const char16_t* name);

class XSavedGame {
public:
    virtual ~XSavedGame() = default;
    virtual bool Create(const char16_t* name) = 0;
    virtual bool CreateEx(int kind, const char16_t* name, int value) = 0;
    virtual bool Delete() = 0;
    // False when the saved game has no name or its path does not fit.
    virtual bool GetPath(XPath& path) const = 0;
};

class XSavedGamePC : public XSavedGame {
public:
    static constexpr int kNameCapacity = 128;
    static constexpr int kCreateKind = 67;

    // 'profilesFolder' is where CreateEx puts the file (created when missing).
    explicit XSavedGamePC(const XString& profilesFolder = XString());

    bool Create(const char16_t* name) override;
    // Creates the empty file for 'name' and keeps name and folder; false, with both cleared,
    // for a refused name or a file that cannot be made.
    bool CreateEx(int kind, const char16_t* name, int value) override;
    bool Delete() override;
    bool GetPath(XPath& path) const override;
    // The path the file would have under another name, its stem the name in UTF-8 (or in
    // 'codePage'); false for a refused name.
    bool GetPathFor(const char16_t* name, XPath& path, unsigned codePage = CP_UTF8) const;

    // An existing file: its name and folder as found on disk.
    void Assign(const XWString& name, const XString& folder);
    const XWString& GetName() const { return m_strName; }
    const XString& GetFolder() const { return m_strFolder; }
    const XString& GetProfilesFolder() const { return m_strProfilesFolder; }
    void SetProfilesFolder(const XString& folder) { m_strProfilesFolder = folder; }

private:
    XWString m_strName;
    XString m_strFolder;
    XString m_strProfilesFolder;
    bool m_bFlag0 = false;
    bool m_bFlag1 = true;
};
