/*
 * Reads, sets or mutes the default sink's volume over a PulseAudio connection made anew in each
 * call. The sink is looked up first, and the call then turns its average into percent or sends a
 * change. The callbacks write into SpeakerVolume's locals, which are read right after Run, so the
 * code relies on the callback having run by then.
 */
#include "SpeakerVolume.h"

#include "CLogFile.h"
#include "CPulseQuery.h"

#include <pulse/introspect.h>
#include <pulse/volume.h>

namespace {

constexpr char kDefaultSink[] = "@DEFAULT_SINK@";

struct SinkVolume {
  bool found = false;
  pa_cvolume volume{};
};

void ReadSink(pa_context*, const pa_sink_info* info, int eol, void* user) {
  // The closing call of a sink query has eol set and carries no sink.
  if (eol || !info)
    return;
  auto* sink = static_cast<SinkVolume*>(user);
  sink->found = true;
  sink->volume = info->volume;
}

void Succeeded(pa_context*, int success, void* user) { *static_cast<bool*>(user) = success != 0; }

void Fail(const char* step, std::string* failedStep) {
  TheLog().Write(2, "SpeakerVolume", "%s failed", step);
  if (failedStep)
    *failedStep = step;
}

}  // namespace

int SpeakerVolume(int value, std::string* failedStep) {
  if (value < kMute || value > 100)
    return value;
  CPulseQuery pulse;
  std::string error;
  int failed = value == kReadVolume ? -1 : value;
  if (!pulse.Connect(error)) {
    Fail("pa_context_connect", failedStep);
    return failed;
  }
  SinkVolume sink;
  // Run can succeed without a sink having been delivered, hence the check of `found`.
  if (!pulse.Run(pa_context_get_sink_info_by_name(pulse.Context(), kDefaultSink, ReadSink, &sink)) || !sink.found) {
    Fail("get_sink_info", failedStep);
    return failed;
  }
  if (value == kReadVolume) {
    // Whole percent, rounded: a volume set as n % by any tool lands a fraction below n.
    pa_volume_t average = pa_cvolume_avg(&sink.volume);
    // With a norm of 65536, an average of 32767 gives 3309468 / 65536 = 50; without the added half
    // it would be 49.
    return static_cast<int>((static_cast<unsigned long long>(average) * 100 + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM);
  }
  bool ok = false;
  if (value == kMute || value == kUnmute) {
    if (!pulse.Run(pa_context_set_sink_mute_by_name(pulse.Context(), kDefaultSink, value == kMute, Succeeded, &ok)) ||
        !ok)
      Fail("set_sink_mute", failedStep);
    return value;
  }
  pa_cvolume volume = sink.volume;
  // 50 % becomes 3276850 / 100 = 32768, the same for each channel.
  pa_cvolume_set(&volume, volume.channels,
                 static_cast<pa_volume_t>((static_cast<unsigned long long>(value) * PA_VOLUME_NORM + 50) / 100));
  if (!pulse.Run(pa_context_set_sink_volume_by_name(pulse.Context(), kDefaultSink, &volume, Succeeded, &ok)) || !ok)
    Fail("set_sink_volume", failedStep);
  return value;
}
