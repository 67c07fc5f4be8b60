#pragma once
// Log: levelled, thread-safe logging with replaceable sinks.
// The default sink writes to stderr; tests add a capturing sink.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gallop {

enum class LogLevel { Debug, Info, Warning, Error };

// A sink receives every message at or above the log's level. Called under the log's lock.
using LogSink = std::function<void(LogLevel, std::string_view)>;

namespace Log {
// Writes one message at the given level to every sink. Safe from any thread.
void write(LogLevel level, std::string_view message);
inline void debug(std::string_view m) { write(LogLevel::Debug, m); }
inline void info(std::string_view m) { write(LogLevel::Info, m); }
inline void warning(std::string_view m) { write(LogLevel::Warning, m); }
inline void error(std::string_view m) { write(LogLevel::Error, m); }
// Adds a sink and returns its id, for removeSink.
int addSink(LogSink sink);
// Removes a sink added by addSink.
void removeSink(int id);
// Turns the default stderr sink on or off (on by default).
void setStderr(bool on);
// The default stderr sink shows messages at or above this level (default Info); the other
// sinks still get every message the log's level lets through.
void setStderrLevel(LogLevel level);
// Messages below this level are dropped (default Info).
void setLevel(LogLevel level);
} // namespace Log

// Captures log messages for the lifetime of the object (tests use it).
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // Every message captured so far, in order.
  std::vector<std::string> messages() const;
  // True when some captured message contains the text.
  bool contains(std::string_view text) const;

private:
  int id_;
  struct Store;
  std::shared_ptr<Store> store_;
};

} // namespace gallop
