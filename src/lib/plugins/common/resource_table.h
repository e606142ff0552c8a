#pragma once
// Things the page holds by number (an open file, a pending update) until it closes them with
// "plugin:resources|close".
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace pelmora::plugins {

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    resources_.emplace(next_id_, std::move(resource));
    return next_id_++;
  }

  // The resource `id` names when it is of type T, else nothing.
  template <typename T>
  std::shared_ptr<T> get(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    auto found = resources_.find(id);
    return found == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
  }

  bool close(std::uint32_t id) {
    std::shared_ptr<Resource> closing;  // released outside the lock
    std::lock_guard lock(mutex_);
    auto found = resources_.find(id);
    if (found == resources_.end()) return false;
    closing = std::move(found->second);
    resources_.erase(found);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::shared_ptr<Resource>> resources_;
  std::uint32_t next_id_ = 1;
};

// The one table of the running program, shared by the plugins that hand out resources.
ResourceTable& program_resources();

}  // namespace pelmora::plugins
