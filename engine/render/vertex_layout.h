#pragma once
// One attribute of an interleaved vertex, and the helper that sets up a whole layout on
// the bound vertex array and buffer.

#include <epoxy/gl.h>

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

} // namespace gallop::render
