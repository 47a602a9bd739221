// A module with thread-local data of its own; loaded with dlopen, each thread's
// block of it is allocated on first use.
extern "C" void* TlsModuleBlock()
{
    static thread_local char block[24];
    return block;
}
