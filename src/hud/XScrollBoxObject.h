#pragma once
// XScrollBoxObject, a text element that shows a table in a window of a fixed number of rows:
// a highlight bar on the selected row, up and down arrows (with dim copies that show while the
// list is longer than the window), an optional header of column titles, and pad, stick and
// mouse navigation. Screens draw the rows each frame with DrawRow or DrawRowText; the box keeps
// no row data. XColumnSpec describes one column.
//
// The box owns its five children (the four arrows and the bar); they are drawn and updated by
// the box, not by the screen, and their traits are stored with the box. With no row pitch
// ("Text.Row Offset" 0) the mouse picks no row. Rows, the header and the highlight bar are
// clipped to the box's placement. Game thread only.

#include "core/TAutoPtr.h"
#include "hud/XTextObject.h"
#include "objects/XFileObjectTyped.h"
#include "objects/XTraitCollection.h"

class XClipScope;
class XImageObject;

class XColumnSpec : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XColumnSpec, TypeId::XColumnSpec)

public:
    XColumnSpec();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    const char* GetName() const override { return m_name.GetText(); }
    void SetName(const char* name) override { m_name.Assign(name); }
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    int GetWidth() const { return m_width.Get(); }
    FONT_JUSTIFY GetJustification() const { return m_justification.Get(); }
    FONT_JUSTIFY GetHeaderJustification() const { return m_headerJustification.Get(); }
    uint32_t GetColorOverride() const { return m_colorOverride.Get().value; }
    const char* GetHeaderId() const { return m_headerId.Get().GetText(); }

    XTraitInt m_width;
    XTraitEnum<FONT_JUSTIFY> m_justification;
    XTraitColorDWord m_colorOverride;
    XTraitString m_headerId;
    XTraitEnum<FONT_JUSTIFY> m_headerJustification;
    XTraitEnum<FONTTYPE> m_headerFont;
    XTraitInt m_horizontalOffset;
    XTraitbool m_intelliwrap;
    XTraitUInt m_intelliwrapMinHeight;
    XTraitInt m_intelliwrapMaxWidth;

private:
    XString m_name;
};

class XScrollBoxObject : public XTextObject {
    QDV_DECLARE_TYPE(XScrollBoxObject, TypeId::XScrollBoxObject)

public:
    enum Child { UP_ARROW, UP_DIM_ARROW, DOWN_ARROW, DOWN_DIM_ARROW, HIGHLIGHT_BAR, CHILD_COUNT };
    using SelectionCallback = void (*)(XScrollBoxObject& box);

    XScrollBoxObject();
    ~XScrollBoxObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Init(bool playSound, bool stickRepeat, int option);
    void SetRowCount(unsigned count);
    void SetSelectedRow(unsigned row);
    void ResetScroll();
    void SetCallback(SelectionCallback callback) { m_callback = callback; }
    void SetArrowsVisible(bool visible);
    void Refresh();
    // One row of cell texts; nothing outside the window or with more cells than columns.
    void DrawRow(unsigned row, const char16_t* const* cells, unsigned cellCount, uint32_t colour);
    void DrawRowText(unsigned row, const char16_t* text, uint32_t colour);

    // navigation, one frame's worth; true when the selection moved or was clicked
    bool Navigate();
    // One step up (+1) or down (-1), as the pad and stick do.
    bool Step(int direction);
    // The row under a virtual-screen point, or -1.
    int RowAt(int x, int y) const;

    // the scene-object protocol
    void Activate() override;
    void Deactivate() override;
    void Update() override;
    void DoRenderHudObj() override;
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    unsigned GetRowCount() const { return m_rowCount; }
    unsigned GetSelectedRow() const { return m_selected; }
    unsigned GetFirstRow() const { return m_first; }
    unsigned GetWindowSize() const { return m_windowSize.Get(); }
    bool WasNavigated() const { return m_navigated; }
    void SetNavigationEnabled(bool enabled) { m_navigationEnabled = enabled; }
    XSceneObject* GetChild(Child child) const { return m_children[child].Get(); }
    XImageObject* GetArrow(Child child) const;
    // The highlight bar's vertical position as Refresh left it.
    float GetBarPosition() const { return m_barPosition; }
    const XTraitList<XColumnSpec>::ValueType& GetColumns() const { return m_columns.Get(); }
    XTraitList<XColumnSpec>::ValueType& GetColumns() { return m_columns.Get(); }

    // Row geometry in virtual pixels.
    XScreenRect RowRect(unsigned row) const;
    // The anchor of column i within a row, by cell (false) or title (true) justification.
    int ColumnAnchor(unsigned column, bool header) const;

protected:
    // The box's colour for a cell or row text.
    uint32_t CellColour(unsigned row, uint32_t given, uint32_t columnOverride) const;
    // Every cell, title-less row text goes through here.
    virtual void DrawCell(XFont& font, const XScreenRect& rect, const char16_t* text, uint32_t colour,
                          FONT_JUSTIFY justify);
    void DrawHeader();
    // The box's clipping: what it draws inside itself (rows, header, highlight bar) stays
    // within its placement while the scope lasts. Its own text and the arrows are not clipped.
    XClipScope ClipScope() const;

    XTraitUInt m_windowSize;
    XTraitColorDWord m_selectedColor;
    XTraitbool m_header;
    XTraitColorDWord m_headerColor;
    XTraitUInt m_headerFontSize;
    XTraitUInt m_headerRowOffset;
    XTraitList<XColumnSpec> m_columns;

    TAutoPtr<XSceneObject> m_children[CHILD_COUNT];
    uint32_t m_storedField = 0;   // the 4-byte field after the name, kept as read
    unsigned m_rowCount = 0;
    unsigned m_selected = 0;
    unsigned m_first = 0;
    Vec3 m_barBasePosition;
    float m_barBase = 0.0f;
    float m_barPosition = 0.0f;
    bool m_navigationEnabled = true;
    bool m_navigated = false;
    bool m_playSound = true;
    bool m_stickRepeat = true;
    int m_option = 0;
    SelectionCallback m_callback = nullptr;
};
