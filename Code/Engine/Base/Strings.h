// Text helpers and the in-place tokeniser that line readers and the command line share.
#pragma once

#include <cstdint>

// 1 for "TRUE", "YES", "ON" and "1" in any case, else 0.
int String_ParseBool(const char* text);
// First place in text where pattern occurs, compared without case; none when absent.
const char* String_FindNoCase(const char* text, const char* pattern);
char* String_FindNoCase(char* text, const char* pattern);

// Splits text in place at each delimiter (or at runs of white space when the
// delimiter is none) and stores up to maximum token pointers. With quotes, a
// double-quoted run is never split and loses its quotes. Returns the number of
// tokens found, which may exceed maximum: callers clamp before indexing.
int String_Tokenise(char* text, char** tokens, int maximum, const char* delimiter, int quotes);
int String_TokeniseWhitespace(char* text, char** tokens, int maximum, int quotes);

// Hexadecimal digits at the start of text; *end gets the place after the last one read.
uint32_t String_ParseHex(const char* text, const char** end);

// The C run-time's readers of a leading decimal number (the rest is ignored):
// a float, and an integer that keeps the low 32 bits of what it read.
float String_ReadFloat(const char* text);
int32_t String_ReadInt(const char* text);
// Truncation towards 0 as the original processor makes it: out of range or
// not a number gives 0x80000000; the unsigned form goes through 64 bits.
int32_t Float_ToInt32(float value);
uint32_t Float_ToUInt32(float value);

uint32_t Flags_Set(uint32_t word, uint32_t bits, int on);
