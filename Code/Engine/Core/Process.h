// The process stack: the game's state machine. Only the top process runs; its
// update returns itself to stay, a new process to push it, or none to end.
#pragma once

struct Process;

typedef void (*ProcessInitFn)(Process* process);
typedef Process* (*ProcessUpdateFn)(Process* process, float frameTime);
typedef void (*ProcessRenderFn)(Process* process);
typedef void (*ProcessShutdownFn)(Process* process);

struct Process
{
    float frameTime; // 0 in the frame the process is entered or resumed
    ProcessInitFn init; // cleared once it has run
    ProcessUpdateFn update;
    ProcessRenderFn render;
    ProcessShutdownFn shutdown;
    Process* parent;
    void* userValue;
};

// What the stack needs of the layers above it: a process's render runs
// between renderBegin and renderEnd, and ended runs once a process has ended.
// A null entry is skipped.
struct ProcessHooks
{
    void (*renderBegin)();
    void (*renderEnd)();
    void (*ended)();
};

// Copied; none takes the hooks away. Process_Init keeps them.
void Process_SetHooks(const ProcessHooks* hooks);
void Process_Init();
// The first process made while the stack is empty becomes current at once.
Process* Process_Create();
void Process_SetInit(Process* process, ProcessInitFn init);
void Process_SetUpdate(Process* process, ProcessUpdateFn update);
void Process_SetRender(Process* process, ProcessRenderFn render);
void Process_SetShutdown(Process* process, ProcessShutdownFn shutdown);
void Process_SetUserValue(Process* process, void* userValue);
// Runs the top process for one frame; 0 once the stack is empty.
int Process_Update(float frameTime);
void Process_End(Process* process);
// For a child that draws over its parent.
void Process_RenderParent(Process* process);
float Process_GetFrameTime();
float Process_GetTotalTime();
Process* Process_GetCurrent();
