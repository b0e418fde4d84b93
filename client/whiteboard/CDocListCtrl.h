#pragma once
// The column of page thumbnails beside the whiteboard: one entry per page of the current
// document ("第%d页" under its thumbnail), the current page framed, the page-state text
// "%d/%d", the current page key of the document and of the whiteboard. Thumbnails are
// fetched in the background, those nearest the current page first when many wait. A
// click on an entry asks the window (1124/22) to show that page.
//
// It sees the window's messages as a message filter and takes 1126 (thumbnail fetched).
#include "CTileLayoutUI.h"

#include <string>
#include <vector>

class AsyncWinHttp;

class CDocListCtrl : public CTileLayoutUI, public IMessageFilterUI {
public:
  // A thumbnail to fetch; also the context of its download.
  struct TThumbRequest {
    int page = 0;
    std::string url;
    std::string path;
    HWND window = nullptr;
  };

  static constexpr WPARAM kShowPage = 22;
  static constexpr long kEntryHeight = 67;
  static constexpr long kThumbSide = 50;
  // Tags of an entry's parts: "top", "chd1", "gcd1", "gcd2", "chd2".
  static constexpr std::uintptr_t kTagEntry = 0x746F70;
  static constexpr std::uintptr_t kTagRow = 0x63686431;
  static constexpr std::uintptr_t kTagPicture = 0x67636431;
  static constexpr std::uintptr_t kTagLabel = 0x67636432;
  static constexpr std::uintptr_t kTagSeparator = 0x63686432;
  static constexpr DWORD kSelectedBorder = 0xFFE36C09;

  CDocListCtrl();
  ~CDocListCtrl() override;
  std::wstring GetClass() const override { return L"DocListCtrl"; }

  void SetDocument(const std::string& number, int pageCount);
  void AddPage(int page, const std::wstring& thumbnail);
  void AddThumbRequest(int page, const std::string& url, const std::string& path);
  void SelectPage(int page);
  void PreviousPage();
  void NextPage();
  void SetWhiteboardPageCount(int count);
  // Lists pages up to `count` (new ones without a thumbnail), keeping the page selected.
  void ExtendPages(int count);
  void ClearList();

  std::string GetCurrentPageKey() const;
  std::string GetDocumentPageKey();
  const std::string& GetWhiteboardPageKey() const { return m_whiteboardPageKey; }
  void SetDocumentPageKey(const std::string& key) { m_documentPageKey = key; }
  const std::wstring& GetPageStateText() const { return m_pageState; }

  const std::string& GetDocumentNumber() const { return m_number; }
  bool IsWhiteboard() const { return m_whiteboard; }
  int GetPageCount() const { return m_pageCount; }
  int GetSelectedIndex() const { return m_selected; }
  const std::vector<TThumbRequest>& GetPendingThumbs() const { return m_pending; }

  // Completion of a thumbnail download, on the downloader's thread.
  static bool DownThumbCallBack(AsyncWinHttp* transfer);

  void DoInit() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
  CControlUI* MakeEntry(int page, const std::wstring& thumbnail);
  void FitThumb(const std::wstring& path);
  CControlUI* RowOf(int index) const;
  void OnEntryClicked(CControlUI* part);
  void StartThumbs(int around);
  void Fetch(const TThumbRequest& request);
  void OnThumbFetched(int page);
  void PostShowPage(int page);
  void ScrollTo(int page);

  std::string m_number;
  bool m_whiteboard = false;
  int m_pageCount = 0;
  int m_selected = -1;
  std::string m_documentPageKey;
  std::string m_whiteboardPageKey = "00010001";
  std::wstring m_pageState;
  std::vector<TThumbRequest> m_pending;
  long m_lastScroll = 0;
};
