#pragma once
// What one download may take before it is cut and ends as a failed one: an answer that never
// ends must not grow memory, nor a trickle hold a transfer, for ever. Each kind of file gets
// room for the largest real one.
#include <cstddef>
#include <string>

struct TransferLimits {
  std::size_t maxBody;  // bytes
  long seconds;         // the whole transfer, connecting included
};

inline constexpr TransferLimits kPageLimits{32u << 20, 120};          // page pictures
inline constexpr TransferLimits kThumbLimits{4u << 20, 60};           // page thumbnails
inline constexpr TransferLimits kPictureLimits{8u << 20, 60};         // people, classes, gifts
inline constexpr TransferLimits kControlFileLimits{1u << 20, 60};     // the class control file
inline constexpr TransferLimits kMediaLimits{64u << 20, 600};         // class music
inline constexpr TransferLimits kUpdateAnswerLimits{8u << 20, 60};    // the update service's lists
inline constexpr TransferLimits kAccountAnswerLimits{8u << 20, 30};   // the account service's answers
inline constexpr TransferLimits kLogUploadLimits{64u << 10, 300};     // the log upload: its answer; the
                                                                      // time covers the upload

// An answer kept in memory up to its kind's size cap.
struct CappedAnswer {
  std::size_t maxBody;
  std::string text;
};

// libcurl's write routine for a CappedAnswer: past the cap the transfer ends with
// CURLE_WRITE_ERROR instead of growing.
inline std::size_t AppendCapped(char* data, std::size_t size, std::size_t count, void* answer) {
  auto* capped = static_cast<CappedAnswer*>(answer);
  std::size_t length = size * count;
  if (capped->text.size() + length > capped->maxBody)
    return 0;
  capped->text.append(data, length);
  return length;
}
