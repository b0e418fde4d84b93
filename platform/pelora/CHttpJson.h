#pragma once
// One JSON request over HTTP(S) with libcurl. Anything but a 200 answer carrying a JSON
// object is a failure with a readable text.
#include <nlohmann/json.hpp>

#include <string>

class CHttpJson {
public:
  struct Result {
    bool ok = false;
    long status = 0;
    nlohmann::json body;  // the answer's object when ok
    std::string error;    // the reason when not ok
  };

  // GET when `body` is null, else POST of `body` as JSON. `token` goes in a bearer header.
  static Result Request(const std::string& url, const nlohmann::json& body, const std::string& token);
};
