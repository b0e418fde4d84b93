#pragma once
// The classroom window's custom controls, created by class name while its skin loads.
// It answers exactly the window's six custom class names and nothing else.
#include <string>

class CControlUI;

class CClassControlFactory {
public:
  // A new control for `className`, or null for a name that is not one of the six.
  static CControlUI* Create(const std::wstring& className);
};
