/*
 * Turns an effect name into a device effect in three steps: find the bytes, parse them into a
 * description, and create the effect from that description on the device. The settings choose
 * where the bytes come from: the archive, a source that is compiled and read back, or a file on
 * disk. The helpers that read or write files answer false so the caller can choose what to do,
 * while the failure helpers show a message and throw, so code after them can rely on success.
 */
#include "render/XEffectFile.h"

#include "core/TArray.h"
#include "core/XFile.h"
#include "core/XFileSystem.h"
#include "core/XGlobalManagers.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxEffectBinary.h"
#include "render/XEffect.h"
#include "resources/XResourceHandlerRaw.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

#include <string>

namespace {

XEffectLoadSettings s_settings;

// Paths given in the settings win over those of the resource manager, which is only asked when
// there are none.
const XResourcePathState* PathState()
{
    if (s_settings.paths)
        return s_settings.paths;
    return XResourceMgr::GetInstance().GetPathState();
}

// The whole file, or false when it cannot be read.
bool ReadWholeFile(const char* path, TArray<uint8_t>& bytes)
{
    XFile file;
    if (!file.Open(path, true, false))
        return false;
    try {
        const int64_t size = file.GetSize();
        // The limit is 268,435,456 bytes, which also keeps the cast to int below in range. An
        // empty file counts as read and is left for the parser to judge.
        if (size < 0 || size > 0x10000000)
            return false;
        bytes.SetSize(static_cast<int>(size));
        if (size)
            file.Read(bytes.GetData(), static_cast<size_t>(size));
        file.Close();
    } catch (QDV_EXCEPTION_TYPE) {
        return false;
    }
    return true;
}

// Does not return, so callers use their pointers and results after it without a further test.
[[noreturn]] void FailLoading(const char* path, GfxResult result)
{
    ErrorMessageBox("Error loading effect file \"%s\"! (hr = 0x%x)", path, static_cast<unsigned>(result));
    ThrowFileError(path);
}

[[noreturn]] void FailCompiling(const char* path, const GfxEffectError& error)
{
    // Parsing happens before the device is involved, so there is no device result to show and a
    // fixed code stands in the message.
    ErrorMessageBox("Error compiling effect file \"%s\"! (hr = 0x%x)\n%s", path,
                    static_cast<unsigned>(GFX_E_INVALIDDATA), error.Format().c_str());
    ThrowFileError(path);
}

// Parses either form; a text that does not parse is a compile error, a damaged binary a load
// error.
void Describe(const char* path, const uint8_t* bytes, size_t size, GfxEffectDesc& desc)
{
    GfxEffectError error;
    if (GfxReadEffect(bytes, size, desc, error))
        return;
    // Parsing has failed already; the form of the bytes now only decides which message is shown.
    if (GfxIsEffectBinary(bytes, size)) {
        ErrorMessageBox("Error loading effect file \"%s\"! (hr = 0x%x)\n%s", path,
                        static_cast<unsigned>(GFX_E_INVALIDDATA), error.Format().c_str());
        ThrowFileError(path);
    }
    FailCompiling(path, error);
}

GfxEffect* Create(const char* path, const GfxEffectDesc& desc)
{
    if (!g_pGfxDevice)
        FailLoading(path, GFX_E_INVALIDCALL);
    GfxEffect* effect = nullptr;
    std::string errors;
    const GfxResult result = g_pGfxDevice->CreateEffect(desc, GFX_FX_NOT_CLONEABLE, &effect, &errors);
    // A success code with a null effect counts as a failure too. Error text from the device makes
    // it a compile error; without text it is reported as a load error.
    if (GfxFailed(result) || !effect) {
        if (!errors.empty()) {
            ErrorMessageBox("Error compiling effect file \"%s\"! (hr = 0x%x)\n%s", path,
                            static_cast<unsigned>(result), errors.c_str());
            ThrowFileError(path);
        }
        FailLoading(path, result);
    }
    effect->SetTechnique(effect->FindNextValidTechnique(0));
    return effect;
}

// Writes the binary form to the compiled-effects folder; false when there is no folder or the
// file cannot be written (the caller then uses the source it parsed).
bool WriteCompiled(const char* name, const GfxEffectDesc& desc, XPath& written)
{
    // The name becomes part of a path that is written to, so it has to pass IsContainedName first.
    if (s_settings.compiledFolder.IsEmpty() || !IsContainedName(name))
        return false;
    written.Set(s_settings.compiledFolder.GetText());
    if (!written.AppendFolder(name, ".fxb"))
        return false;
    const std::vector<uint8_t> bytes = GfxWriteEffectBinary(desc);
    XFile file;
    if (!file.Open(written.GetText(), false, false))
        return false;
    try {
        file.Write(bytes.data(), bytes.size());
        // Closing stays inside the try, so an exception from it also counts as a failed write.
        file.Close();
    } catch (QDV_EXCEPTION_TYPE) {
        return false;
    }
    return true;
}

} // namespace

void SetEffectLoadSettings(const XEffectLoadSettings& settings) { s_settings = settings; }

const XEffectLoadSettings& GetEffectLoadSettings() { return s_settings; }

GfxEffect* XEffect::LoadEffectFile(const char* name)
{
    GfxEffectDesc desc;
    // The archive is tested first: with it on, compileEffects and the path state have no
    // influence. There is no file path here, so the bare name stands in the messages.
    if (s_settings.archive) {
        auto* raw = static_cast<XRawResource*>(
            XResourceMgr::GetInstance().LoadResource(RESOURCE_RAW, name, RESOURCE_PATH_EFFECTS));
        if (!raw || !raw->data)
            FailLoading(name, GFX_E_NOTAVAILABLE);
        Describe(name, raw->data, raw->size, desc);
        return Create(name, desc);
    }

    XPath source;
    const XResourcePathState* paths = PathState();
    // The message formats its path as a string, so a null name is replaced by an empty one.
    if (!paths || !GetResourcePath(*paths, source, RESOURCE_PATH_EFFECTS, name, RESOURCE_SUBFOLDER_MEDIA_PC))
        FailLoading(name ? name : "", GFX_E_INVALIDCALL);
    TArray<uint8_t> bytes;

    if (s_settings.compileEffects) {
        if (!ReadWholeFile(source.GetText(), bytes))
            FailLoading(source.GetText(), GFX_E_NOTAVAILABLE);
        Describe(source.GetText(), bytes.GetData(), static_cast<size_t>(bytes.GetCount()), desc);
        XPath compiled;
        if (!WriteCompiled(name, desc, compiled))
            return Create(source.GetText(), desc);
        // Failing to write falls back to the parsed source, but once the file is written, failing
        // to read it back is an error.
        if (!ReadWholeFile(compiled.GetText(), bytes))
            FailLoading(compiled.GetText(), GFX_E_NOTAVAILABLE);
        Describe(compiled.GetText(), bytes.GetData(), static_cast<size_t>(bytes.GetCount()), desc);
        return Create(compiled.GetText(), desc);
    }

    // The extension is changed on a copy because the source path is still needed when no such file
    // exists.
    XPath path = source;
    SetFileExtension(path, ".fxpc");
    if (!FileExists(path.GetText()))
        path = source;
    if (!ReadWholeFile(path.GetText(), bytes))
        FailLoading(path.GetText(), GFX_E_NOTAVAILABLE);
    Describe(path.GetText(), bytes.GetData(), static_cast<size_t>(bytes.GetCount()), desc);
    return Create(path.GetText(), desc);
}
