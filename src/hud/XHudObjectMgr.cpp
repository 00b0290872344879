#include "hud/XHudObjectMgr.h"

#include "core/XGlobalManagers.h"
#include "hud/XHudObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XObjectScript.h"
#include "render/XGraphics.h"

#include <cmath>
#include <string>

XWString FormatStringArgs(const char16_t* format, const char16_t* const* args, int count, int maxChars)
{
    std::u16string out;
    int used = 0;
    for (const char16_t* c = format ? format : u""; *c; ++c) {
        if (c[0] == u'%' && c[1] == u'%') {
            out.push_back(u'%');
            ++c;
        } else if (c[0] == u'%' && c[1] == u's' && used < count) {
            if (const char16_t* arg = args[used])
                out.append(arg);
            ++used;
            ++c;
        } else {
            out.push_back(*c);
        }
        if (static_cast<int>(out.size()) >= maxChars)
            break;
    }
    if (maxChars >= 0 && static_cast<int>(out.size()) > maxChars)
        out.resize(static_cast<size_t>(maxChars));
    return XWString(out.c_str(), static_cast<int>(out.size()));
}

XHudObjectMgr::XHudObjectMgr()
{
    SetTraitDefaults();
    const float width = g_pGraphics && !g_pGraphics->IsNativeResolution()
                            ? static_cast<float>(g_pGraphics->GetScreenWidth())
                            : 1280.0f;
    const float height = g_pGraphics && !g_pGraphics->IsNativeResolution()
                             ? static_cast<float>(g_pGraphics->GetScreenHeight())
                             : 720.0f;
    m_orthographic.MakeOrthoRH(width, height, -100.0f, 100.0f);
    m_view.MakeLookAtRH(Vec3(0.0f, 0.0f, 10.0f), Vec3(0.0f, 10.0f, 10.0f), Vec3(0.0f, 0.0f, 1.0f));
    SetFieldOfView(kDefaultFieldOfView);
}

XHudObjectMgr::~XHudObjectMgr() = default;

const XTraitAttributeLink& XHudObjectMgr::ClassTraits()
{
    using C = XHudObjectMgr;
    static const TTraitTable traits{XHudObjectMgrBase::ClassTraits(),
        XEnumTraitAttribute{"Puzzle.Type", &C::m_puzzleType, PUZZLE_TYPE_NONE},
    };
    return traits.Link();
}

void XHudObjectMgr::SetFieldOfView(float horizontal)
{
    const float aspect = g_pGraphics ? g_pGraphics->GetAspectRatio() : 16.0f / 9.0f;
    m_verticalFov = 2.0f * std::atan(std::tan(horizontal / 2.0f) / aspect);
    m_perspective.MakePerspectiveFovRH(m_verticalFov, aspect, 1.0f, 2000.0f);
}

void XHudObjectMgr::Activate()
{
    XHudObjectMgrBase::Activate();
    BindBoxes();
    InitScript(false);
}

void XHudObjectMgr::BindBoxes()
{
    auto bind = [this](XObjectHandle& slot, const char* name, int typeId) {
        XSceneObject* found = FindObject(name, 0, typeId);
        slot = XObjectHandle::Of(found);
        if (found)
            found->SetVisible(false);
    };
    bind(m_dialogText, "Dialog_Text", TypeId::XTextObject);
    bind(m_continueText, "Continue", TypeId::XTextObject);
    bind(m_skipText, "Skip", TypeId::XTextObject);
    bind(m_fadeText, "Fade_Text", TypeId::XFadeTextObject);
    bind(m_tutText, "Tut_Text", TypeId::XFadeTextObject);
}

XTextObject* XHudObjectMgr::GetDialogText() const
{
    return m_dialogText.ResolveAs<XTextObject>();
}

XTextObject* XHudObjectMgr::GetContinueText() const
{
    return m_continueText.ResolveAs<XTextObject>();
}

XTextObject* XHudObjectMgr::GetSkipText() const
{
    return m_skipText.ResolveAs<XTextObject>();
}

XFadeTextObject* XHudObjectMgr::GetFadeText(bool alternative) const
{
    return (alternative ? m_tutText : m_fadeText).ResolveAs<XFadeTextObject>();
}

void XHudObjectMgr::PlayFadeText(const char* id, float displayTime, float fadeTime, const char* argumentId,
                                 bool alternative)
{
    XFadeTextObject* box = GetFadeText(alternative);
    if (!box)
        return;
    box->Start(displayTime, fadeTime);
    if (!argumentId) {
        box->SetStringId(id, true);
        return;
    }
    XInterfaceHost* host = g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
    const char16_t* format = host ? host->GetLocalizedText(id, true) : nullptr;
    const char16_t* argument = host ? host->GetLocalizedText(argumentId, true) : nullptr;
    if (!format || !argument)
        return;
    const XWString text = FormatStringArgs(format, &argument, 1, 200);
    box->SetText(text.GetText(), kTextColorUnset);
}

void XHudObjectMgr::PlayFadeTextString(const char16_t* text, float displayTime, float fadeTime, bool alternative)
{
    XFadeTextObject* box = GetFadeText(alternative);
    if (!box)
        return;
    box->Start(displayTime, fadeTime);
    box->SetText(text, kTextColorUnset);
}

void XHudObjectMgr::RenderFadeTexts()
{
    for (bool alternative : {false, true}) {
        XFadeTextObject* box = GetFadeText(alternative);
        if (box && box->IsShowing())
            box->RenderHudObj();
    }
}

void XHudObjectMgr::SyncHudObjectVisibility(bool store)
{
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        auto* object = XCast<XHudObject>(child.Get());
        if (!object)
            continue;
        if (store) {
            object->SetSavedVisibility(object->IsVisible());
            object->SetVisible(object->GetFlymodeVisibility());
        } else {
            object->SetVisible(object->GetSavedVisibility());
        }
    }
}
