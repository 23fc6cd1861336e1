#pragma once
// An App for tests: records events, keeps its data in a temporary folder.
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/app.hpp"

namespace qm::test {

class TestApp : public App {
 public:
  explicit TestApp(std::filesystem::path data_dir = {}) : data_dir_(std::move(data_dir)) {}

  void emit(std::string_view event, Json payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), std::move(payload));
  }
  Result<std::filesystem::path> app_data_dir() override {
    if (data_dir_.empty()) return err("no data dir");
    return data_dir_;
  }
  Status allow_asset_directory(const std::filesystem::path& dir) override {
    std::lock_guard lock(mutex_);
    scope_.push_back(dir);
    return ok_status();
  }

  std::vector<std::pair<std::string, Json>> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::filesystem::path data_dir_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> events_;
  std::vector<std::filesystem::path> scope_;
};

}  // namespace qm::test
