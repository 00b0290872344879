#pragma once
// The bounds every object script runs under, so that a hostile or broken script can neither hang
// nor exhaust the game:
// - an instruction budget shared by everything one engine call into scripts runs (a handler and
//   the handlers it calls on other objects); once spent, every further instruction fails again
//   and the protected calls a script sees pass the failure on, so the handler unwinds to the
//   engine;
// - a memory limit per state through its own allocator; a refused allocation is Lua's
//   "not enough memory" error, which the script's protected calls pass on as well;
// - C work counted against the budget: bytes allocated (repetition, concatenation, formatting,
//   substitution) are charged, and a pattern whose worst-case matching work on its subject
//   exceeds what is left of the budget is refused before it runs;
// - no finalizers: setmetatable refuses a metatable with a __gc field, so closing a state never
//   runs script code.
// Game thread only.

#include <cstddef>
#include <cstdint>

struct lua_State;

class XScriptHeap;

// The allocator's account of one state.
struct XScriptMemory {
    XScriptHeap* heap = nullptr;   // where the state's blocks come from; outlives the state
    size_t used = 0;
    size_t limit = 0;
    // Set by the owner around the calls that run script code; the engine's own work in the state
    // (its threads, arguments, messages) is never refused.
    bool scriptRunning = false;
    // An allocation was refused while the script ran; cleared when the next engine call begins.
    bool refused = false;
    // The coroutine the script runs in, so a spent budget can stop it at its next instruction.
    lua_State* thread = nullptr;
};

// The budget of one engine call into scripts; nested calls share the outermost one's.
class XScriptBudget {
public:
    void SetLimit(int64_t instructions) { m_limit = instructions; }
    int64_t GetLimit() const { return m_limit; }

    // The outermost Begin starts a fresh count.
    void Begin()
    {
        if (m_depth++ == 0) {
            m_used = 0;
            m_spent = false;
        }
    }
    void End()
    {
        if (m_depth > 0)
            --m_depth;
    }
    // Adds work; false once the budget is spent.
    bool Charge(int64_t instructions)
    {
        if (!m_spent) {
            m_used += instructions > 0 ? instructions : 0;
            m_spent = m_used > m_limit;
        }
        return !m_spent;
    }
    bool IsSpent() const { return m_spent; }
    int64_t Remaining() const { return m_spent ? 0 : m_limit - m_used; }

private:
    int64_t m_limit = 50'000'000;
    int64_t m_used = 0;
    int m_depth = 0;
    bool m_spent = false;
};

// A state over the limiting allocator of 'memory' (which outlives it); null when none can be made.
lua_State* NewLimitedScriptState(XScriptMemory* memory);
// Replaces the base and string functions that could evade the bounds; call after opening the
// libraries.
void InstallScriptLimits(lua_State* state);
// Starts counting a coroutine's instructions against the current budget. The hook stays for
// the thread's later calls, each of which starts a fresh budget: setting it again every call
// would cost more than the calls themselves.
void WatchScriptThread(lua_State* thread);
// Changes whenever a spent budget makes some thread's hook fail every instruction; a thread
// watched while the stamp had its current value still has its own hook. Every handler call reads
// it, so it is inline.
inline uint32_t g_scriptHookStamp = 0;
inline uint32_t ScriptHookStamp() { return g_scriptHookStamp; }

// Script code runs in the state between construction and destruction (nesting keeps the outer).
class XScriptRunScope {
public:
    explicit XScriptRunScope(XScriptMemory& memory) : m_memory(memory), m_previous(memory.scriptRunning)
    {
        m_memory.scriptRunning = true;
    }
    ~XScriptRunScope() { m_memory.scriptRunning = m_previous; }
    XScriptRunScope(const XScriptRunScope&) = delete;
    XScriptRunScope& operator=(const XScriptRunScope&) = delete;

private:
    XScriptMemory& m_memory;
    bool m_previous;
};

// An upper bound of the steps of matching 'pattern' against 'subject' (null: any subject of
// 'subjectSize' bytes), saturating; 'fromEveryStart' for a search that tries every position.
double PatternWorstCase(const char* pattern, size_t patternSize, const char* subject, size_t subjectSize,
                        bool fromEveryStart);
