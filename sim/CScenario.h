#pragma once
// A scenario file: the class, the accounts of the account service and the teacher's
// timeline. The format is described in sim/README.md.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct ScenarioStep {
  double at = 0;  // seconds after the first student entered
  nlohmann::json step;
};

class CScenario {
public:
  // False with a reason when the file cannot be read or is not a scenario.
  bool Load(const std::string& path, std::string& error);

  const nlohmann::json& Class() const { return m_class; }
  const nlohmann::json& Accounts() const { return m_accounts; }
  const nlohmann::json& Schedule() const { return m_schedule; }
  const nlohmann::json& Update() const { return m_update; }
  const nlohmann::json& Login() const { return m_login; }
  const std::vector<ScenarioStep>& Steps() const { return m_steps; }
  // Steps that make the room as it stands before anyone enters.
  const std::vector<ScenarioStep>& Before() const { return m_before; }
  std::string ClassId() const;

private:
  static bool ReadSteps(const nlohmann::json& list, std::vector<ScenarioStep>& steps, std::string& error);

  nlohmann::json m_class = nlohmann::json::object();
  nlohmann::json m_accounts = nlohmann::json::array();
  nlohmann::json m_schedule = nlohmann::json::array();
  nlohmann::json m_update = nlohmann::json::object();
  nlohmann::json m_login = nlohmann::json::object();
  std::vector<ScenarioStep> m_steps;
  std::vector<ScenarioStep> m_before;
};
