#pragma once
// Starting with the desktop session: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/LumoraStu.desktop running "<program folder>/lumora --login",
// which opens the login window (or logs in automatically).
// The setting AutoStart follows only a successful change; failures are logged as
// warnings from "CSettingAppDlg::Notify" with errno.
#include <string>

class CAutoStart {
public:
  // Writes the entry, then AutoStart = 1. False when the entry could not be written.
  static bool Enable();
  // Removes the entry (an absent one counts as removed), then AutoStart = 0.
  static bool Disable();
  static bool IsEnabled();
  static std::string EntryPath();

private:
  static std::string EntryText();
};
