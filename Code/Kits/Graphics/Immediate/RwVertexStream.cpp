/*
 * Streams immediate-mode geometry to the device. The buffers and vertex arrays are made on first
 * use; callers upload vertices, and indices if needed, then bind the array for their layout and
 * draw from the returned position. Both layouts share one vertex buffer, so each upload is aligned
 * to its own stride and can be addressed by a whole vertex number.
 */
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Immediate/RwIm2D.h"
#include "Kits/Graphics/Immediate/RwIm3D.h"

#include <cstddef>
#include <cstring>

// Immediate-mode vertices and indices go into two persistent buffers, each
// written in order. Written ranges are never rewritten while the device may
// still read them: when a buffer is full its storage is orphaned and writing
// starts again at its start, so no draw waits and none allocates.
namespace
{
constexpr GLsizeiptr kVertexBytes = 4 << 20;
constexpr GLsizeiptr kIndexBytes = 1 << 20;

struct Ring
{
    GLuint buffer = 0;
    GLsizeiptr capacity = 0;
    // End of the last write in bytes; the next one starts here or at the next aligned offset.
    GLsizeiptr used = 0;
};

struct Stream
{
    bool made = false;
    Ring vertices;
    Ring indices;
    GLuint arrays[2] = {0, 0}; // one per layout, both over the vertex buffer
    // Counts each replacement of a ring's storage, whether it was full or had to grow.
    unsigned long wraps = 0;
};
Stream g_stream;

GLsizei Stride(kit::VertexLayout layout)
{
    return layout == kit::VertexLayout::Im3D ? sizeof(RwIm3DVertex) : sizeof(RwIm2DVertex);
}

void Attribute(GLuint index, GLint size, GLenum type, GLboolean normalised, GLsizei stride, size_t offset)
{
    glVertexAttribPointer(index, size, type, normalised, stride, reinterpret_cast<void*>(offset));
    glEnableVertexAttribArray(index);
}

void MakeRing(Ring& ring, GLsizeiptr capacity)
{
    glGenBuffers(1, &ring.buffer);
    // The copy-write target is used because binding GL_ELEMENT_ARRAY_BUFFER would change whichever
    // vertex array is bound.
    glBindBuffer(GL_COPY_WRITE_BUFFER, ring.buffer);
    glBufferData(GL_COPY_WRITE_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
    ring.capacity = capacity;
    ring.used = 0;
}

bool Make()
{
    if (g_stream.made)
        return true;
    if (!kit::DeviceReady())
        return false;
    MakeRing(g_stream.vertices, kVertexBytes);
    MakeRing(g_stream.indices, kIndexBytes);
    glGenVertexArrays(2, g_stream.arrays);
    // Attributes: 0 position, 1 colour, 2 texture coordinates.
    struct Layout
    {
        GLsizei stride;
        size_t position, colour, uv;
    };
    const Layout layouts[2] = {
        {sizeof(RwIm3DVertex), offsetof(RwIm3DVertex, position), offsetof(RwIm3DVertex, colour),
         offsetof(RwIm3DVertex, u)},
        {sizeof(RwIm2DVertex), offsetof(RwIm2DVertex, x), offsetof(RwIm2DVertex, colour), offsetof(RwIm2DVertex, u)},
    };
    for (int i = 0; i < 2; ++i)
    {
        glBindVertexArray(g_stream.arrays[i]);
        glBindBuffer(GL_ARRAY_BUFFER, g_stream.vertices.buffer);
        // The index buffer binding is recorded in the vertex array, so the array has to be bound
        // first.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_stream.indices.buffer);
        Attribute(0, 3, GL_FLOAT, GL_FALSE, layouts[i].stride, layouts[i].position);
        // A colour of 0xFF102030 lies in little-endian memory as 30 20 10 FF; GL_BGRA makes the
        // shader see red 0x10, green 0x20 and blue 0x30, scaled to 0..1.
        Attribute(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, layouts[i].stride, layouts[i].colour);
        Attribute(2, 2, GL_FLOAT, GL_FALSE, layouts[i].stride, layouts[i].uv);
    }
    g_stream.made = true;
    return true;
}

// Copies bytes into the ring at a multiple of align; the offset, or -1.
GLsizeiptr Write(Ring& ring, const void* data, GLsizeiptr bytes, GLsizeiptr align)
{
    glBindBuffer(GL_COPY_WRITE_BUFFER, ring.buffer);
    if (bytes > ring.capacity)
    {
        // A draw bigger than the whole ring: it grows once to hold it.
        GLsizeiptr capacity = ring.capacity;
        // Doubling from 4 MiB, a 9 MiB draw ends at 16 MiB.
        while (capacity < bytes)
            capacity *= 2;
        glBufferData(GL_COPY_WRITE_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
        ring.capacity = capacity;
        ring.used = 0;
        ++g_stream.wraps;
    }
    // Rounds up by division because a stride need not be a power of two: used 100 with align 36
    // gives 135 / 36 * 36 = 108.
    GLsizeiptr offset = (ring.used + align - 1) / align * align;
    if (offset + bytes > ring.capacity)
    {
        glBufferData(GL_COPY_WRITE_BUFFER, ring.capacity, nullptr, GL_STREAM_DRAW);
        offset = 0;
        ++g_stream.wraps;
    }
    // Unsynchronised mapping makes GL skip its wait for pending draws, so the range must not have
    // been written since the storage was last replaced.
    void* place = glMapBufferRange(GL_COPY_WRITE_BUFFER, offset, bytes,
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (!place)
        return -1;
    std::memcpy(place, data, static_cast<size_t>(bytes));
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    ring.used = offset + bytes;
    return offset;
}
} // namespace

namespace kit
{
long StreamVertices(VertexLayout layout, const void* vertices, RwUInt32 count)
{
    if (!vertices || count == 0 || !Make())
        return -1;
    const GLsizei stride = Stride(layout);
    const GLsizeiptr offset =
        Write(g_stream.vertices, vertices, static_cast<GLsizeiptr>(count) * stride, stride);
    // Exact, since the offset is a multiple of stride: byte 108 at stride 36 is vertex 3.
    return offset < 0 ? -1 : static_cast<long>(offset / stride);
}

long StreamIndices(const RwImVertexIndex* indices, RwUInt32 count)
{
    if (!indices || count == 0 || !Make())
        return -1;
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * static_cast<GLsizeiptr>(sizeof(RwImVertexIndex));
    // Stays a byte offset, unlike the vertex number from StreamVertices.
    return static_cast<long>(Write(g_stream.indices, indices, bytes, sizeof(RwImVertexIndex)));
}

bool StreamBind(VertexLayout layout)
{
    if (!Make())
        return false;
    glBindVertexArray(g_stream.arrays[layout == VertexLayout::Im3D ? 0 : 1]);
    return true;
}

unsigned long StreamWraps()
{
    return g_stream.wraps;
}

void StreamDropDeviceObjects()
{
    if (DeviceReady() && g_stream.made)
    {
        glDeleteVertexArrays(2, g_stream.arrays);
        glDeleteBuffers(1, &g_stream.vertices.buffer);
        glDeleteBuffers(1, &g_stream.indices.buffer);
    }
    // The count outlives the device objects; everything else returns to unmade, so the next use
    // builds it again.
    const unsigned long wraps = g_stream.wraps;
    g_stream = Stream{};
    g_stream.wraps = wraps;
}
} // namespace kit
