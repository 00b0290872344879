#pragma once
// A player profile: a name that exists as a small file in the profiles folder ("QDV3", the
// profile file's four bytes), its data being the profile block the local player holds.
// XProfileBase is the profile as the menus see it; XProfileSavedGamePC is the profile over its
// saved-game file. The engine's profile list owns the profiles and answers, as XProfileHost,
// whether a name is free and which profile is the current one. Game thread only.

#include "core/XString.h"
#include "game/flow/XSavedGamePC.h"

#include <cstdint>

class XProfileSavedGamePC;

class XProfileHost {
public:
    // False when another profile of the list bears the name, compared without regard to case.
    virtual bool IsProfileNameFree(const XWString& name, const XProfileSavedGamePC* profile) const = 0;
    // The local player's profile, or null.
    virtual XProfileSavedGamePC* GetCurrentProfile() const = 0;
    virtual void SetCurrentProfile(XProfileSavedGamePC* profile) = 0;

protected:
    ~XProfileHost() = default;
};

class XProfileBase {
public:
    virtual ~XProfileBase() = default;
    virtual bool Create(const char16_t* name, int value) = 0;
    virtual bool Read() = 0;
    virtual bool Write() = 0;
    virtual bool Rename(const char16_t* newName) = 0;

    bool HasFile() const { return m_bHasFile; }
    void SetHasFile(bool hasFile) { m_bHasFile = hasFile; }

protected:
    bool m_bFlag = true;
    bool m_bHasFile = true;
};

class XProfileSavedGamePC : public XProfileBase {
public:
    static constexpr char kMagic[4] = {'Q', 'D', 'V', '3'};
    static constexpr int64_t kMaxFileSize = 12288;

    // A profile whose file is in 'folder' (the profiles folder); 'name' empty for one not made
    // yet.
    XProfileSavedGamePC(const XWString& name, const XString& folder);
    ~XProfileSavedGamePC() override;
    XProfileSavedGamePC(const XProfileSavedGamePC&) = delete;
    XProfileSavedGamePC& operator=(const XProfileSavedGamePC&) = delete;

    void SetHost(XProfileHost* host) { m_pHost = host; }

    // With the file flag, makes the file and writes the magic into it; without, only takes the
    // name. False for a name that cannot be a file name.
    bool Create(const char16_t* name, int value) override;
    // Writes the four magic bytes, replacing the file whole; nothing without the file flag.
    bool Write() override;
    // The profile's data is the block its player loads from the user-data slots, not the file:
    // this reads the file's magic (at most 12288 bytes) and answers false.
    bool Read() override;
    // False, with nothing changed, for the same name (ignoring case), a name taken, a name
    // that cannot be a file name, a profile that is not the current one, or a failed write.
    // Otherwise the new file is written first, then the old one deleted.
    bool Rename(const char16_t* newName) override;

    const XWString& GetName() const { return m_strName; }
    const XString& GetFolder() const { return m_File.GetFolder(); }
    const XSavedGamePC& GetFile() const { return m_File; }
    // The magic of the last Read; zeros when it found none.
    const char* GetReadMagic() const { return m_ReadMagic; }

private:
    XWString m_strName;
    XSavedGamePC m_File;
    XProfileHost* m_pHost = nullptr;
    char m_ReadMagic[4] = {};
};
