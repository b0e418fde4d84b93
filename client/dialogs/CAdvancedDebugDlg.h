#pragma once
// Connection diagnostics: a basic page (who, which room, this machine's address, proxy,
// media gateway), the connection pool and the user page, and buttons that ask the
// engine for more. The engine's answers arrive as diagnostic texts.
#include "CToolDialog.h"

#include <string>

class CLabelUI;
class COptionUI;
class CTextUI;

class CAdvancedDebugDlg : public CToolDialog {
public:
  static constexpr SIZE kSize{520, 420};
  // Request codes of the buttons; the down-stream switch has 5.
  static constexpr int kGatewaySpeed = 1;
  static constexpr int kBasicInfo = 2;
  static constexpr int kDeviceInfo = 3;
  static constexpr int kUploadDocSpeed = 4;
  static constexpr int kSwitchDownStream = 5;
  static constexpr int kSwitchUpStream = 6;
  static constexpr int kConnectionInfo = 7;

  // Creates the window when needed, shows it centred on the owner's client area and asks
  // the room for the connections and the basic information.
  void Show(HWND parent);
  void SetBasicInfo(const std::string& localIp, const std::string& proxy, const std::string& mediaGateway);
  // A text of the engine (lines separated by "\n"); shown in txtDebug, and in txtConnect
  // when it is about the up-stream ("上行").
  void SetDiagnosticText(const std::string& text);

  // "<f 0>" + the text with its line feeds as "<n>" + "</f>", markup characters escaped.
  static std::wstring DiagnosticMarkup(const std::wstring& text);
  // The request code of a button name; 0 for other controls.
  static int RequestCode(const std::wstring& buttonName);

  std::wstring GetSkinFile() override { return L"AdvancedDebugDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CAdvancedDebugDlg"; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;

private:
  void ShowSelectedPage();
  void Request(int code);
  // Sets a multi-line text and grows it to its height so its page scrolls.
  void SetScrollingText(CTextUI* text, const std::wstring& markup);

  CTextUI* m_connect = nullptr;
  CTextUI* m_debug = nullptr;
};
