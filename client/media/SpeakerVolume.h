#pragma once
// The master volume of the default playback device (the PulseAudio default sink).
#include <string>

constexpr int kMute = -3;
constexpr int kUnmute = -2;
constexpr int kReadVolume = -1;

// kMute mutes, kUnmute unmutes, kReadVolume returns the volume in percent (-1 when it
// cannot be read), 0 to 100 sets it; any other value changes nothing. Returns `value`
// except for kReadVolume. On a failure nothing changes and `failedStep` (when given)
// names the step: "pa_context_connect", "get_sink_info", "set_sink_mute" or
// "set_sink_volume".
int SpeakerVolume(int value, std::string* failedStep = nullptr);
