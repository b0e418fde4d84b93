#pragma once
// The device test before an interaction with the teacher: choose the camera, microphone
// and bandwidth, watch the camera picture and the microphone level, then ask for the
// interaction ("发起互动") or accept the teacher's invitation ("接受互动"), or cancel.
// The decision goes to the owner as WM_MAIN_COMMAND 33 (i0 1 = go ahead, i1 = the
// interaction flag). One dialog per opening; it deletes itself when closed, and the
// engine's camera and microphone tests never outlive it.
#include "AulixApi.h"
#include "WindowImplBase.h"

#include <memory>

class CDeviceChoice;
class CPlayerWdg;
class CComboUI;
class CControlUI;

class CTestDeviceDlg : public WindowImplBase {
public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 320;
  static constexpr WPARAM kResultCommand = 33;

  // Reads the settings, lists the devices and shows the dialog as a tool window of
  // `owner`, centred in `area` (screen coordinates). Returns it, or null.
  static CTestDeviceDlg* Open(CDeviceChoice& choice, HWND owner, int interaction, const RECT& area);

  std::wstring GetSkinFile() override { return L"TestDeviceDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CTestDeviceDlg"; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  CControlUI* CreateControl(const std::wstring& className) override;

  // Closes the engine's tests (the classroom leaves the class).
  void CloseTests();
  bool CameraTestRunning() const { return m_camTest != nullptr; }
  bool MicrophoneTestRunning() const { return m_micTest != nullptr; }

protected:
  void OnFinalMessage(HWND hwnd) override;

private:
  CTestDeviceDlg(CDeviceChoice& choice, HWND owner, int interaction);
  ~CTestDeviceDlg() override;

  // Says which device is missing, so that empty lists are not a mystery.
  void ShowMissingDevices();
  void FillCombos();
  void CameraChosen(int index);
  void MicrophoneChosen(int index);
  void OnMicLevel(WPARAM level, LPARAM scale);
  void Finish(bool goAhead);

  CDeviceChoice& m_choice;
  HWND m_owner;
  int m_interaction;
  CCamMicTest* m_camTest = nullptr;
  CCamMicTest* m_micTest = nullptr;
  CComboUI* m_cameraCombo = nullptr;
  CComboUI* m_microphoneCombo = nullptr;
  CPlayerWdg* m_camArea = nullptr;
  CControlUI* m_micLevel = nullptr;
  bool m_finished = false;
};
