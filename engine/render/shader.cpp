/*
 * Joins a version header to two shader bodies, compiles and links them, and owns the resulting GL
 * program. A new program replaces the held one only after it has linked, so a failed build leaves
 * the earlier program usable. Uniform locations belong to one link and must be looked up again
 * after each successful build.
 */
#include "engine/render/shader.h"

#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace gallop::render {

namespace {

// Returns 0 on failure, with the driver's log in `log` and the shader object already deleted; on
// success the caller owns the shader.
GLuint compile(GLenum type, const char* header, const char* body, std::string& log) {
  GLuint s = glCreateShader(type);
  const char* sources[] = {header, body};
  glShaderSource(s, 2, sources, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed char, so that `text` is a valid empty string when the driver has no log.
    std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, text.data());
    log = text.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

} // namespace

Shader::~Shader() {
  if (program_) glDeleteProgram(program_);
}

bool Shader::build(const char* header, const char* vertex, const char* fragment, const char* name,
                   std::string& error) {
  std::string log;
  GLuint vs = compile(GL_VERTEX_SHADER, header, vertex, log);
  if (!vs) {
    error = std::string(name) + " vertex shader: " + log;
    return false;
  }
  GLuint fs = compile(GL_FRAGMENT_SHADER, header, fragment, log);
  if (!fs) {
    glDeleteShader(vs);
    error = std::string(name) + " fragment shader: " + log;
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // An attached shader is merely marked for deletion here and goes when its program does, so both
  // link outcomes are covered.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(p, len, nullptr, text.data());
    error = std::string(name) + " link: " + text.data();
    glDeleteProgram(p);
    return false;
  }
  if (program_) glDeleteProgram(program_);
  program_ = p;
  return true;
}

int Shader::uniform(const char* name) const {
  // GL ignores a uniform set at location -1, so callers need no check for names the linker
  // dropped.
  return program_ ? glGetUniformLocation(program_, name) : -1;
}

void Shader::use() const { glUseProgram(program_); }

void Shader::release() {
  if (program_) glDeleteProgram(program_);
  program_ = 0;
}

} // namespace gallop::render
