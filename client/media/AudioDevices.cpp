/*
 * Asks the PulseAudio server for its sources through a callback and returns the real inputs sorted
 * by id; a failed connection gives an empty list.
 */
#include "AudioDevices.h"

#include "CLogFile.h"
#include "CPulseQuery.h"

#include <pulse/introspect.h>

#include <algorithm>

namespace {

void CollectSource(pa_context*, const pa_source_info* info, int eol, void* user) {
  // PulseAudio calls this once per source and a last time with eol set and no info to read.
  // monitor_of_sink is PA_INVALID_INDEX for a source that does not record a sink's output.
  if (eol || !info || info->monitor_of_sink != PA_INVALID_INDEX)
    return;
  static_cast<std::vector<CaptureDevice>*>(user)->push_back(
      {info->name, info->description ? info->description : info->name});
}

}  // namespace

std::vector<CaptureDevice> ListMicrophones() {
  std::vector<CaptureDevice> microphones;
  CPulseQuery pulse;
  std::string error;
  if (!pulse.Connect(error)) {
    TheLog().Write(2, "ListMicrophones", "no microphones: %s", error.c_str());
    return microphones;
  }
  if (!pulse.Run(pa_context_get_source_info_list(pulse.Context(), CollectSource, &microphones)))
    TheLog().Write(2, "ListMicrophones", "pa_context_get_source_info_list failed");
  std::sort(microphones.begin(), microphones.end(),
            [](const CaptureDevice& a, const CaptureDevice& b) { return a.id < b.id; });
  return microphones;
}
