/*
 * Reads a scenario file into its sections and two lists of steps. Load parses the text, takes each
 * section by its key and lets ReadSteps pair every step with its time; ClassId and the accessors
 * hand out what Load stored, so they give empty values before it.
 */
#include "CScenario.h"

#include "CJsonParser.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// The fallback's type is the one demanded, so a section of another type counts as missing:
// "steps": {} gives an empty array, not an error.
nlohmann::json Section(const nlohmann::json& root, const char* key, nlohmann::json fallback) {
  auto it = root.find(key);
  return it != root.end() && it->type() == fallback.type() ? *it : fallback;
}

}  // namespace

bool CScenario::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json root = CJsonParser::Parse(text.str(), true);
  if (root.is_discarded() || !root.is_object()) {
    error = path + " is not a JSON object";
    return false;
  }
  m_class = Section(root, "class", nlohmann::json::object());
  m_accounts = Section(root, "accounts", nlohmann::json::array());
  m_schedule = Section(root, "schedule", nlohmann::json::array());
  m_update = Section(root, "update", nlohmann::json::object());
  m_login = Section(root, "login", nlohmann::json::object());
  if (!ReadSteps(Section(root, "before", nlohmann::json::array()), m_before, error) ||
      !ReadSteps(Section(root, "steps", nlohmann::json::array()), m_steps, error))
    return false;
  // Stable, so steps with the same time, including those without "at" (time 0), play in file
  // order; m_before is left unsorted.
  std::stable_sort(m_steps.begin(), m_steps.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  return true;
}

bool CScenario::ReadSteps(const nlohmann::json& list, std::vector<ScenarioStep>& steps, std::string& error) {
  for (const auto& step : list) {
    if (!step.is_object() || !step.contains("do") || !step["do"].is_string()) {
      error = "a step without \"do\": " + step.dump();
      return false;
    }
    auto at = step.find("at");
    steps.push_back({at != step.end() && at->is_number() ? at->get<double>() : 0.0, step});
  }
  return true;
}

std::string CScenario::ClassId() const {
  auto id = m_class.find("id");
  return id != m_class.end() && id->is_string() ? id->get<std::string>() : std::string();
}
