#pragma once
// The room's answer (event 37) to a student's diagnostic request, with what the room can
// measure for real: the round-trip time of the student's room connection and the document
// server rates the student's speed test reported.
#include <nlohmann/json.hpp>

#include <string>

class CDiagnosticAnswer {
public:
  using json = nlohmann::json;

  struct Measures {
    int rttMicroseconds = -1;       // -1: not measured
    int roomPort = 0;
    json docServers = json::array();  // the student's last "docServers" list
    json member;                      // the student's member record (cam, mic)
  };

  // Request codes 1 to 7; an unknown code gets kind 1 with a line saying so.
  static json Answer(int code, const Measures& measures);
  // The kernel's smoothed round-trip time of a connected TCP socket; -1 when unknown.
  static int RoundTrip(int fd);
};
