/*
 * Filters messages by level, prints them to stderr and hands them to the registered sinks in the
 * order they were added. One process-wide state holds the sinks, the id counter and the
 * thresholds, and its mutex guards them all. write keeps that mutex locked while the sinks run, so
 * a sink must not call back into Log. LogCapture uses the same list, adding a sink when
 * constructed and removing it by id when destroyed.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace gallop {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, LogSink>> sinks;
  int nextId = 1;
  bool toStderr = true;
  LogLevel stderrLevel = LogLevel::Info;
  LogLevel level = LogLevel::Info;
};

// Built on first use, so logging also works during static initialization.
LogState& state() {
  static LogState s;
  return s;
}

const char* levelName(LogLevel level) {
  switch (level) {
  case LogLevel::Debug: return "debug";
  case LogLevel::Info: return "info";
  case LogLevel::Warning: return "warning";
  case LogLevel::Error: return "error";
  }
  return "?";
}

} // namespace

namespace Log {

void write(LogLevel level, std::string_view message) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  // Levels compare in declaration order: at the default Info, a Debug message stops here.
  if (level < s.level) return;
  if (s.toStderr && level >= s.stderrLevel) {
    // A string_view need not end in a zero byte, so its length is passed too.
    std::fprintf(stderr, "[gallop %s] %.*s\n", levelName(level), static_cast<int>(message.size()),
                 message.data());
  }
  for (auto& [id, sink] : s.sinks)
    sink(level, message);
}

int addSink(LogSink sink) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void removeSink(int id) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

void setStderr(bool on) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.toStderr = on;
}

void setStderrLevel(LogLevel level) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.stderrLevel = level;
}

void setLevel(LogLevel level) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.level = level;
}

} // namespace Log

struct LogCapture::Store {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

LogCapture::LogCapture() : store_(std::make_shared<Store>()) {
  // The sink shares ownership of the store and does not refer to this object.
  auto store = store_;
  id_ = Log::addSink([store](LogLevel, std::string_view m) {
    std::lock_guard lock(store->mutex);
    store->lines.emplace_back(m);
  });
}

LogCapture::~LogCapture() { Log::removeSink(id_); }

std::vector<std::string> LogCapture::messages() const {
  std::lock_guard lock(store_->mutex);
  return store_->lines;
}

bool LogCapture::contains(std::string_view text) const {
  std::lock_guard lock(store_->mutex);
  return std::any_of(store_->lines.begin(), store_->lines.end(),
                     [text](const std::string& l) { return l.find(text) != std::string::npos; });
}

} // namespace gallop
