#pragma once
// The option widgets of the options screens: each binds one setting held by its owner (a byte or
// an integer) to the value text of a row, steps it when the player pushes left or right, calls
// the owner's change callback and can write back the value it had when the screen opened. They
// are plain objects that the screens own. A list of no entries ignores changes instead of
// wrapping over nothing. Game thread only.

#include <cstdint>
#include <vector>

class XObjectMgr;
class XTextObject;

class XOption {
public:
    using Callback = void (*)();
    virtual ~XOption() = default;

    // The value text is the text element of that name in the screen (none when missing).
    virtual void Init(XObjectMgr* screen, const char* textName, void* value, Callback callback);
    // Steps the value; the sound and the refresh follow only when a change is allowed.
    virtual void Change(bool increase);
    virtual void UpdateDisplay() = 0;
    virtual void Revert() {}
    void Refresh();

    XTextObject* GetValueText() const { return m_text; }

protected:
    // The UI sound of a change, then Refresh.
    void Changed();
    // The "Hud" table's text of a key, or null.
    static const char16_t* HudText(const char* key);
    void ShowNarrow(const char* text, uint32_t colour);

    void* m_value = nullptr;
    XTextObject* m_text = nullptr;
    Callback m_callback = nullptr;
};

class XBooleanOption : public XOption {
public:
    XBooleanOption(int kind, uint8_t initial) : m_kind(kind), m_initial(initial) {}
    void Change(bool increase) override;
    void UpdateDisplay() override;
    void Revert() override;
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    uint8_t& Value() const { return *static_cast<uint8_t*>(m_value); }
    int m_kind;
    bool m_enabled = true;
    uint8_t m_initial;
};

class XPercentageOption : public XOption {
public:
    XPercentageOption(int minimum, int step, int initial) : m_minimum(minimum), m_step(step), m_initial(initial) {}
    void Change(bool increase) override;
    void UpdateDisplay() override;
    void Revert() override;

private:
    int& Value() const { return *static_cast<int*>(m_value); }
    int m_minimum;
    int m_step;
    int m_initial;
};

class XIncrementOption : public XOption {
public:
    XIncrementOption(int8_t maximum, int8_t minimum, const char* formatKey = nullptr)
        : m_maximum(maximum), m_minimum(minimum), m_formatKey(formatKey)
    {
    }
    void Change(bool increase) override;
    void UpdateDisplay() override;
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetCanIncrease(bool can) { m_canIncrease = can; }
    void SetCanDecrease(bool can) { m_canDecrease = can; }

private:
    int8_t& Value() const { return *static_cast<int8_t*>(m_value); }
    int8_t m_maximum;
    int8_t m_minimum;
    int8_t m_step = 1;
    bool m_enabled = true;
    bool m_canIncrease = true;
    bool m_canDecrease = true;
    const char* m_formatKey;
};

class XListOption : public XOption {
public:
    explicit XListOption(int count, uint8_t initial = 0) : m_count(count), m_initial(initial) {}
    void Change(bool increase) override;
    void Revert() override;
    int GetCount() const { return m_count; }

protected:
    uint8_t& Index() const { return *static_cast<uint8_t*>(m_value); }
    int m_count;
    uint8_t m_initial;
};

class XListOptionFixed : public XListOption {
public:
    XListOptionFixed(const char* const* keys, int count, uint8_t initial)
        : XListOption(count, initial), m_keys(keys, keys + (count > 0 ? count : 0))
    {
    }
    void UpdateDisplay() override;

private:
    std::vector<const char*> m_keys;
};

class XListOptionResolutions : public XListOption {
public:
    // The distinct sizes of the primary display's modes, in the system's order, at most 255.
    explicit XListOptionResolutions(uint8_t initial);
    void UpdateDisplay() override;
    // Steps forward (each step a full change) until the option shows the graphics device's
    // current mode, for at most one cycle of the list.
    void SelectCurrentMode();
    struct Mode {
        int width;
        int height;
    };
    const std::vector<Mode>& GetModes() const { return m_modes; }

private:
    std::vector<Mode> m_modes;
};

// Where a location option writes its choice.
struct XLocationRecord {
    uint8_t region = 0;
    uint8_t area = 0;
};

class XListOptionLocation : public XListOption {
public:
    enum Kind { ALL_AREAS, SINGLE_PLAYER_AREAS, MULTIPLAYER_LEVELS };
    // The scene's areas of the kind, region by region; the record gets the first of them.
    XListOptionLocation(Kind kind, XLocationRecord* record);
    void UpdateDisplay() override;
    // A location is where the player is going, not a setting to restore.
    void Revert() override {}
    const std::vector<XLocationRecord>& GetLocations() const { return m_locations; }

private:
    XLocationRecord* m_record;
    std::vector<XLocationRecord> m_locations;
};
