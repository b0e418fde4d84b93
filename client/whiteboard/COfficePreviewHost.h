#pragma once
// Where a document opened from the local disk is shown: its pages one under the other,
// scrolling, over the whiteboard's parent. Page 1 is rendered first; every other page
// when it comes into view. Rendering runs on worker threads (CDocPreview); each result
// reaches the board as 1125 with CWhiteBoardUI::kPreviewRendered, and the board hands
// it here.
#include "CVerticalLayoutUI.h"

#include <string>
#include <vector>

struct MsgPayload;

class COfficePreviewHost : public CVerticalLayoutUI {
public:
  // Pages are rendered at this width and stretched to the host's.
  static constexpr int kRenderWidth = 1200;
  enum class Result { Ignored, Shown, Failed };

  COfficePreviewHost();
  std::wstring GetClass() const override { return L"OfficePreviewHost"; }

  // Starts showing the file (`ext` names its kind); false when it cannot even be read.
  // `workFolder` receives the rendered pages. Results are posted to `window`.
  bool Open(HWND window, const std::string& path, const std::string& ext, const std::string& workFolder);
  // Forgets the document and hides; results still on their way are dropped.
  void Close();
  // A page result (the payload of 1125/kPreviewRendered). Failed: the document cannot be
  // shown at all (its first page failed).
  Result OnRendered(const MsgPayload& payload);

  // Brings page `index` (0-based) to the top once the pages are laid out.
  void ShowPage(int index);

  bool IsOpen() const { return !m_path.empty(); }
  int GetPageCount() const { return static_cast<int>(m_requested.size()); }
  const std::string& GetPath() const { return m_path; }

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(CRenderContext& rc, const RECT& rcPaint) override;

private:
  void Request(int index);
  void AddPages(int count);
  long PageHeight(long width) const;

  HWND m_window = nullptr;
  std::string m_path;
  std::string m_ext;
  std::string m_folder;
  unsigned m_generation = 0;
  float m_aspect = 1.0f;  // height over width of the first page
  std::vector<bool> m_requested;
  int m_scrollTo = -1;  // page waiting to be brought to the top
};
