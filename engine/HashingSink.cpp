#include "engine/HashingSink.h"

namespace tombal {

namespace {

constexpr std::size_t kMaxBuffers = 8;

}  // namespace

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
  changed_.wait(lock, [&] { return !spare_.empty() || buffers_ < kMaxBuffers; });
  std::vector<char> buffer;
  if (!spare_.empty()) {
    buffer = std::move(spare_.back());
    spare_.pop_back();
  } else {
    ++buffers_;
  }
  buffer.assign(data, data + size);
  queued_.push_back(std::move(buffer));
  changed_.notify_all();
}

void HashingSink::HashQueued() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
    if (queued_.empty()) return;
    std::vector<char> buffer = std::move(queued_.front());
    queued_.pop_front();
    hashing_ = true;
    lock.unlock();
    hash_.Update(buffer.data(), buffer.size());
    lock.lock();
    hashing_ = false;
    spare_.push_back(std::move(buffer));
    changed_.notify_all();
  }
}

void HashingSink::WaitUntilHashed(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return queued_.empty() && !hashing_; });
}

Sha256Digest HashingSink::Digest() {
  std::unique_lock lock(mutex_);
  WaitUntilHashed(lock);
  return hash_.Digest();
}

std::int64_t HashingSink::ByteCount() {
  std::unique_lock lock(mutex_);
  WaitUntilHashed(lock);
  return hash_.ByteCount();
}

}  // namespace tombal
