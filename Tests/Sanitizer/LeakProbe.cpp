// Run under the tests' sanitizer environment: the leak check must still find a
// block that nothing points at, must not count one held by our thread-local
// data, and must survive a loaded module's thread-local block that sits 16
// bytes into a page.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Freed blocks are handed out again at once, so the module's block can be placed.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}

thread_local void* probeHeld = nullptr;
void* volatile probeSink = nullptr;

__attribute__((noinline)) static void Lose()
{
    probeSink = std::malloc(4242);
    probeSink = nullptr;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module)
    {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto block = reinterpret_cast<void* (*)()>(dlsym(module, "TlsModuleBlock"));
    if (!block)
        return 2;

    // A free block of the module block's size at 16 bytes into a page is the
    // next one given out for that size.
    std::vector<void*> kept;
    kept.reserve(1 << 16);
    void* spot = nullptr;
    while (!spot && kept.size() < kept.capacity())
    {
        void* p = std::malloc(24);
        if ((reinterpret_cast<uintptr_t>(p) & 0xfff) == 16)
            spot = p;
        else
            kept.push_back(p);
    }
    std::free(spot);
    const bool placed = spot && block() == spot;
    for (void* p : kept)
        std::free(p);

    probeHeld = std::malloc(1313);
    Lose();
    std::fprintf(stderr, placed ? "module block 16 bytes into a page\n" : "module block elsewhere\n");
    return 0;
}
