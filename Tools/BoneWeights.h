// Bone-weight files ("bwl") from a LightWave object's weight maps: for each
// vertex of the mesh the engine builds from the object (three a triangle, a
// triangle for each polygon of three corners or more, the triangles ordered by
// surface and in file order within one), one weight per bone, the bones given
// by their weight maps in the order of the object's bones in its scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LwoObject;

struct BoneWeights
{
    uint32_t vertexCount = 0;
    uint32_t boneCount = 0;
    std::vector<float> weights; // vertex after vertex, bone count each
};

// False with a reason when a map is not one of the object's weight maps.
bool BoneWeights_FromObject(const LwoObject* object, const std::vector<std::string>& maps, BoneWeights* out,
                            std::string* error);
// Vertex count, bone count, then the weights: little-endian 32-bit words.
std::string BoneWeights_Bytes(const BoneWeights& weights);
// Reads the LightWave object at the path (through a scratch data folder) and
// writes its weights to output.
bool BoneWeights_WriteFile(const char* objectPath, const std::vector<std::string>& maps, const char* output,
                           std::string* error);
