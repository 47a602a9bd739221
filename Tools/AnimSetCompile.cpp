// kiln-atf: compiles a readable animation-set source into an "atf" file.
#include "Tools/CacheTool.h"
#include "Tools/AnimSetSource.h"


namespace
{
// Has to be kept in step with the parser in AnimSetSource.cpp, which holds the option names, the
// limit of 1023 and the comment rule separately. The parser also wants a clip or trigger declared
// on a line above the events that use it.
const char* const kUsage =
    "usage: kiln-atf SOURCE --name NAME --data DIR\n"
    "       kiln-atf SOURCE -o FILE\n"
    "\n"
    "Compiles a readable animation-set source into the file the engine reads.\n"
    "With --name and --data the file goes where the engine looks for the set it\n"
    "loads under NAME (the set's name and suffix together, for example\n"
    "'Scenes\\Anims\\Signal'): DIR/[Cache]/XX/XXXXXXXX.atf, from the hash of NAME.\n"
    "With -o it goes to FILE.\n"
    "\n"
    "Source lines:\n"
    "  clip NAME SCENE [flags=N] [nofade] [lights] [number=F] [blend=SECONDS]\n"
    "                   a clip playing the scene SCENE, loaded with the scene\n"
    "                   load flags N (a whole number); clips are numbered in\n"
    "                   order from 0\n"
    "  trigger NAME     a trigger the events call, numbered in order from 0\n"
    "  event CLIP TRIGGER NODE START END\n"
    "                   calls the trigger for node NODE (its index in the clip's\n"
    "                   scene) from START to END seconds\n"
    "  # comment        blank lines and comments are ignored; a comment begins\n"
    "                   at a '#' that begins a word\n"
    "Names are at most 1023 characters and hold no '#'.\n";
} // namespace

// Leaves argument handling to CacheTool_Run and supplies what is particular to this tool: its
// name, the usage text, the "atf" suffix and the function that turns a source path into an output
// file.
int main(int argc, char** argv)
{
    return CacheTool_Run(argc, argv, "kiln-atf", kUsage, "atf", AnimSetSource_Compile);
}
