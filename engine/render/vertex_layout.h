#pragma once
// One attribute of an interleaved vertex, the helper that sets up a whole layout on the
// bound vertex array and buffer, and the one that fills a buffer drawn from once a frame.

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace gallop::render {

// Where one attribute lives in a vertex.
struct VertexAttribute {
  GLuint location;      // the shader's attribute location
  GLint components;     // 1 to 4
  GLenum type;          // GL_FLOAT, GL_UNSIGNED_BYTE, ...
  GLboolean normalized; // integers mapped to 0..1
  size_t offset;        // bytes from the start of the vertex
};

// Enables and points every attribute at the bound GL_ARRAY_BUFFER, `stride` bytes a vertex.
inline void setVertexLayout(GLsizei stride, std::initializer_list<VertexAttribute> attributes) {
  for (const VertexAttribute& a : attributes) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.components, a.type, a.normalized, stride,
                          reinterpret_cast<const void*>(a.offset));
  }
}

// Fills the bound `target` buffer with `bytes` of `data` for this frame's draws. The storage
// is orphaned first, so the driver never waits for an earlier draw still reading it, and it
// grows (at least doubling) past `capacity` bytes, which the caller keeps between frames.
inline void streamBuffer(GLenum target, size_t bytes, size_t& capacity, const void* data) {
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

} // namespace gallop::render
