#pragma once
// libvlc's own messages in the engine's log: warnings and errors only, each with the name
// of the libvlc module that wrote it (its debug chatter would drown the client's log).
struct libvlc_instance_t;

class CVlcLog {
public:
  static void Attach(libvlc_instance_t* instance);
};
