// The framework's handle maps. A handle's permanent object (the one that
// owns or is bound to it) is found from any thread; temporary wrappers for
// handles without one belong to the thread that asked and live until that
// thread goes idle (CWinThread::OnIdle) or ends.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform::mfc {

// Each kind of temporary registers its map's cleaner on a thread when the
// thread first makes one; idle time frees them all. Kinds a program never
// uses stay out of it (and out of its link).
void RegisterTempCleaner(void (*cleaner)());
void DeleteTempMaps();

template <class H, class T>
class PermanentMap {
 public:
  void Set(H h, T* object) {
    std::lock_guard<std::mutex> lock(mu_);
    map_[h] = object;
  }
  // Removes the entry only while it still names `object`.
  void Remove(H h, const T* object) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = map_.find(h);
    if (it != map_.end() && it->second == object) map_.erase(it);
  }
  T* Find(H h) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = map_.find(h);
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  std::mutex mu_;
  std::unordered_map<H, T*> map_;
};

// Temporaries of one thread, keyed by handle and kind. `Release` clears an
// object's handle before it is deleted, so the handle stays with its owner.
template <class K, class T>
class TempMap {
 public:
  template <class Make>
  T* Get(const K& key, Make make) {
    auto& slot = map_[key];
    if (!slot) slot.reset(make());
    return slot.get();
  }
  void Remove(const K& key, void (*release)(T*)) {
    auto it = map_.find(key);
    if (it == map_.end()) return;
    release(it->second.get());
    map_.erase(it);
  }
  void Clear(void (*release)(T*)) {
    for (auto& [key, object] : map_) release(object.get());
    map_.clear();
  }

 private:
  std::map<K, std::unique_ptr<T>> map_;
};

}  // namespace platform::mfc
