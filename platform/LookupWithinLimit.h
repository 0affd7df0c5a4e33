#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace tombal {

// An IPv4 address in network byte order, or none.
using AddressLookup = std::function<std::optional<std::uint32_t>()>;

// Name look-ups have no time limit of their own, so the look-up runs on a
// thread of its own; when the limit passes first it is left to finish
// unobserved and the answer is none. Without a thread it runs in place.
std::optional<std::uint32_t> LookUpWithinLimit(const AddressLookup& lookup, std::chrono::milliseconds limit);

}  // namespace tombal
