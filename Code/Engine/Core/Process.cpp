/*
 * Processes form a stack linked by their parent pointers and allocated from one pool. Each
 * Process_Update runs the current one, then acts on what its update returned: itself renders, null
 * ends it and resumes the parent, another process is pushed on top. Process_Init has to run before
 * the first Process_Create.
 */
#include "Engine/Core/Process.h"

#include "Engine/Base/Pool.h"
#include "Engine/Core/Engine.h"

namespace
{
enum : unsigned
{
    kEntered = 1,
    kResumed = 2,
};

struct ProcessStack
{
    Pool* pool;
    Process* current;
    unsigned flags;
    float totalTime;
};

ProcessStack g_stack;
ProcessHooks g_hooks;

void RunHook(void (*hook)())
{
    if (hook)
        hook();
}
} // namespace

void Process_SetHooks(const ProcessHooks* hooks)
{
    g_hooks = hooks ? *hooks : ProcessHooks{};
}

void Process_Init()
{
    // The old pool is released before its pointer is overwritten. Processes still on the stack get
    // no shutdown call.
    Pool_Release(&g_stack.pool);
    g_stack = ProcessStack{Pool_Create(sizeof(Process), 4), nullptr, 0, 0.0f};
}

Process* Process_Create()
{
    Process* process = static_cast<Process*>(Pool_Alloc(g_stack.pool));
    // Later processes wait until an update returns them.
    if (process && !g_stack.current)
    {
        g_stack.current = process;
        g_stack.flags |= kEntered;
    }
    return process;
}

void Process_SetInit(Process* process, ProcessInitFn init)
{
    process->init = init;
}

void Process_SetUpdate(Process* process, ProcessUpdateFn update)
{
    process->update = update;
}

void Process_SetRender(Process* process, ProcessRenderFn render)
{
    process->render = render;
}

void Process_SetShutdown(Process* process, ProcessShutdownFn shutdown)
{
    process->shutdown = shutdown;
}

void Process_SetUserValue(Process* process, void* userValue)
{
    process->userValue = userValue;
}

int Process_Update(float frameTime)
{
    g_stack.totalTime += frameTime;
    Process* p = g_stack.current;
    if (!p)
        return 0;

    p->frameTime = (g_stack.flags & (kEntered | kResumed)) ? 0.0f : frameTime;
    if (g_stack.flags & kEntered)
        g_stack.flags &= ~kEntered;
    else
        g_stack.flags &= ~kResumed;

    // A null init also tells Process_End that the process has started. Restarting the timer keeps
    // a long init out of the measured frame time.
    if (p->init)
    {
        p->init(p);
        p->init = nullptr;
        Engine_RestartFrameTimer();
    }

    Process* next = p->update ? p->update(p, p->frameTime) : nullptr;
    // Rendering happens only when the process stays, so a frame that pushes or ends one draws
    // nothing.
    if (next == p)
    {
        if (p->render)
        {
            RunHook(g_hooks.renderBegin);
            p->render(p);
            RunHook(g_hooks.renderEnd);
        }
        return 1;
    }
    if (!next)
    {
        // The parent is read first because Process_End frees p.
        Process* parent = p->parent;
        Process_End(p);
        g_stack.flags |= kResumed;
        g_stack.current = parent;
        return parent ? 1 : 0;
    }
    next->parent = p;
    g_stack.flags |= kEntered;
    g_stack.current = next;
    return 1;
}

void Process_End(Process* process)
{
    if (!process)
        return;
    // A process whose init is still pending has nothing to shut down, so its shutdown is skipped.
    if (process->shutdown && !process->init)
        process->shutdown(process);
    RunHook(g_hooks.ended);
    Pool_Free(g_stack.pool, process);
}

void Process_RenderParent(Process* process)
{
    // This goes up one level; a parent that calls it from its own render carries the drawing
    // further down the stack. No hooks run here, as the child's render is already between them.
    if (process && process->parent && process->parent->render)
        process->parent->render(process->parent);
}

float Process_GetFrameTime()
{
    return g_stack.current ? g_stack.current->frameTime : 0.0f;
}

float Process_GetTotalTime()
{
    return g_stack.totalTime;
}

Process* Process_GetCurrent()
{
    return g_stack.current;
}
