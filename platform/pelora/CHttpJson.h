#pragma once
// One JSON request over HTTP(S) with libcurl. Anything but a 200 answer carrying a JSON
// object is a failure with a readable text.
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

class CHttpJson {
public:
  struct Result {
    bool ok = false;
    long status = 0;
    nlohmann::json body;  // the answer's object when ok
    std::string error;    // the reason when not ok
  };

  // `caFile`: PEM certificates that verify HTTPS servers in place of the system's CA
  // bundle file (the system's CA folder still applies); empty: the system's trust only.
  explicit CHttpJson(std::string caFile = {}) : m_caFile(std::move(caFile)) {}

  // GET when `body` is null, else POST of `body` as JSON. `token` goes in a bearer header.
  Result Request(const std::string& url, const nlohmann::json& body, const std::string& token) const;
  // What an answer with this status and body means.
  static Result Interpret(long status, const std::string& answer);

private:
  const std::string m_caFile;
};
