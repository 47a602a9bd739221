// The program entry: joins the arguments into one command-line text.
#include "Main/Main.h"

#include <string>

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        const std::string token = argv[i];
        if (!commandLine.empty())
            commandLine += ' ';
        // Quotes keep an empty argument, or one with white space, whole: the arguments -x and my
        // file become -x "my file".
        if (token.empty() || token.find_first_of(" \t\r\n\v\f") != std::string::npos)
            commandLine += '"' + token + '"';
        else
            commandLine += token;
    }
    return WinMain(nullptr, nullptr, commandLine.c_str(), SW_SHOWNORMAL);
}
