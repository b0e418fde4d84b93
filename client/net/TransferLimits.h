#pragma once
// What one download may take before it is cut and ends as a failed one: an answer that never
// ends must not grow memory, nor a trickle hold a transfer, for ever. Each kind of file gets
// room for the largest real one.
#include <cstddef>

struct TransferLimits {
  std::size_t maxBody;  // bytes
  long seconds;         // the whole transfer, connecting included
};

inline constexpr TransferLimits kPageLimits{32u << 20, 120};          // page pictures
inline constexpr TransferLimits kThumbLimits{4u << 20, 60};           // page thumbnails
inline constexpr TransferLimits kPictureLimits{8u << 20, 60};         // people, classes, gifts
inline constexpr TransferLimits kControlFileLimits{1u << 20, 60};     // the class control file
inline constexpr TransferLimits kMediaLimits{64u << 20, 600};         // class music
