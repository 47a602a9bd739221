/*
 * Turns the weight maps of a LightWave object into a flat table of weights, one row per mesh
 * vertex and one column per bone, and writes it to a file. BoneWeights_WriteFile copies the object
 * into a scratch folder, makes that the working folder while the engine's loader runs, and hands
 * the loaded object to BoneWeights_FromObject. That builds one MapLookup per bone and walks the
 * triangles; BoneWeights_Bytes then serialises the result. The working folder belongs to the whole
 * process, so nothing else may rely on relative paths during the load.
 */
#include "Tools/BoneWeights.h"

#include "Engine/Data/FileSys.h"
#include "Scene/Lwo/Lwo.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace
{
// One weight map as the corners see it: a value per polygon and point wins over
// the point's last value.
struct MapLookup
{
    std::vector<float> perPoint;
    std::map<std::pair<uint32_t, uint32_t>, float> perPolygon;

    // Points the map doesn't mention keep the weight 0. Where entries repeat for the same point,
    // or the same point and polygon, the last one wins.
    MapLookup(const LwoVertexMap& map, uint32_t pointCount) : perPoint(pointCount, 0.0f)
    {
        for (uint32_t e = 0; e < map.entryCount; ++e)
        {
            const LwoWeightEntry& entry = map.weight[e];
            if (entry.point >= pointCount)
                continue;
            // A negative polygon marks a value for the point as a whole; others hold for that
            // polygon's corner alone.
            if (entry.polygon >= 0)
                perPolygon[{entry.point, uint32_t(entry.polygon)}] = entry.weight;
            else
                perPoint[entry.point] = entry.weight;
        }
    }
    float At(uint32_t point, uint32_t polygon) const
    {
        const auto found = perPolygon.find({point, polygon});
        return found != perPolygon.end() ? found->second : perPoint[point];
    }
};

void PutWord(std::string& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += char((word >> shift) & 0xFF);
}

// Leaves the working folder as it found it.
struct WorkingFolder
{
    // Initialised before the constructor's body changes the folder, so it holds the old one.
    std::filesystem::path saved = std::filesystem::current_path();
    explicit WorkingFolder(const std::filesystem::path& to) { std::filesystem::current_path(to); }
    ~WorkingFolder()
    {
        // The error code keeps a failed return from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::current_path(saved, ignored);
    }
};
} // namespace

bool BoneWeights_FromObject(const LwoObject* object, const std::vector<std::string>& maps, BoneWeights* out,
                            std::string* error)
{
    std::vector<MapLookup> lookups;
    for (const std::string& name : maps)
    {
        const LwoVertexMap* found = nullptr;
        // The search goes on after a match, so of several maps with one name the last is used.
        for (uint32_t m = 0; m < object->weightMapCount; ++m)
            if (object->weightMaps[m].name && name == object->weightMaps[m].name)
                found = &object->weightMaps[m];
        if (!found)
        {
            *error = "the object has no weight map \"" + name + "\"";
            return false;
        }
        lookups.emplace_back(*found, object->pointCount);
    }
    *out = BoneWeights{};
    out->boneCount = uint32_t(maps.size());
    // An object without surfaces still gets one pass, in which the surface test below is off and
    // every polygon is considered.
    const uint32_t surfaces = object->surfaceCount ? object->surfaceCount : 1;
    for (uint32_t s = 0; s < surfaces; ++s)
        for (uint32_t p = 0; p < object->polygonCount; ++p)
        {
            const LwoPolygon& polygon = object->polygons[p];
            // Vertices must come out in the order of the engine's mesh, or weights would land on
            // the wrong ones. With triangle 0 on surface 1 and triangle 1 on surface 0, triangle 1
            // gives the first three vertices.
            if ((polygon.surface != s && object->surfaceCount) || !Lwo_HasArea(polygon))
                continue;
            for (uint32_t k = 0; k < 3; ++k)
            {
                const uint32_t point = object->cornerPoints[polygon.firstCorner + k];
                // One weight per map, in the order of maps, makes the vertex's row. p is the
                // polygon's index in the whole object, as the map entries count it.
                for (const MapLookup& lookup : lookups)
                    out->weights.push_back(lookup.At(point, p));
                ++out->vertexCount;
            }
        }
    return true;
}

std::string BoneWeights_Bytes(const BoneWeights& weights)
{
    std::string out;
    PutWord(out, weights.vertexCount);
    PutWord(out, weights.boneCount);
    for (float w : weights.weights)
    {
        uint32_t word;
        // Copies the float's bits rather than converting its value: 1.0 is written as 00 00 80 3F.
        std::memcpy(&word, &w, 4);
        PutWord(out, word);
    }
    return out;
}

bool BoneWeights_WriteFile(const char* objectPath, const std::vector<std::string>& maps, const char* output,
                           std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    // Both paths are made absolute before the working folder changes, so they mean the same
    // throughout.
    const fs::path source = fs::absolute(objectPath, failed);
    const fs::path target = fs::absolute(output, failed);
    // The process number keeps tools running at the same time out of each other's scratch folder.
    const fs::path scratch = fs::temp_directory_path(failed) / ("kiln-bwl-" + std::to_string(getpid()));
    fs::create_directories(scratch / "DATA", failed);
    if (failed || !fs::copy_file(source, scratch / "DATA" / "object.lwo", fs::copy_options::overwrite_existing, failed))
    {
        *error = "cannot read " + std::string(objectPath);
        fs::remove_all(scratch, failed);
        return false;
    }
    BoneWeights weights;
    bool made = false;
    {
        // The folder is switched before the engine's file system starts, and the load below asks
        // for the copy by its bare name. Leaving this block switches back before the scratch
        // folder is removed.
        WorkingFolder inScratch(scratch);
        FileSys_Init();
        Lwo_Init();
        LwoObject* object = Lwo_Load("object", -1);
        if (!object)
            *error = std::string(objectPath) + " is not a LightWave object the engine reads";
        else
            made = BoneWeights_FromObject(object, maps, &weights, error);
        Lwo_Destroy(&object);
        FileSys_Shutdown();
    }
    fs::remove_all(scratch, failed);
    if (!made)
        return false;
    const std::string bytes = BoneWeights_Bytes(weights);
    // Opened only once the weights are made, so a failed load leaves an existing output file
    // alone.
    std::ofstream file(target, std::ios::binary);
    if (!file || !file.write(bytes.data(), std::streamsize(bytes.size())))
    {
        *error = "cannot write " + std::string(output);
        return false;
    }
    return true;
}
