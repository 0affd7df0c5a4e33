/*
 * Hashes download blocks on a thread of its own: OnBody queues a view of the caller's buffer and
 * wakes the worker, HashQueued hashes blocks in order outside the lock, and every waiter counts
 * queued blocks plus the one being hashed.
 */
#include "engine/HashingSink.h"

namespace tombal {

HashingSink::HashingSink() : worker_([this] { HashQueued(); }) {}

HashingSink::~HashingSink() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void HashingSink::OnBody(const char* data, std::size_t size) {
  std::unique_lock lock(mutex_);
  queued_.emplace_back(data, size);
  changed_.notify_all();
  WaitUntilAtMost(lock, kBodyBuffers - 1);
}

void HashingSink::Drain() {
  std::unique_lock lock(mutex_);
  WaitUntilAtMost(lock, 0);
}

void HashingSink::HashQueued() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
    // Only reached with an empty queue when stopping, so blocks still queued are hashed before the
    // destructor's join returns.
    if (queued_.empty()) return;
    const std::string_view block = queued_.front();
    queued_.pop_front();
    hashing_ = true;
    // Unlocked while hashing so OnBody can queue the next block meanwhile.
    lock.unlock();
    hash_.Update(block.data(), block.size());
    lock.lock();
    hashing_ = false;
    changed_.notify_all();
  }
}

void HashingSink::WaitUntilAtMost(std::unique_lock<std::mutex>& lock, std::size_t unhashed) {
  changed_.wait(lock, [&] { return queued_.size() + (hashing_ ? 1 : 0) <= unhashed; });
}

Sha256Digest HashingSink::Digest() {
  std::unique_lock lock(mutex_);
  WaitUntilAtMost(lock, 0);
  return hash_.Digest();
}

std::int64_t HashingSink::ByteCount() {
  std::unique_lock lock(mutex_);
  WaitUntilAtMost(lock, 0);
  return hash_.ByteCount();
}

}  // namespace tombal
