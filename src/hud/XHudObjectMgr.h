#pragma once
// XHudObjectMgr, the concrete HUD manager: one in-game screen layer of 2D elements and 3D HUD
// objects loaded from its own object file. On top of the base's behaviour queue it holds the
// HUD's projections for its 3D objects (an orthographic one over the back buffer and a
// perspective one of its own field of view) with a fixed view, the two fade text lines
// ("Fade_Text", "Tut_Text"), the boxes of the dialog, the visibility store of its HUD objects
// and the puzzle kind it serves.
//
// The boxes are found by name when the HUD activates and are drawn only by the fade texts and
// the dialog; each may be missing, and what needs a missing one does nothing. Texts from data
// used as formats take only "%s" (and "%%"): any other conversion prints as it stands.
// Game thread only.

#include "core/XMatrix.h"
#include "core/XString.h"
#include "objects/TTrait.h"
#include "objects/XHudObjectMgrBase.h"
#include "objects/XTraitEnums.h"

class XFadeTextObject;
class XTextObject;

// 'format' with each "%s" replaced by the next of 'args' (while there are any) and "%%" by
// "%"; every other conversion, and a "%s" past the arguments, is copied as it stands. At most
// 'maxChars' characters are kept.
XWString FormatStringArgs(const char16_t* format, const char16_t* const* args, int count, int maxChars);

class XHudObjectMgr : public XHudObjectMgrBase {
    QDV_DECLARE_TYPE(XHudObjectMgr, TypeId::XHudObjectMgr)

public:
    static constexpr float kDefaultFieldOfView = 1.3962634f;   // 80 degrees

    XHudObjectMgr();
    ~XHudObjectMgr() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetPuzzleType() const override { return m_puzzleType.Get(); }
    void SetPuzzleType(int type) { m_puzzleType = static_cast<PUZZLE_TYPE>(type); }

    // the frame
    // The children, then the boxes found and hidden, then the HUD's script.
    void Activate() override;

    // projections
    // The perspective projection for the horizontal angle (radians) on the display's aspect.
    void SetFieldOfView(float horizontal);
    const Mat4& GetViewMatrix() const { return m_view; }
    const Mat4& GetOrthographicProjection() const { return m_orthographic; }
    const Mat4& GetPerspectiveProjection() const { return m_perspective; }
    float GetVerticalFieldOfView() const { return m_verticalFov; }

    // fade texts
    void PlayFadeText(const char* id, float displayTime, float fadeTime, const char* argumentId,
                      bool alternative) override;
    void PlayFadeTextString(const char16_t* text, float displayTime, float fadeTime, bool alternative);
    void RenderFadeTexts() override;

    // The HUD objects' visibility: stored (each shows its fly-mode visibility) or given back.
    void SyncHudObjectVisibility(bool store);

    // the boxes found at activation
    XTextObject* GetDialogText() const;
    XTextObject* GetContinueText() const;
    XTextObject* GetSkipText() const;
    XFadeTextObject* GetFadeText(bool alternative) const;

protected:
    void BindBoxes();

    XTraitEnum<PUZZLE_TYPE> m_puzzleType;

    Mat4 m_view;
    Mat4 m_orthographic;
    Mat4 m_perspective;
    float m_verticalFov = 0.0f;

    XObjectHandle m_dialogText;
    XObjectHandle m_continueText;
    XObjectHandle m_skipText;
    XObjectHandle m_fadeText;
    XObjectHandle m_tutText;
};
