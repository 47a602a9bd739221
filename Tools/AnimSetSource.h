// Readable animation-set sources, compiled into the "atf" files the engine reads.
//
//   # comment
//   clip NAME SCENE [flags=N] [nofade] [lights] [number=F] [blend=SECONDS]
//   trigger NAME
//   event CLIP TRIGGER NODE START END
//
// Clips and triggers are numbered in the order they are declared; an event
// names its clip and trigger, gives the node's index in the clip's scene and
// its start and end in seconds. A comment begins at a '#' that begins a word;
// names are at most 1023 characters and hold no '#'.
#pragma once

#include <string>

// The file's bytes from the source text; false with a message naming the line.
bool AnimSetSource_CompileText(const std::string& text, std::string* bytes, std::string* error);
bool AnimSetSource_Compile(const char* source, const char* output, std::string* error);
