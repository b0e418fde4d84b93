#pragma once
// A small popup above the page toolbar listing the class's files: the course documents
// (with "白板" first) or the class attachments. Picking an attachment opens it with the
// desktop's handler; in classes of class type 6 the document popup also opens documents
// from the local disk. It closes as soon as it loses activation; the object and its file
// list live on and the next ShowPopup makes the window again.
#include "WindowImplBase.h"

#include <functional>
#include <map>
#include <string>

class CButtonUI;
class CUploadFileList;

class CUploadFileDlg : public WindowImplBase {
public:
  static constexpr int kWidth = 280;
  static constexpr int kClassTypeLocal = 6;
  // WM_MAIN_COMMAND to the classroom window after a local document was added.
  static constexpr WPARAM kLocalDocument = 10;

  CUploadFileDlg(bool attachments, std::wstring buttonText = L"");

  // Places the popup above `container` (the toolbar), centred on `button`; both in the
  // client coordinates of `parent`, which owns the popup.
  void ShowPopup(HWND parent, const RECT& button, const RECT& container);
  void AddFile(int number, const std::wstring& name);
  void RemoveFile(int number);
  void ClearFiles();
  // Shows a message box over the popup's parent (the window provides it).
  void SetMessageBox(std::function<void(const std::wstring& text)> box) { m_box = std::move(box); }
  // Shows a course document picked in the document popup (the window provides it).
  void SetDocumentOpener(std::function<void(int number)> open) { m_openDocument = std::move(open); }

  const std::map<int, std::wstring>& GetFiles() const { return m_files; }
  bool IsAttachments() const { return m_attachments; }
  CUploadFileList* GetList() const { return m_list; }
  // The popup's rectangle on the screen for the given parent rectangles.
  static RECT PopupRect(const RECT& button, const RECT& container);
  // Runs the file dialog, adds the document and tells the window; false when nothing was added.
  bool OpenLocalFile(const std::wstring& path);

  std::wstring GetSkinFile() override { return L"UploadFileDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CUploadFileDlg"; }
  CControlUI* CreateControl(const std::wstring& className) override;
  void InitWindow() override;
  void OnClick(TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
  void OnFinalMessage(HWND hwnd) override;

private:
  void Refresh();
  void OnPick(int number);
  void ChooseLocalFile();

  bool m_attachments;
  std::wstring m_buttonText;
  std::map<int, std::wstring> m_files;
  HWND m_parent = nullptr;
  CUploadFileList* m_list = nullptr;  // in the window's tree while it exists
  bool m_inDialog = false;
  std::function<void(const std::wstring&)> m_box;
  std::function<void(int)> m_openDocument;
};
