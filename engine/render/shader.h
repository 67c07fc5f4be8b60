#pragma once
// Shader: one linked GL program built from vertex and fragment sources that start after
// the version header (the same sources serve OpenGL 3.3 core and OpenGL ES 3.0).

#include <string>

namespace gallop::render {

class Shader {
public:
  Shader() = default;
  ~Shader(); // deletes the program (the context must still be current)
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Compiles and links; on failure returns false with the driver's log in `error`.
  bool build(const char* header, const char* vertex, const char* fragment, const char* name,
             std::string& error);
  // The GL program name (0 before build).
  unsigned id() const { return program_; }
  // Location of a uniform (-1 when the program has none by that name).
  int uniform(const char* name) const;
  // Makes the program current.
  void use() const;
  // Deletes the program (the context must be current), giving back the driver's memory for
  // it; id() is 0 again.
  void release();

private:
  unsigned program_ = 0;
};

} // namespace gallop::render
