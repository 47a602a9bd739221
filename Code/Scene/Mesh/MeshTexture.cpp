// Texture reading for meshes: the read callbacks a load installs in the kit,
// the "pc" platform folder, and the copies of a mesh's textures in the cache.
#include "Scene/Mesh/Mesh.h"

#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Core/RwStream.h"
#include "Kits/Graphics/Image/RwImage.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Scene/Mesh/MeshInternal.h"

#include <cstring>
#include <strings.h>
#include <string>

namespace mesh
{
// The reader that was installed before the current or last load. Null after Mesh_Init, in which
// case Mesh_ReadTextureRaw asks the kit for its callback.
RwTextureCallBackRead g_kitRead = nullptr;
}

namespace
{
constexpr size_t kPathSize = 1024;
// Folders whose textures are copied into the cache. Reading looks only in the one named by
// kReadPlatform.
const char* const kPlatforms[] = {"ps2", "pc", "xbox", "ngc", "wii"};
constexpr const char* kReadPlatform = "pc";

std::string g_folder; // the key name up to and including its last "\"

// Texture names the reader replaces; the game only ever empties the table.
constexpr uint32_t kMaxSubstitutions = 64;
struct Substitution
{
    std::string from;
    std::string to;
};
Substitution g_substitutions[kMaxSubstitutions];
uint32_t g_substitutionCount = 0;

// The last entry whose "from" name matches, letter case ignored, wins.
const char* Substituted(const char* name)
{
    const char* result = name;
    for (uint32_t i = 0; i < g_substitutionCount; ++i)
        if (strcasecmp(g_substitutions[i].from.c_str(), name) == 0)
            result = g_substitutions[i].to.c_str();
    return result;
}

// The text after the last "." of the file-name part; empty without one.
std::string Extension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find_first_of("\\/", dot) != std::string::npos)
        return std::string();
    return name.substr(dot + 1);
}

// The platform folder before the file-name part: "a\b\c.bmp" gives "a\b\pc\c.bmp".
std::string WithPlatform(const std::string& path, const char* platform)
{
    // A name without a folder still gets one: "c.bmp" becomes "pc\c.bmp".
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos)
        return std::string(platform) + "\\" + path;
    return path.substr(0, slash) + "\\" + platform + path.substr(slash);
}

std::string CachePath(const std::string& source, const std::string& extension)
{
    char path[kPathSize];
    Cache_PathForName(path, sizeof path, source.c_str(), 1, "%s", extension.c_str());
    return path;
}

std::string ResolvedFolderPath(const char* name)
{
    return File_ResolvePath((g_folder + name).c_str());
}

// The whole file through the kit's file table; paths are given in full.
void CopyFile(const std::string& from, const std::string& to)
{
    RwFileFunctions* files = RwOsGetFileInterface();
    // The source is opened first, so when it does not exist an earlier copy at the destination is
    // not truncated.
    void* in = files->rwfopen(from.c_str(), "rb");
    if (!in)
        return;
    void* out = files->rwfopen(to.c_str(), "wb");
    if (out)
    {
        char buffer[16384];
        size_t n;
        // A short write ends the copy and leaves the destination incomplete; no error is reported.
        while ((n = files->rwfread(buffer, 1, sizeof buffer, in)) > 0)
            if (files->rwfwrite(buffer, 1, n, out) != n)
                break;
        files->rwfclose(out);
    }
    files->rwfclose(in);
}
} // namespace

// Keeps the folder part of a mesh name and points the image path at it: "ships\hull\wing" gives
// "ships\hull\". Null, or a name without a backslash, resets the folder to empty.
void Mesh_SetSourceFolder(const char* name)
{
    const char* slash = name ? std::strrchr(name, '\\') : nullptr;
    g_folder = slash ? std::string(name, slash + 1) : std::string();
    RwImageSetPath(File_ResolvePath(g_folder.c_str()));
}

const char* Mesh_GetSourceFolder()
{
    return g_folder.c_str();
}

// Reads through whichever callback is installed, so during a load the name passes through the mesh
// readers. The image path is left empty afterwards.
RwTexture* Mesh_ReadTexture(const char* name, const char* newName)
{
    if (!name || !*name)
        return nullptr;
    RwImageSetPath("");
    RwTexture* texture = RwTextureRead(name, nullptr);
    if (texture && newName)
        RwTextureSetName(texture, newName);
    return texture;
}

// Calls the kit's own reader with mipmapping switched off and no image path. These are global kit
// settings, so all three are put back whether or not the read succeeded.
RwTexture* Mesh_ReadTextureRaw(const char* name, const char* mask)
{
    RwTextureCallBackRead read = mesh::g_kitRead ? mesh::g_kitRead : RwTextureGetReadCallBack();
    // The mesh callbacks end up in this function, so calling one from here would recurse without
    // end.
    if (read == Mesh_ReadTextureCallback || read == Mesh_ReadMaskedTextureCallback)
        return nullptr;
    const RwBool mipmapping = RwTextureGetMipmapping();
    const RwBool autoMipmapping = RwTextureGetAutoMipmapping();
    RwTextureSetMipmapping(FALSE);
    RwTextureSetAutoMipmapping(FALSE);
    const std::string imagePath = RwImageGetPath();
    RwImageSetPath("");
    RwTexture* texture = read(name, mask);
    RwImageSetPath(imagePath.c_str());
    RwTextureSetMipmapping(mipmapping);
    RwTextureSetAutoMipmapping(autoMipmapping);
    return texture;
}

// Tries the "pc" folder first and the plain name second. An empty mask name is treated as no mask.
RwTexture* Mesh_ReadTextureCallback(const char* name, const char* mask)
{
    if (!name || !*name)
        return nullptr;
    if (mask && !*mask)
        mask = nullptr;
    name = Substituted(name);
    RwTexture* texture = Mesh_ReadTextureRaw(WithPlatform(name, kReadPlatform).c_str(), mask);
    if (!texture)
        texture = Mesh_ReadTextureRaw(name, mask);
    if (texture)
    {
        // Named without the platform folder, so the texture's name does not depend on which of the
        // two files was found.
        RwTextureSetName(texture, name);
        RwTextureSetFilterMode(texture, rwFILTERLINEAR);
    }
    return texture;
}

// The old strings stay in the array; a count of zero is enough to keep Substituted from looking at
// them.
void Mesh_ClearTextureSubstitutions()
{
    g_substitutionCount = 0;
}

// Finds the mask for a source texture, copies both into the cache and reads them from there. For
// "hull.bmp" it looks for "hull_Mask.bmp" in the source folder, which wins over the mask the
// caller passed.
RwTexture* Mesh_ReadMaskedTextureCallback(const char* name, const char* mask)
{
    if (!name || !*name)
        return nullptr;
    const std::string file = name;
    const std::string extension = Extension(file);
    const std::string base = extension.empty() ? file : file.substr(0, file.size() - extension.size() - 1);
    const std::string candidate = base + "_Mask." + extension;
    std::string maskName = mask ? mask : "";
    if (File_Exists((g_folder + candidate).c_str()))
        maskName = candidate;
    // Points into maskName, which must not change from here on.
    const char* maskOrNone = maskName.empty() ? nullptr : maskName.c_str();

    // The copies come before the read, because the paths read at the end are cache paths.
    Mesh_CopyTextureToCache(name, nullptr, nullptr);
    Mesh_CopyTextureToCache(name, "dds", nullptr);
    Mesh_CopyTextureToCache(maskOrNone, nullptr, nullptr);
    for (const char* platform : kPlatforms)
    {
        Mesh_CopyTextureToCache(name, nullptr, platform);
        Mesh_CopyTextureToCache(name, "dds", platform);
        Mesh_CopyTextureToCache(maskOrNone, "dds", platform);
    }
    const std::string texturePath = CachePath(ResolvedFolderPath(name), extension);
    const std::string maskPath = maskOrNone ? CachePath(ResolvedFolderPath(maskOrNone), extension) : std::string();
    return Mesh_ReadTextureCallback(texturePath.c_str(), maskOrNone ? maskPath.c_str() : nullptr);
}

// Copies one variant of a source texture into the cache. A null or empty name is ignored, so
// callers can pass an absent mask; a variant that does not exist is skipped by CopyFile.
void Mesh_CopyTextureToCache(const char* name, const char* otherExtension, const char* platform)
{
    if (!name || !*name)
        return;
    const std::string named = ResolvedFolderPath(name);
    if (named.empty())
        return;
    std::string source = named;
    // Painted sources are kept as the ".bmp" saved beside them.
    const size_t psd = source.find(".psd");
    if (psd != std::string::npos)
        source = source.substr(0, psd) + ".bmp";
    // Built from the unchanged name, so a ".psd" texture keeps its own cache name although its
    // pixels come from the ".bmp".
    std::string destination = CachePath(named, otherExtension ? otherExtension : Extension(name));
    // The other extension is added, not swapped: "hull.psd" with "dds" reads "hull.bmp.dds".
    if (otherExtension)
        source += std::string(".") + otherExtension;
    if (platform)
    {
        // Goes in last and on both sides, so the cache has the same platform folders as the
        // source.
        source = WithPlatform(source, platform);
        destination = WithPlatform(destination, platform);
    }
    CopyFile(source, destination);
}
