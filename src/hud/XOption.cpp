/*
 * Edits settings in place through widgets that each hold a pointer to a value, an optional text
 * object showing it and an optional callback. Init must bind these before a widget is of use;
 * without a value, the widgets' Change does nothing. A step writes the new value and calls
 * Changed, which plays the cue and goes on to Refresh, where the text is updated before the
 * callback runs. The list widgets store an 8-bit index into their entries, and the resolution and
 * location lists gather those entries in their constructors, from the display and the current
 * scene.
 */
#include "hud/XOption.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "objects/XObjectMgr.h"
#include "platform/app/Display.h"
#include "render/XGraphics.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "scene/XScene.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kOptionChangeCue = 25;

// The row is the option's kind; the column is 0 for a zero value and 1 for any other.
const char* const kBooleanKeys[4][2] = {
    {"OptionsBooleanOff", "OptionsBooleanOn"},
    {"OptionsBooleanNo", "OptionsBooleanYes"},
    {"OptionsBooleanFalse", "OptionsBooleanTrue"},
    {"OptionsBooleanStd", "OptionsBooleanInv"},
};

// A "Hud" text used as a printf format with one integer: its characters narrowed.
std::string NarrowFormat(const char16_t* text)
{
    // A null text gives an empty string, and characters outside ASCII become '?'.
    std::string narrow;
    for (; text && *text; ++text)
        narrow.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return narrow;
}

// Formats 'value' with a format from data: only the first conversion may be an integer one,
// every other '%' is shown as itself.
std::string FormatWithValue(const std::string& format, int value)
{
    // The number is inserted by hand, so a text with unexpected conversions never makes printf
    // look for arguments that were not passed. With 40, "%d%%" gives "40%"; with 3, "%d/%d" gives
    // "3/%d".
    std::string out;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
        } else if (!used && i + 1 < format.size() && (format[i + 1] == 'd' || format[i + 1] == 'i')) {
            out += std::to_string(value);
            used = true;
            ++i;
        } else {
            out.push_back('%');
        }
    }
    return out;
}

} // namespace

void XOption::Init(XObjectMgr* screen, const char* textName, void* value, Callback callback)
{
    // Cleared first, so a failed lookup leaves no pointer to a text of an earlier screen.
    m_text = nullptr;
    if (screen && textName)
        m_text = XCast<XTextObject>(screen->FindObject(textName, 0, TypeId::XTextObject));
    m_value = value;
    m_callback = callback;
    // Shows the starting value without the cue or the callback, as nothing has changed yet.
    UpdateDisplay();
}

void XOption::Change(bool)
{
    Changed();
}

void XOption::Changed()
{
    if (g_pGameSound)
        g_pGameSound->PlayCue(0, kOptionChangeCue, XSoundKey());
    Refresh();
}

void XOption::Refresh()
{
    // The display comes before the callback. For the location list this matters, because its
    // UpdateDisplay also writes the selected record.
    UpdateDisplay();
    if (m_callback)
        m_callback();
}

const char16_t* XOption::HudText(const char* key)
{
    if (!key || !g_pInterfaceMgr || !g_pInterfaceMgr->GetHost())
        return nullptr;
    return g_pInterfaceMgr->GetHost()->GetLocalizedText(key, true);
}

void XOption::ShowNarrow(const char* text, uint32_t colour)
{
    if (!m_text)
        return;
    std::u16string wide;
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended into unrelated
    // characters. The text must not be null.
    for (const char* c = text; *c; ++c)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    m_text->SetText(wide.c_str(), colour);
}

// ---- the widgets -------------------------------------------------------------------------------

void XBooleanOption::Change(bool)
{
    if (!m_enabled || !m_value)
        return;
    Value() = Value() ? 0 : 1;
    Changed();
}

void XBooleanOption::UpdateDisplay()
{
    if (!m_text || !m_value)
        return;
    // An unknown kind falls back to the Off/On pair, which keeps the table index in range.
    const int kind = m_kind >= 0 && m_kind < 4 ? m_kind : 0;
    m_text->SetStringId(kBooleanKeys[kind][Value() ? 1 : 0], true);
}

void XBooleanOption::Revert()
{
    // Restores the value and tells the callback directly, without the cue or the text update that
    // Changed would add. An unchanged value triggers nothing.
    if (!m_value || Value() == m_initial)
        return;
    Value() = m_initial;
    if (m_callback)
        m_callback();
}

void XPercentageOption::Change(bool increase)
{
    if (!m_value)
        return;
    const int v = Value() + (increase ? m_step : -m_step);
    // A step that would leave the range is refused whole, not shortened: at 95 with a step of 10,
    // the value stays 95.
    if (v < m_minimum || v > 100)
        return;
    Value() = v;
    Changed();
}

void XPercentageOption::UpdateDisplay()
{
    if (!m_value)
        return;
    // If the format text is not available, the formatted result is empty and the display goes
    // blank.
    ShowNarrow(FormatWithValue(NarrowFormat(HudText("OptionsPercent")), Value()).c_str(), kTextColorUnset);
}

void XPercentageOption::Revert()
{
    if (!m_value || Value() == m_initial)
        return;
    Value() = m_initial;
    if (m_callback)
        m_callback();
}

void XIncrementOption::Change(bool increase)
{
    if (!m_enabled || !m_value)
        return;
    if (increase) {
        if (!m_canIncrease)
            return;
        // The sum is an int and is tested before it is narrowed to 8 bits, so passing 127 cannot
        // turn negative unnoticed. Overshooting lands on the opposite end with no remainder
        // carried: with a range of 1 to 10 and a step of 4, going up from 9 gives 1.
        const int v = Value() + m_step;
        Value() = static_cast<int8_t>(v > m_maximum ? m_minimum : v);
    } else {
        if (!m_canDecrease)
            return;
        const int v = Value() - m_step;
        Value() = static_cast<int8_t>(v < m_minimum ? m_maximum : v);
    }
    Changed();
}

void XIncrementOption::UpdateDisplay()
{
    if (!m_text || !m_value)
        return;
    const char16_t* format = m_formatKey ? HudText(m_formatKey) : nullptr;
    // Without a format the bare number is shown. The text's present draw colour is passed back in,
    // so updating the number does not recolour it.
    const std::string text = format ? FormatWithValue(NarrowFormat(format), Value()) : std::to_string(Value());
    ShowNarrow(text.c_str(), m_text->GetDrawColor());
}

void XListOption::Change(bool increase)
{
    // No entries: nothing to step to.
    if (m_count <= 0 || !m_value)
        return;
    // The remainder brings a stored index beyond the list back into it: 6 in a list of 4 counts as
    // 2. Adding m_count before subtracting keeps the step down from 0 positive, so it wraps to 3.
    const int index = Index() % m_count;
    Index() = static_cast<uint8_t>(increase ? (index + 1) % m_count : (index + m_count - 1) % m_count);
    Changed();
}

void XListOption::Revert()
{
    if (!m_value || Index() == m_initial)
        return;
    Index() = m_initial;
    if (m_callback)
        m_callback();
}

void XListOptionFixed::UpdateDisplay()
{
    if (!m_text || !m_value || m_keys.empty())
        return;
    // An index beyond the keys shows the first one; the stored value is not corrected here.
    const size_t index = Index() < m_keys.size() ? Index() : 0;
    m_text->SetStringId(m_keys[index], true);
}

// ---- the resolution list -------------------------------------------------------------------------

namespace {

std::string ModeText(int width, int height)
{
    // Two ints of at most 11 characters each, the separator and the terminator need 26 bytes, so
    // the text is never cut.
    char text[32];
    std::snprintf(text, sizeof(text), "%d x %d", width, height);
    return text;
}

XSceneObject* NthChild(const XObjectMgr& manager, int n)
{
    int index = 0;
    for (const TAutoPtr<XSceneObject>& child : manager.GetChildren()) {
        if (index++ == n)
            return child.Get();
    }
    return nullptr;
}

} // namespace

XListOptionResolutions::XListOptionResolutions(uint8_t initial) : XListOption(0, initial)
{
    std::vector<app::DisplayMode> modes;
    if (app::GetDisplay().GetDisplayModes(modes)) {
        for (const app::DisplayMode& mode : modes) {
            // Modes of the same size are kept once, in the order the display first lists them. The
            // limit of 255 keeps each index within the 8-bit value.
            bool known = false;
            for (const Mode& kept : m_modes)
                known = known || (kept.width == mode.width && kept.height == mode.height);
            if (!known && m_modes.size() < 255)
                m_modes.push_back(Mode{mode.width, mode.height});
        }
    }
    // The base was constructed with a count of 0 because the modes were not known yet. If the
    // display gives none, it stays 0 and Change does nothing.
    m_count = static_cast<int>(m_modes.size());
}

void XListOptionResolutions::UpdateDisplay()
{
    if (!m_text || !m_value || m_modes.empty())
        return;
    const Mode& mode = m_modes[Index() < m_modes.size() ? Index() : 0];
    ShowNarrow(ModeText(mode.width, mode.height).c_str(), kTextColorUnset);
}

void XListOptionResolutions::SelectCurrentMode()
{
    int width = 0;
    int height = 0;
    if (!g_pGraphics || !g_pGraphics->GetDisplayMode(width, height) || !m_value || m_modes.empty())
        return;
    const std::string current = ModeText(width, height);
    // Steps with Change, so each step also plays the cue and runs the callback. The loop is
    // bounded by the list size: when no entry matches, an index that began in range has gone full
    // circle and is back where it started.
    for (size_t step = 0; step < m_modes.size(); ++step) {
        const Mode& shown = m_modes[Index() < m_modes.size() ? Index() : 0];
        if (ModeText(shown.width, shown.height) == current)
            return;
        Change(true);
    }
}

// ---- the location list ---------------------------------------------------------------------------

XListOptionLocation::XListOptionLocation(Kind kind, XLocationRecord* record) : XListOption(0, 0), m_record(record)
{
    XScene* scene = XScene::Current();
    if (scene) {
        int regionIndex = 0;
        for (const TAutoPtr<XSceneObject>& region : scene->GetRegions().GetChildren()) {
            const auto* regionMgr = XCast<XRegionBase>(region.Get());
            if (!regionMgr)
                continue;
            int areaIndex = 0;
            for (const TAutoPtr<XSceneObject>& child : regionMgr->GetChildren()) {
                const auto* area = XCast<XArea>(child.Get());
                if (!area)
                    continue;
                // Apart from ALL_AREAS, an area is kept when its multiplayer flag agrees with the
                // kind asked for.
                const bool keep = kind == ALL_AREAS || (kind == MULTIPLAYER_LEVELS) == area->IsMultiplayerLevel();
                // Both indices are stored in 8 bits, where 256 would wrap to 0 and name the wrong
                // place.
                if (keep && m_locations.size() < 255 && regionIndex < 256 && areaIndex < 256)
                    m_locations.push_back(
                        XLocationRecord{static_cast<uint8_t>(regionIndex), static_cast<uint8_t>(areaIndex)});
                // Advances for areas that were left out too, so a record holds the area's place in
                // its region, not in this list: if only the second area of the first region is
                // kept, its record is 0, 1.
                ++areaIndex;
            }
            ++regionIndex;
        }
    }
    m_count = static_cast<int>(m_locations.size());
    // The record names the first location as soon as the list exists, before Init has bound an
    // index; with no locations it keeps what it held.
    if (m_record && !m_locations.empty())
        *m_record = m_locations.front();
}

void XListOptionLocation::UpdateDisplay()
{
    if (!m_value || m_locations.empty())
        return;
    const XLocationRecord& location = m_locations[Index() < m_locations.size() ? Index() : 0];
    // Written before the text is checked, so the record follows the index even when the screen has
    // no text object for it.
    if (m_record)
        *m_record = location;
    if (!m_text)
        return;
    XScene* scene = XScene::Current();
    // The region and area are looked up afresh from indices, so no pointers into a scene are kept.
    // If either is not found, the text stays as it was.
    const auto* region = scene ? XCast<XRegionBase>(NthChild(scene->GetRegions(), location.region)) : nullptr;
    const auto* area = region ? XCast<XArea>(NthChild(*region, location.area)) : nullptr;
    if (area)
        m_text->SetStringId(area->GetAreaNameKey(), true);
}
