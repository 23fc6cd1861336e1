#pragma once
// What back-end code sees of the shell: the state registry, events to the
// page, and the few host services that set-up needs. The desktop window and
// the stdio host each implement it; no command body knows which one runs.
#include <any>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "base/result.hpp"
#include "json/json.hpp"

namespace qm {

// One object per type for the life of the program, reached by its type.
class StateRegistry {
 public:
  // Registers `value`; when one of that type is there already, the new one
  // is dropped and false is answered.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return objects_.try_emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value))).second;
  }

  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(std::type_index(typeid(T)));
    if (it == objects_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

// The application handle. Start-up hands it to set-up, set-up to the
// watcher, the watcher to the WebSocket task.
class App {
 public:
  virtual ~App() = default;

  StateRegistry& state() { return state_; }

  // Sends an event to the page. Safe from any thread; events and answers
  // reach the page in the order they were made.
  virtual void emit(std::string_view event, Json payload) = 0;

  // The per-user application-data directory.
  virtual Result<std::filesystem::path> app_data_dir() = 0;

  // Lets the page load files below `dir` through the local-file protocol.
  virtual Status allow_asset_directory(const std::filesystem::path& dir) = 0;

 private:
  StateRegistry state_;
};

// $XDG_DATA_HOME (else ~/.local/share) joined with the identifier.
Result<std::filesystem::path> default_app_data_dir();

inline constexpr std::string_view app_identifier = "com.varnel.quillmere";

}  // namespace qm
