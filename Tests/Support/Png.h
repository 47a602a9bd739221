// Writes pictures read back from the frame buffer as PNG files, for a look.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test
{
// rgba holds width by height pixels of four bytes, rows top down.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// Reads a PNG written by WritePng back; false for anything else.
bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba);
} // namespace test
