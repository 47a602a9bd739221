// kiln-cfgc: compiles a readable configuration source into a "cfb" file.
#include "Tools/CacheTool.h"
#include "Tools/ConfigSource.h"


namespace
{
// CacheTool_Run prints this to standard output for --help and to standard error for a wrong
// command line.
const char* const kUsage =
    "usage: kiln-cfgc SOURCE --name NAME --data DIR\n"
    "       kiln-cfgc SOURCE -o FILE\n"
    "\n"
    "Compiles a readable configuration source into the compiled form the engine\n"
    "reads. With --name and --data the file goes where the engine looks for the\n"
    "configuration it loads under NAME (for example 'Configs\\GameData.cfg'):\n"
    "DIR/[Cache]/XX/XXXXXXXX.cfb, from the hash of NAME. With -o it goes to FILE.\n"
    "\n"
    "Source lines:\n"
    "  Key = value      the value runs to a # comment and is trimmed;\n"
    "                   \"a quoted value\" keeps its spaces and #\n"
    "  Name {           opens a block (its entry has the value \"{\")\n"
    "  }                closes it\n"
    "  # comment        blank lines and comments are ignored\n";
} // namespace

int main(int argc, char** argv)
{
    // ConfigSource_Compile gets the source and the path worked out from the options. Its message
    // already names the source and line, so a bad third line prints as "kiln-cfgc: SOURCE:3: ..."
    // and the tool ends with 1.
    return CacheTool_Run(argc, argv, "kiln-cfgc", kUsage, "cfb", ConfigSource_Compile);
}
