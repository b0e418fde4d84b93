#pragma once
// The microphone picker of voice messages: a small list above btnRecMic; a click on a row
// saves it as "Mp3Mic" and closes the picker. The choice outlives the picker: every
// recording asks SelectedMicrophone.
#include "CaptureDevice.h"
#include "WindowImplBase.h"

#include <vector>

class CMicSelectDlg : public WindowImplBase {
public:
  static constexpr int kRowHeight = 22;

  // The saved choice among `microphones`; a saved index out of range is reset to 0.
  // Empty when there is no microphone.
  static CaptureDevice SelectedMicrophone(const std::vector<CaptureDevice>& microphones);
  // The window's height for `count` microphones.
  static int HeightFor(int count);

  // Shows the picker centred above `point` (screen coordinates); null when it cannot.
  static CMicSelectDlg* ShowAt(HWND owner, POINT point, std::vector<CaptureDevice> microphones);

  std::wstring GetSkinFile() override { return L"MicSelectDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CMicSelectDlg"; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;

protected:
  void OnFinalMessage(HWND hwnd) override;

private:
  explicit CMicSelectDlg(std::vector<CaptureDevice> microphones) : m_microphones(std::move(microphones)) {}

  std::vector<CaptureDevice> m_microphones;
};
