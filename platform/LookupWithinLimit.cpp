/*
 * Runs a blocking look-up on a detached thread and waits on a condition variable for no longer
 * than the limit.
 */
#include "platform/LookupWithinLimit.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace tombal {

namespace {

// Both the caller and the thread hold this through shared_ptr, so a thread that finishes after the
// caller gave up still writes into live memory.
struct PendingLookup {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::optional<std::uint32_t> address;
};

}  // namespace

std::optional<std::uint32_t> LookUpWithinLimit(const AddressLookup& lookup, std::chrono::milliseconds limit) {
  auto pending = std::make_shared<PendingLookup>();
  try {
    std::thread([pending, lookup] {
      auto address = lookup();
      std::lock_guard lock(pending->mutex);
      pending->address = address;
      pending->done = true;
      pending->finished.notify_one();
    }).detach();
  } catch (const std::system_error&) {
    // No thread could be started, so the look-up runs here without the limit.
    return lookup();
  }
  std::unique_lock lock(pending->mutex);
  if (!pending->finished.wait_for(lock, limit, [&] { return pending->done; })) return std::nullopt;
  return pending->address;
}

}  // namespace tombal
