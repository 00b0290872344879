#pragma once
// The options and settings screens: list rows that each own an option widget bound to one
// value, changed at once with left and right (D-pad, stick, or the mouse held on the "Incr" and
// "Decr" arrows) behind a repeat gate. The settings screens act on the local player's settings
// record: "A" keeps and saves it, "B" with changes asks before saving or restoring the values
// the screen opened with, "Y" restores the screen's defaults. The controller, audio and video
// screens are the three of them; the video screen also writes the video settings file
// ("kelsu.cfg", the display mode and full screen the next start takes). Game thread only.

#include "core/TArray.h"
#include "menus/XMenuList.h"
#include "menus/XMessageScreen.h"

#include <array>
#include <cstdint>

class XListOptionResolutions;
class XOption;
struct XProfileSettings;

class XOptionsMenuBase : public XMenuListEx {
public:
    // The least time between two changes of a value.
    static constexpr float kRepeatGate = 0.175f;

    ~XOptionsMenuBase() override;

    void Activate() override;
    void Deactivate() override;
    void Update() override;
    // "Y": every widget shows its value and runs its callback; the select sound plays.
    virtual void ApplyOptions();

    int GetOptionCount() const { return m_options.GetCount(); }
    XOption* GetOption(int row) const { return row >= 0 && row < m_options.GetCount() ? m_options[row] : nullptr; }

protected:
    // The widget of the next row, bound to 'value' and shown in the value text 'textName'.
    void AddOption(XOption* option, const char* textName, void* value, void (*callback)());
    void DestroyOptions();
    // The rows' first top and pitch from the first two value texts.
    void CaptureRowGeometry(const char* firstValue, const char* secondValue);
    // "Incr" and "Decr" beside the selected row (mouse play only).
    void PlaceArrows(int offset);

    TArray<XOption*> m_options;
    XObjectHandle m_incr;
    XObjectHandle m_decr;
    int m_direction = 0;
    XRealTimer m_repeatTimer;
    int m_firstRowTop = 0;
    int m_rowPitch = 0;
};

class XSettingsMenuBase : public XOptionsMenuBase {
public:
    static constexpr size_t kRecordSize = 196;

    void Activate() override;
    void Update() override;
    void OnMessageBoxResult(int kind, int button) override;
    // The restored values into the running systems.
    virtual void ApplySettings() {}
    virtual void SaveSettings() {}

    // The local player's settings record; null without a player's profile.
    static XProfileSettings* Settings();
    // The record differs from the copy taken at activation.
    static bool IsChanged();
    bool IsSaving() const { return m_saving; }

protected:
    // The settings record back to the copy taken at activation.
    static void RestoreBackup();

private:
    void StartSave();

    bool m_saving = false;
    XSaveFailureNotice m_saveNotice;
};

class XControllerOptions : public XSettingsMenuBase {
    QDV_DECLARE_TYPE(XControllerOptions, TypeId::XControllerOptions)

public:
    // How far the option rows move right when the screen first opens without a gamepad.
    static constexpr int kOptionsShift = 400;

    void Activate() override;
    void Update() override;
    void ApplyOptions() override;
    // Each button text of the controller picture names the action its control is bound to.
    void RefreshButtonLabels();

private:
    void MoveOptionsAside();

    bool m_firstLayout = true;
};

class XAudioOptions : public XSettingsMenuBase {
    QDV_DECLARE_TYPE(XAudioOptions, TypeId::XAudioOptions)

public:
    void Activate() override;
    void Update() override;
    void ApplyOptions() override;
    void ApplySettings() override;
    // The player's three volumes to the sound categories.
    static void ApplyVolumes();
};

// A display mode of the video screen's list.
struct XDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
};

class XVideoOptions : public XSettingsMenuBase {
    QDV_DECLARE_TYPE(XVideoOptions, TypeId::XVideoOptions)

public:
    static constexpr const char* kFileName = "kelsu.cfg";

    void Activate() override;
    void Update() override;
    void ApplyOptions() override;
    void ApplySettings() override;
    void SaveSettings() override;
    static void ApplyFieldOfView();

    // The mode at the player's index in 'modes'; an index past the list (saved data from
    // another display) gives the running mode.
    static XDisplayMode SelectedMode(const TArray<XDisplayMode>& modes, int index, const XDisplayMode& running);
    // The file's 9 bytes: width, height (int32, little-endian), full screen.
    static std::array<uint8_t, 9> FileBytes(const XDisplayMode& mode, bool fullScreen);
    // Writes the file into the user folder; false when it cannot be written (nothing shown).
    static bool WriteFile(const XDisplayMode& mode, bool fullScreen);
    // Writes the player's choice and tells when it differs from what runs now.
    void WriteVideoSettings();

private:
    // Row 0's widget, while the screen is active.
    XListOptionResolutions* Resolutions() const;
};
