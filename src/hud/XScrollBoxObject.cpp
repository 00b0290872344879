/*
 * Keeps a selected row and a first shown row over a list whose texts the caller supplies, and
 * turns mouse, stick and pad input into changes of those two numbers. Each frame Update reads the
 * input through Navigate, DoRenderHudObj draws the box's text, children and titles, and the caller
 * adds the rows with DrawRow or DrawRowText. Changes of the row count, selection or scroll end in
 * Refresh, which alone turns them into the bar's position and the arrows' visibility. Init has to
 * record the bar's resting place before Refresh moves it. Column widths add up in ColumnAnchor,
 * which places both titles and cells.
 */
#include "hud/XScrollBoxObject.h"

#include "audio/XGameSound.h"
#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "input/XControlMgrWin32.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XRuntimeType.h"
#include "render/XFont.h"
#include "render/XFontSystem.h"
#include "render/XFontTags.h"
#include "render/XGraphics.h"

#include <cmath>

// ---- the column -------------------------------------------------------------------------------

XColumnSpec::XColumnSpec()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XColumnSpec::ClassTraits()
{
    using C = XColumnSpec;
    // The table is built once, on the first call, and shared by all columns; it chains to the
    // parent's traits. The last value of each entry is the default that applies until a load
    // replaces it.
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Column.Width", &C::m_width, 100},
        XEnumTraitAttribute{"Column.Justification", &C::m_justification, FONT_JUSTIFY_LEFT},
        TColorTraitAttributes{"Column.Color Override", &C::m_colorOverride, XColorDWord(kTextColorUnset)},
        TDefaultTraitAttributes{"Column.Header ID", &C::m_headerId, ""},
        XEnumTraitAttribute{"Column.Header Justification", &C::m_headerJustification, FONT_JUSTIFY_LEFT},
        XFontNameTraitAttrib{"Column.Header Font", &C::m_headerFont, static_cast<FONTTYPE>(2)},
        TDefaultTraitAttributes{"Column.Horizontal Offset", &C::m_horizontalOffset, 0},
        XboolTraitAttribute{"Column.Intelliwrap.Enabled", &C::m_intelliwrap, false},
        TDefaultTraitAttributes{"Column.Intelliwrap.Min Text Height", &C::m_intelliwrapMinHeight, 24u},
        TDefaultTraitAttributes{"Column.Intelliwrap.Max Width", &C::m_intelliwrapMaxWidth, 100},
    };
    return traits.Link();
}

void XColumnSpec::Load(XFile& stream)
{
    // The read order is the stored layout: base data, name, then traits. Save writes the same
    // three in the same order, so a change here needs its twin there.
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_name);
    LoadTraits(stream);
}

void XColumnSpec::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_name);
    SaveTraits(buffer);
}

// ---- the box ----------------------------------------------------------------------------------

namespace {

// Indexed by Child, so the order must follow that enum.
constexpr const char* kChildNames[XScrollBoxObject::CHILD_COUNT] = {"UpArrow", "UpDimArrow", "DownArrow",
                                                                     "DownDimArrow", "HighlightBar"};

// Finds the point inside a column that its text is justified against: 0 for left, the full width
// for right, half for centre. Halves round down, so a width of 101 centres at 50.
int JustifiedOffset(int width, FONT_JUSTIFY justify)
{
    if (justify == FONT_JUSTIFY_RIGHT)
        return width;
    if (justify == FONT_JUSTIFY_CENTER)
        return width / 2;
    return 0;
}

// Pairs with JustifiedOffset: the flag tells the font on which side of the anchor the text lies,
// so the two must agree on the justification. Left needs no flag.
uint8_t JustifyFlags(FONT_JUSTIFY justify)
{
    if (justify == FONT_JUSTIFY_RIGHT)
        return TEXT_RIGHT;
    if (justify == FONT_JUSTIFY_CENTER)
        return TEXT_CENTRE;
    return 0;
}

} // namespace

XScrollBoxObject::XScrollBoxObject()
{
    SetTraitDefaults();
    // The loop relies on the four arrows coming before HIGHLIGHT_BAR in the enum. The arrows are
    // made unconditionally because Refresh and the drawing use them without a null check; the bar
    // may be absent and is tested wherever it is used.
    for (int i = 0; i < HIGHLIGHT_BAR; ++i) {
        auto* arrow = new XImageObject;
        arrow->SetName(kChildNames[i]);
        arrow->SetScrollBox(this);
        m_children[i].Reset(arrow);
    }
    // The bar is the HUD's 3D object; without that kind registered the box has no bar.
    if (XRuntimeType::Get(TypeId::XHudObject).create) {
        if (auto* bar = dynamic_cast<XSceneObject*>(CreateObjectByTypeId(TypeId::XHudObject))) {
            bar->SetName(kChildNames[HIGHLIGHT_BAR]);
            m_children[HIGHLIGHT_BAR].Reset(bar);
        }
    }
}

XScrollBoxObject::~XScrollBoxObject() = default;

const XTraitAttributeLink& XScrollBoxObject::ClassTraits()
{
    using C = XScrollBoxObject;
    static const TTraitTable traits{XTextObject::ClassTraits(),
        TDefaultTraitAttributes{"ScrollBox.Window Size", &C::m_windowSize, 5u},
        TColorTraitAttributes{"ScrollBox.Selected Item Color", &C::m_selectedColor, XColorDWord(0xFFFFFFFFu)},
        XboolTraitAttribute{"ScrollBox.Header", &C::m_header, false},
        TColorTraitAttributes{"ScrollBox.Header.Color", &C::m_headerColor, XColorDWord(0xFFFFFFFFu)},
        TDefaultTraitAttributes{"ScrollBox.Header.Font Size", &C::m_headerFontSize, 23u},
        TDefaultTraitAttributes{"ScrollBox.Header.Row Offset", &C::m_headerRowOffset, 0u},
        TListTraitAttributes{"Column Specs", &C::m_columns},
    };
    return traits.Link();
}

XImageObject* XScrollBoxObject::GetArrow(Child child) const
{
    // The downcast holds because the constructor puts an XImageObject in each slot below
    // HIGHLIGHT_BAR. The bar is another kind of object, so asking for it here gives null.
    return child < HIGHLIGHT_BAR ? static_cast<XImageObject*>(m_children[child].Get()) : nullptr;
}

void XScrollBoxObject::Init(bool playSound, bool stickRepeat, int option)
{
    // Refresh measures from this base and then moves the bar itself. Calling Init again after the
    // bar has moved down would take the moved place as the new base and shift later positions by
    // that amount.
    if (XSceneObject* bar = m_children[HIGHLIGHT_BAR].Get()) {
        m_barBasePosition = bar->GetPosition();
        m_barBase = m_barBasePosition.y;
    }
    m_playSound = playSound;
    m_stickRepeat = stickRepeat;
    m_option = option;
}

void XScrollBoxObject::SetRowCount(unsigned count)
{
    // Only the count changes; the selected and first rows stay as they were. ResetScroll sets both
    // back to the top for a new list.
    m_rowCount = count;
    Refresh();
}

void XScrollBoxObject::SetSelectedRow(unsigned row)
{
    m_selected = row;
    const unsigned window = m_windowSize.Get();
    // A row already in the window leaves the scroll alone. Otherwise the row becomes the first
    // shown one, pulled back so that the window stays full: with 20 rows and a window of 5,
    // selecting row 18 sets the first row to 18 and then to 15, which shows 18 as the fourth row.
    if (row < m_first || row - m_first >= window) {
        m_first = row;
        // Unsigned: with fewer rows than the window the difference wraps and the row wins.
        if (m_rowCount - window < m_first)
            m_first = m_rowCount - window;
    }
    Refresh();
}

void XScrollBoxObject::ResetScroll()
{
    m_selected = 0;
    m_first = 0;
    Refresh();
}

void XScrollBoxObject::Refresh()
{
    const float pitch = static_cast<float>(m_rowOffset.Get());
    // The bar's y grows upwards, so lower rows subtract. With first row 3, selected row 5 and a
    // pitch of 30, the bar sits 60 below its base. The cast to int keeps a selection above the
    // first row a small negative distance instead of a huge unsigned one.
    m_barPosition = m_barBase - static_cast<float>(static_cast<int>(m_selected - m_first)) * pitch;
    if (XSceneObject* bar = m_children[HIGHLIGHT_BAR].Get()) {
        Vec3 position = m_barBasePosition;
        position.y = m_barPosition;
        bar->SetPosition(position, false);
        bar->SetVisible(m_rowCount > 0);
    }
    const unsigned window = m_windowSize.Get();
    const bool longer = m_rowCount > window;
    // Both dim arrows stay on as long as the list is longer than the window, while a full arrow
    // shows only if rows are hidden on its side. With 20 rows and a window of 5, first row 15
    // gives 15 + 5 = 20, so only the dim arrow is left at the bottom.
    m_children[UP_DIM_ARROW]->SetVisible(longer);
    m_children[DOWN_DIM_ARROW]->SetVisible(longer);
    m_children[DOWN_ARROW]->SetVisible(m_first + window < m_rowCount);
    m_children[UP_ARROW]->SetVisible(m_first > 0);
}

// Hiding covers all children, the highlight bar included. It is not remembered: the next Refresh,
// for example from a new row count or a move, works out the visibility afresh. Showing goes
// through Refresh so that only the children the scroll position calls for appear.
void XScrollBoxObject::SetArrowsVisible(bool visible)
{
    if (visible) {
        Refresh();
        return;
    }
    for (const TAutoPtr<XSceneObject>& child : m_children) {
        if (child)
            child->SetVisible(false);
    }
}

// ---- geometry -----------------------------------------------------------------------------------

XScreenRect XScrollBoxObject::RowRect(unsigned row) const
{
    const RECTEX& placement = GetPlacement();
    XScreenRect rect;
    rect.x = placement.left;
    // The unsigned difference is cast to a signed value, so a row above the window gets a place
    // above the box instead of a huge offset.
    rect.y = placement.top + static_cast<int32_t>(row - m_first) * static_cast<int32_t>(m_rowOffset.Get());
    if (m_header.Get())
        rect.y += static_cast<int32_t>(m_headerRowOffset.Get());
    rect.width = placement.width;
    rect.height = static_cast<int32_t>(m_rowOffset.Get());
    return rect;
}

int XScrollBoxObject::ColumnAnchor(unsigned column, bool header) const
{
    int anchor = 0;
    unsigned index = 0;
    // Adds up the widths of the columns before the wanted one, then the justified offset within
    // it. With widths 100 and 200, column 1 anchors at 100 when left, 200 when centred and 300
    // when right. An index past the last column gives the total width.
    for (const TAutoPtr<XColumnSpec>& spec : m_columns.Get()) {
        if (index == column)
            return anchor + JustifiedOffset(spec->GetWidth(),
                                            header ? spec->GetHeaderJustification() : spec->GetJustification());
        anchor += spec->GetWidth();
        ++index;
    }
    return anchor;
}

int XScrollBoxObject::RowAt(int x, int y) const
{
    const unsigned pitch = m_rowOffset.Get();
    if (pitch == 0)
        return -1;   // no row pitch: the mouse picks no row
    const RECTEX& placement = GetPlacement();
    const int top = placement.top;
    const int header = static_cast<int>(m_headerRowOffset.Get());
    const int bottom = top + header + static_cast<int>(m_windowSize.Get() * pitch);
    // The edges themselves do not count as inside. The height comes from the window size and the
    // pitch, not from the placement's height.
    if (!(placement.left < x && x < placement.left + placement.width && top < y && y < bottom))
        return -1;
    const int row = (y - header - top) / static_cast<int>(pitch) + static_cast<int>(m_first);
    // A list shorter than the window leaves blank space below its last row; a point there gives
    // -1. Without a header offset, top 100, pitch 30 and first row 3, a y of 170 gives 70 / 30 =
    // 2, so row 5.
    return row >= 0 && static_cast<unsigned>(row) < m_rowCount ? row : -1;
}

// ---- navigation ---------------------------------------------------------------------------------

bool XScrollBoxObject::Step(int direction)
{
    // ScrollStep changes both values through signed copies. When it reports no step, the members
    // stay untouched and neither sound nor Refresh follows.
    int selected = int(m_selected), first = int(m_first);
    if (!XControlMgr::ScrollStep(direction, selected, first, int(m_rowCount), int(m_windowSize.Get())))
        return false;
    m_selected = unsigned(selected);
    m_first = unsigned(first);
    if (m_playSound && g_pGameSound)
        g_pGameSound->PlayMenuMoveSound();
    Refresh();
    return true;
}

bool XScrollBoxObject::Navigate()
{
    bool moved = false;
    if (g_pControlMgr && g_pInterfaceMgr) {
        const XInterfaceMgr& ui = *g_pInterfaceMgr;
        const bool clicked = g_pControlMgr->m_bMouseClick[MOUSE_BUTTON_LEFT];
        if (clicked) {
            auto over = [](XSceneObject* child) {
                auto* image = static_cast<XImageObject*>(child);
                return image && image->IsVisible() && image->IsMouseOver(false);
            };
            // A click on an arrow becomes a simulated pad press instead of moving the selection
            // here. The dim arrow counts too, since it may be the only one visible at an end of
            // the list.
            if (over(m_children[UP_ARROW].Get()) || over(m_children[UP_DIM_ARROW].Get()))
                g_pControlMgr->SimulateControlPress(XGAMEPAD_CONTROL_DPAD_UP);
            else if (over(m_children[DOWN_ARROW].Get()) || over(m_children[DOWN_DIM_ARROW].Get()))
                g_pControlMgr->SimulateControlPress(XGAMEPAD_CONTROL_DPAD_DOWN);
        }
        // The held button is tested, not just the click, so the selection follows the mouse while
        // it is dragged across rows. An active gamepad switches this off.
        if (g_pControlMgr->m_bMouseDown[MOUSE_BUTTON_LEFT] && !g_pControlMgr->IsGamepadActive()) {
            const int row = RowAt(ui.m_nMouseX, ui.m_nMouseY);
            if (row >= 0) {
                // The callback needs a fresh click on the row that is already selected: a first
                // click elsewhere selects, a second one on that row confirms. This test must come
                // before SetSelectedRow, or the first click would confirm as well.
                if (clicked && static_cast<unsigned>(row) == m_selected && m_callback)
                    m_callback(*this);
                if (static_cast<unsigned>(row) != m_selected)
                    moved = true;
                SetSelectedRow(static_cast<unsigned>(row));
            }
        }
        if (m_stickRepeat) {
            // Signed copies again, because the control manager updates both through references. It
            // is also given m_playSound, so this branch plays no sound of its own, unlike Step.
            int selected = int(m_selected), first = int(m_first);
            if (g_pControlMgr->StepScrollSelection(selected, first, int(m_rowCount), int(m_windowSize.Get()), false,
                                                   m_playSound, true, g_pControlMgr->GetGlobalState())) {
                m_selected = unsigned(selected);
                m_first = unsigned(first);
                Refresh();
                moved = true;
            }
        } else {
            // Without stick repeat only a press of the pad moves the selection.
            moved = Step(g_pControlMgr->GetMenuDirection(false, false, true, g_pControlMgr->GetGlobalState())) || moved;
        }
    }
    m_navigated = moved;
    return moved;
}

// ---- the scene-object protocol ------------------------------------------------------------------

void XScrollBoxObject::Activate()
{
    XTextObject::Activate();
    for (const TAutoPtr<XSceneObject>& child : m_children) {
        if (child)
            child->Activate();
    }
    m_navigated = false;
    // Activating may change the children's state, so their visibility and the bar's place are set
    // again after it.
    Refresh();
}

void XScrollBoxObject::Deactivate()
{
    for (const TAutoPtr<XSceneObject>& child : m_children) {
        if (child)
            child->Deactivate();
    }
    XSceneObject::Deactivate();
}

void XScrollBoxObject::Update()
{
    for (const TAutoPtr<XSceneObject>& child : m_children) {
        if (child)
            child->DoUpdate();
    }
    if (m_navigationEnabled)
        Navigate();
}

void XScrollBoxObject::DoRenderHudObj()
{
    if (!IsVisible())
        return;
    // The box's own text is drawn first, so the arrows, bar and titles come on top of it.
    XTextObject::RenderHudObj();
    // The dim arrows sit under their arrows.
    GetArrow(UP_DIM_ARROW)->GetPlacement() = GetArrow(UP_ARROW)->GetPlacement();
    GetArrow(DOWN_DIM_ARROW)->GetPlacement() = GetArrow(DOWN_ARROW)->GetPlacement();
    for (int i = 0; i < HIGHLIGHT_BAR; ++i) {
        if (m_children[i]->IsVisible())
            m_children[i]->RenderHudObj();
    }
    if (XSceneObject* bar = m_children[HIGHLIGHT_BAR].Get()) {
        if (bar->IsVisible()) {
            const XClipScope clip = ClipScope();
            // The bar's position is in y-up scene units and the placement in y-down pixels, so the
            // two are combined with opposite signs: left 640 and top 360 add nothing, left 700 and
            // top 300 add 60 to both x and y. The old position is put back after drawing,
            // otherwise the shift would add up frame by frame.
            const Vec3 saved = bar->GetPosition();
            const RECTEX& placement = GetPlacement();
            bar->SetPosition(Vec3(saved.x + static_cast<float>(placement.left - 640),
                                  saved.y + static_cast<float>(360 - placement.top), saved.z),
                             false);
            bar->DoRenderHudObj();
            bar->SetPosition(saved, false);
        }
    }
    if (m_header.Get()) {
        const XClipScope clip = ClipScope();
        DrawHeader();
    }
}

XClipScope XScrollBoxObject::ClipScope() const
{
    const RECTEX& placement = GetPlacement();
    return XClipScope(placement.left, placement.top, placement.width, placement.height);
}

// Draws one title per column, each with its own font, justification and offset. A column without a
// font or a title is skipped but still takes up its width, because ColumnAnchor counts it.
void XScrollBoxObject::DrawHeader()
{
    XFont* boxFont = FontSlot();
    const RECTEX& placement = GetPlacement();
    unsigned index = 0;
    for (const TAutoPtr<XColumnSpec>& spec : m_columns.Get()) {
        const unsigned column = index++;
        XFont* font = boxFont;
        const int slot = static_cast<int>(spec->m_headerFont.Get());
        // Slot 2, the trait's default, means the box's own font. A slot out of range, or no text
        // batch, falls back to it too.
        if (slot != 2 && g_pTextBatch && slot >= 0 && slot < kFontCount)
            font = g_pTextBatch->GetFont(slot);
        const char16_t* title = nullptr;
        if (g_pInterfaceMgr && g_pInterfaceMgr->GetHost() && *spec->GetHeaderId())
            title = g_pInterfaceMgr->GetHost()->GetLocalizedText(spec->GetHeaderId(), true);
        if (!font || !title)
            continue;
        XScreenRect rect;
        rect.x = placement.left + ColumnAnchor(column, true) + spec->m_horizontalOffset.Get();
        rect.y = placement.top;
        rect.width = spec->GetWidth();
        rect.height = placement.height;
        int size = static_cast<int>(m_headerFontSize.Get());
        // Fitting may lower the size down to the column's minimum. Half of the lost size is added
        // to y so that a smaller title stays level with its neighbours: from 23 down to 15 moves
        // it by 4.
        if (spec->m_intelliwrap.Get()) {
            const int start = size;
            font->FitTextSize(XTextRect{rect.x, rect.y, spec->m_intelliwrapMaxWidth.Get(), start + 2}, title, size,
                              start, static_cast<int>(spec->m_intelliwrapMinHeight.Get()), 0.5f, 1, 1, true);
            rect.y += (start - size) / 2;
        }
        font->SetSize(size);
        font->DrawTextBox(XTextRect{rect.x, rect.y, rect.width, rect.height}, m_headerColor.Get().value, title,
                          JustifyFlags(spec->GetHeaderJustification()));
        // The size is kept in the font object, which other text may share, so the box's text size
        // is set again before the next column.
        font->SetSize(static_cast<int>(m_fontSize.Get()));
    }
}

// The first match wins: selected colour, the caller's colour, the column's override, the box's
// draw colour. kTextColorUnset marks a colour as not given. If the selected colour equals the draw
// colour, selection adds nothing, and a selected row keeps its given or column colour.
uint32_t XScrollBoxObject::CellColour(unsigned row, uint32_t given, uint32_t columnOverride) const
{
    const uint32_t drawColour = GetDrawColor();
    const uint32_t selected = m_selectedColor.Get().value;
    if (row == m_selected && selected != drawColour)
        return selected;
    if (given != kTextColorUnset)
        return given;
    if (columnOverride != kTextColorUnset)
        return columnOverride;
    return drawColour;
}

void XScrollBoxObject::DrawCell(XFont& font, const XScreenRect& rect, const char16_t* text, uint32_t colour,
                                FONT_JUSTIFY justify)
{
    if (!text)
        return;
    // Set for each cell, since drawing elsewhere can leave another size in the font.
    font.SetSize(static_cast<int>(m_fontSize.Get()));
    font.DrawTextBox(XTextRect{rect.x, rect.y, rect.width, rect.height}, colour, text, JustifyFlags(justify));
}

void XScrollBoxObject::DrawRow(unsigned row, const char16_t* const* cells, unsigned cellCount, uint32_t colour)
{
    // The test against m_first comes first because the unsigned subtraction after it would wrap
    // for rows above the window. Callers can therefore pass all their rows and only those in the
    // window are drawn. Too many cells drop the whole row, while too few just leave the last
    // columns empty.
    if (row < m_first || row - m_first >= m_windowSize.Get() || cellCount > static_cast<unsigned>(m_columns.Get().GetCount()))
        return;
    XFont* font = FontSlot();
    if (!font || !cells)
        return;
    const XScreenRect rowRect = RowRect(row);
    const XClipScope clip = ClipScope();
    unsigned index = 0;
    for (const TAutoPtr<XColumnSpec>& spec : m_columns.Get()) {
        if (index >= cellCount)
            break;
        XScreenRect cell = rowRect;
        cell.x += ColumnAnchor(index, false);
        cell.width = spec->GetWidth();
        // A null cell text is allowed; DrawCell skips it and the following columns keep their
        // places.
        DrawCell(*font, cell, cells[index], CellColour(row, colour, spec->GetColorOverride()),
                 spec->GetJustification());
        ++index;
    }
}

// Ignores the columns: the text gets the full row width, left-justified, and no column colour
// applies. The selected colour still does.
void XScrollBoxObject::DrawRowText(unsigned row, const char16_t* text, uint32_t colour)
{
    if (row < m_first || row - m_first >= m_windowSize.Get())
        return;
    XFont* font = FontSlot();
    if (!font)
        return;
    const XClipScope clip = ClipScope();
    DrawCell(*font, RowRect(row), text, CellColour(row, colour, kTextColorUnset), FONT_JUSTIFY_LEFT);
}

// ---- storage -------------------------------------------------------------------------------------

void XScrollBoxObject::Load(XFile& stream)
{
    // The order is the stored layout: base data, name, the 4-byte field, the children's traits in
    // enum order, then the box's own traits, which include the column list. Save has to mirror it
    // step for step.
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_name);
    stream.ReadValue(m_storedField);
    for (const TAutoPtr<XSceneObject>& child : m_children) {
        if (!child)   // a box stored with a bar cannot be read without the bar's kind
            ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
        child->LoadTraits(stream);
    }
    LoadTraits(stream);
    PostLoad();
}

void XScrollBoxObject::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_name);
    // Written back just as it was read, so loading and saving a box leaves this field unchanged.
    buffer.Write32(m_storedField);
    for (const TAutoPtr<XSceneObject>& child : m_children) {
        if (child)
            child->SaveTraits(buffer);
    }
    SaveTraits(buffer);
}
