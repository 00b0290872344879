/*
 * Brings the process-wide physics objects up in dependency order: allocator and message sink
 * first, then the system, the cooking interface and the controller manager, with the skin width
 * set last. A step that fails goes through Fail, which reports it and calls Shutdown. The handles
 * are therefore all set after a successful Init and all null after a failed one or a Shutdown.
 */
#include "physics/XPhysXSystem.h"

#include "core/XMessageBox.h"
#include "core/XTrace.h"
#include "platform/physics/PhysController.h"
#include "platform/physics/PhysCooking.h"

#include <cstdlib>

void* MemoryAllocatorForPhysX::Malloc(size_t size) { return std::malloc(size); }

void* MemoryAllocatorForPhysX::Realloc(void* block, size_t size) { return std::realloc(block, size); }

void MemoryAllocatorForPhysX::Free(void* block) { std::free(block); }

void OutputStreamForPhysX::ReportError(PhysErrorCode code, const char* message, const char*, int)
{
    // A null message is replaced by an empty text, because passing null for %s is undefined.
    TraceMessage("physics: error %u: %s", unsigned(code), message ? message : "");
}

PhysAssertResponse OutputStreamForPhysX::ReportAssertViolation(const char* message, const char*, int)
{
    TraceMessage("physics: assertion: %s", message ? message : "");
    return PhysAssertResponse::Breakpoint;
}

void OutputStreamForPhysX::Print(const char* message) { TraceMessage("physics: %s", message ? message : ""); }

XPhysXSystem::XPhysXSystem() { Init(); }

XPhysXSystem::~XPhysXSystem() { Shutdown(); }

bool XPhysXSystem::Init()
{
    // A repeated Init must release the old system before the allocator and sink it was given are
    // replaced below.
    Shutdown();
    m_allocator.Reset(new MemoryAllocatorForPhysX());
    m_outputStream.Reset(new OutputStreamForPhysX());

    PhysSystemDesc desc;
    desc.allocator = m_allocator.Get();
    desc.outputStream = m_outputStream.Get();
    m_sdk = PhysSystem::Create(PhysSystem::kVersion, desc);
    if (!m_sdk)
        return Fail("the physics system");

    m_cooking = PhysGetCooking(PhysSystem::kVersion);
    if (!m_cooking || !m_cooking->Init(m_allocator.Get(), m_outputStream.Get()))
        return Fail("the cooking interface");

    m_controllerManager = PhysControllerManager::Create(m_allocator.Get());
    if (!m_controllerManager)
        return Fail("the character-controller manager");

    if (!m_sdk->SetParameter(PhysParameter::SkinWidth, kDefaultSkinWidth))
        return Fail("the default skin width");
    return true;
}

bool XPhysXSystem::Fail(const char* what)
{
    TraceMessage("physics: could not create %s; the game runs without physics", what);
    WarningMessageBox("Physics could not be started (%s). The game runs without physics.", what);
    Shutdown();
    return false;
}

void XPhysXSystem::Shutdown()
{
    // Controllers live in scenes of the system: their manager goes first.
    if (m_controllerManager) {
        m_controllerManager->Release();
        m_controllerManager = nullptr;
    }
    if (m_cooking) {
        m_cooking->Close();
        m_cooking = nullptr;
    }
    if (m_sdk) {
        m_sdk->Release();
        m_sdk = nullptr;
    }
    // The system was given plain pointers to these two and may still use them inside Release, so
    // they are destroyed only after it.
    m_outputStream.Reset(nullptr);
    m_allocator.Reset(nullptr);
}
