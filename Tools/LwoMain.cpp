// kiln-lwo: writes LightWave objects (LWO2) from a readable description or a
// generated shape, with the bitmaps they describe beside them.
#include "Tools/LwoText.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// The Default surface promised for --shape comes from the text that main builds; keep the two in
// step.
const char* const kUsage =
    "usage: kiln-lwo SOURCE -o FILE.lwo\n"
    "       kiln-lwo --shape 'SHAPE ARGS' -o FILE.lwo\n"
    "\n"
    "Writes a LightWave object (LWO2, triangles only) from a readable description,\n"
    "and each bitmap it describes as a BMP file in FILE's folder. --shape writes\n"
    "one generated shape with the surface \"Default\".\n"
    "\n"
    "Description lines (# starts a comment):\n"
    "  bitmap NAME WIDTH HEIGHT solid|checker|gradient|stripes|noise R G B [R G B]\n"
    "  clip FILE                            a still image\n"
    "  sequence PREFIX DIGITS FIRST LAST SUFFIX\n"
    "  surface NAME                         then, for that surface:\n"
    "    colour R G B, diffuse F, luminosity F, specular F, transparency F,\n"
    "    reflection F, smoothing DEGREES, double-sided, vertex-colours MAP,\n"
    "    environment CLIP, texture CHANNEL CLIP uv MAP,\n"
    "    planar CHANNEL CLIP x|y|z size X Y Z centre X Y Z\n"
    "  layer NUMBER [NAME]\n"
    "  point X Y Z, then uv MAP U V or rgb MAP R G B [A] for that point\n"
    "  tri A B C SURFACE                    the layer's points, from 0\n"
    "Shapes (also in descriptions, after SURFACE any of 'uv MAP',\n"
    "'turn x|y|z DEGREES' and 'at X Y Z'):\n"
    "  box SX SY SZ SURFACE                 grid SX SZ CELLS SURFACE\n"
    "  track TRIANGLES WIDTH SURFACE        a banked ribbon road\n"
    "  wheel RADIUS WIDTH SIDES SURFACE     cone RADIUS HEIGHT SIDES SURFACE\n"
    "  sky RADIUS RINGS SEGMENTS SURFACE\n";

int Usage(FILE* out, int code)
{
    std::fputs(kUsage, out);
    return code;
}

// Gives back the exit code 1, so callers can report and leave in one statement; a wrong command
// line ends with 2 through Usage instead.
int Fail(const std::string& why)
{
    std::fprintf(stderr, "kiln-lwo: %s\n", why.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    const char* source = nullptr;
    const char* shape = nullptr;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
            return Usage(stdout, 0);
        if (!std::strcmp(argv[i], "-o") && hasValue)
            output = argv[++i];
        else if (!std::strcmp(argv[i], "--shape") && hasValue)
            shape = argv[++i];
        else if (argv[i][0] != '-' && !source)
            source = argv[i];
        else
            return Usage(stderr, 2);
    }
    // The two negations are equal when both a source and a shape are given, or neither, so exactly
    // one has to be present.
    if (!output || !source == !shape)
        return Usage(stderr, 2);

    std::string text;
    if (shape)
    {
        // A shape is turned into a small description, so both ways of calling share one parser.
        // For 'box 2 1 4' the text is "surface Default", then "box 2 1 4 Default uv main". Joining
        // the words with single spaces keeps the command on one line even if the argument holds a
        // line break.
        std::string line = shape;
        std::istringstream words(line);
        std::string kind, word;
        words >> kind;
        std::string rest;
        while (words >> word)
            rest += " " + word;
        text = "surface Default\n" + kind + rest + " Default uv main\n";
    }
    else
    {
        // Read as raw bytes in one go; an empty file gives empty text, which goes to the parser
        // like any other.
        std::ifstream in(source, std::ios::binary);
        if (!in)
            return Fail(std::string("cannot read ") + source);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    LwoSource parsed;
    std::string error;
    // The prefix names the file or --shape, so the parser's message shows where its text came
    // from.
    if (!LwoText_Parse(text, &parsed, &error))
        return Fail((source ? std::string(source) : std::string("--shape")) + ":" + error);

    const std::filesystem::path path(output);
    // An error in making the folder is not reported here; the write that follows returns its own.
    std::error_code ignored;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ignored);
    if (!LwoWrite_File(parsed.object, output, &error))
        return Fail(error);
    // The object is already on disk by now, so a failure here leaves it, and the bitmaps written
    // before, in place.
    for (const BitmapDesc& bitmap : parsed.bitmaps)
    {
        const std::filesystem::path name(bitmap.name);
        // A name with a folder or root would put the bitmap somewhere other than next to the
        // object.
        if (name.has_parent_path() || name.is_absolute())
            return Fail("bitmap " + bitmap.name + " must be a plain file name beside the object");
        const std::string bytes = Bitmap_Bytes(bitmap);
        std::ofstream file(path.parent_path() / name, std::ios::binary);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushing pushes out buffered bytes before the test. A failed open is caught here too,
        // since the stream then stays in its failed state.
        if (!file.flush())
            return Fail("cannot write " + bitmap.name);
    }
    return 0;
}
