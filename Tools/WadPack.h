// Writing "WADH" archives of a folder tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Codes of the archive's Huffman trees are at most this long.
constexpr int kWadPackMaxCodeBits = 25;

// A file of a .txt, .cfg or .lws name, or whose bytes are UTF-8 text without
// control characters other than tab, line feed, form feed and carriage return.
bool WadPack_HoldsText(const std::string& name, const uint8_t* bytes, size_t size);
// The compressed form of an entry's bytes (decoded-size word, symbol table,
// code bits); empty when there is nothing to compress.
std::vector<uint8_t> WadPack_Compress(const uint8_t* data, size_t size);
// Packs the folder's tree: its entries are the archive's top level. Files that
// hold text (a .txt, .cfg or .lws extension, or UTF-8 text without control
// characters other than tab, line feed, form feed and carriage return) are
// stored twice, as a text entry with the CR of each CRLF dropped and as a byte
// entry; other files as byte entries. False, with the reason in error, on a
// folder loop or an entry that cannot be read. Names of one folder that share
// a hash (they differ only in case) are reported in warnings. With compress, an
// entry is Huffman-coded when that makes it smaller and it decodes back (at
// most eight bytes for each stored byte).
bool WadPack_Write(const char* folder, const char* output, bool compress, std::string* error,
                   std::vector<std::string>* warnings = nullptr);
