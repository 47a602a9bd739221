// kiln-wadpack: packs a folder tree into a "WADH" archive.
#include "Tools/WadPack.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char* const kUsage =
    "usage: kiln-wadpack FOLDER -o FILE [--compress]\n"
    "\n"
    "Packs the tree under FOLDER into an archive that the engine mounts; the\n"
    "folder's entries become the archive's top level, so pack a folder that\n"
    "holds DATA. Files that hold text (a .txt, .cfg or .lws extension, or UTF-8\n"
    "text without control characters other than tab, line feed, form feed and\n"
    "carriage return) are stored for text opening (CR of each CRLF dropped) and\n"
    "for byte opening; other files for byte opening. Names of one folder that\n"
    "differ only in case are warned of: the engine finds only the first.\n"
    "With --compress each file is Huffman-coded (codes of at most 25 bits) when\n"
    "that makes it smaller.\n";
} // namespace

int main(int argc, char** argv)
{
    const char* folder = nullptr;
    const char* output = nullptr;
    bool compress = false;
    // Arguments are taken left to right, so a bad one ends the scan before a later --help is seen.
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // The word after -o is taken as it stands, even if it starts with a dash: "-o --help"
        // names the output "--help". A final -o with no word after it falls to the last branch, as
        // do unknown options and a second folder. That branch clears both paths and moves i past
        // the end, so the check below fails.
        if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            output = argv[++i];
        else if (!std::strcmp(argv[i], "--compress"))
            compress = true;
        else if (argv[i][0] != '-' && !folder)
            folder = argv[i];
        else
            folder = output = nullptr, i = argc;
    }
    // Catches both missing and rejected arguments; status 2 marks a usage error, 1 a failed pack.
    if (!folder || !output)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    std::vector<std::string> warnings;
    const bool written = WadPack_Write(folder, output, compress, &error, &warnings);
    // Printed before the result is tested, so warnings gathered ahead of a failure still appear.
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "kiln-wadpack: warning: %s\n", warning.c_str());
    if (!written)
    {
        std::fprintf(stderr, "kiln-wadpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
