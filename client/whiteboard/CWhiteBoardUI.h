#pragma once
// The board in the middle of the classroom window: the current page's picture (downloaded
// on demand into the disk cache), the teacher's shapes over it, the laser pointer, a
// loading animation while a picture is on its way, and the preview of a document opened
// from the local disk. It keeps the picture's proportions inside its parent container:
// fit mode shows the whole picture, document mode fills a 4:3 width and lets the parent
// scroll. It only displays; nobody draws on it here.
//
// It sees the window's messages as a message filter and takes 1125 (kPageDownloaded from
// the downloader, kPreviewRendered from the preview workers).
#include "CContainerUI.h"
#include "CPaintLayer.h"
#include "ShapeRecord.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <string>

class AsyncWinHttp;
class COfficePreviewHost;
class CWaitLoading;
struct MsgPayload;

class CWhiteBoardUI : public CContainerUI, public IMessageFilterUI {
public:
  static constexpr WPARAM kPageDownloaded = 200;
  static constexpr WPARAM kPreviewRendered = 201;
  static constexpr int kMargin = 15;

  CWhiteBoardUI();
  ~CWhiteBoardUI() override;
  std::wstring GetClass() const override { return L"WhiteBoardUI"; }

  // Shows a page: `source` is the picture's address, or the file of a local document.
  void OpenPage(const std::string& key, const std::string& source);
  // Puts a picture file (empty: the blank board) and the page's stored shapes on the board.
  void ShowPage(const std::string& key, const std::string& file);
  // Applies one shape operation of the current page; returns the control it added.
  CControlUI* ApplyShape(const ShapeRecord& record);
  void ClearPage(const std::string& key);
  void ClearBoard();
  // Position as fractions of the board.
  void ShowLaser(float x, float y, bool visible);
  void ScrollToPercent(const std::string& key, int percent);
  // Called when a local document cannot be shown by any means.
  void SetLocalFailure(std::function<void()> onFailure) { m_onLocalFailure = std::move(onFailure); }
  // Told the real page count of a document from the disk once its file has been read.
  void SetLocalPages(std::function<void(int)> onPages) { m_onLocalPages = std::move(onPages); }
  // Shows a notice: once, when downloaded pages cannot be stored in the data folder.
  void SetMessageBox(std::function<void(const std::wstring&)> box) { m_messageBox = std::move(box); }

  const std::string& GetCurrentPageKey() const { return m_pageKey; }
  bool IsFitMode() const { return m_fitMode; }
  const RECT& GetImageRect() const { return m_imageRect; }
  CWaitLoading* GetLoading() const { return m_loading; }
  CControlUI* GetLaser() const { return m_laser; }
  COfficePreviewHost* GetPreview() const { return m_preview; }
  int GetShapeCount() const;

  // The board's rectangle inside the parent's rectangle for a picture of `picture` size;
  // `fitMode` turns true for pictures wider than 4:3.
  static RECT BoardRect(const RECT& parent, SIZE picture, bool& fitMode);
  // Completion of a page download, on the downloader's thread.
  static bool DownPageCallBack(AsyncWinHttp* transfer);

  void DoInit() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  // The shapes are painted once into a layer and copied from there until they change.
  void DoPaint(CRenderContext& rc, const RECT& rcPaint) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
  // Forgets a decoded page picture unless it is shown or fetched ahead.
  void ReleasePicture(const std::wstring& picture);
  CContainerUI* Parent() const;
  void EnsureOverlays();
  void LayoutInParent();
  long ProportionalHeight(long width) const;
  bool IsShape(CControlUI* control) const;
  // Every shape, or those of `shapeId` but `keep`.
  void RemoveShapes(const std::wstring* shapeId = nullptr, const CControlUI* keep = nullptr);
  CControlUI* AddShape(const ShapeRecord& record, bool repaint = true);
  CControlUI* ReplaceShape(const ShapeRecord& record, const std::wstring& id);
  // Draws again what the shape covers, on the layer and in the window.
  void Repaint(CControlUI* shape);
  void Repaint(const RECT& bounds);
  // The page picture did not load: fetched again once when it came from the cache, else
  // the error picture.
  void PictureFailed(const std::string& key, const std::string& file);
  // A downloaded or local page picture, unlike the board's own skin pictures.
  static bool IsPageFile(const std::wstring& picture);
  // The size the page picture is shown at (the board's, or what it will be once laid out).
  SIZE ShownSize() const;
  void DecodeShownPicture(SIZE shown);
  void Download(const std::string& key, const std::string& url, const std::string& file);
  bool RefetchDamagedPage(const std::string& key, const std::string& file);
  void OnPageDownloaded(const MsgPayload& payload);
  static void KeepUnstoredPage(MsgPayload& payload, const std::string* body, int error);
  void TellStoreFailure(const std::string& file, int error);
  bool OpenLocalPage(const std::string& key, const std::string& source);
  void SetFitModeFor(const std::string& key);
  void PlaceLaser();
  // The window's full-screen button floats over the board's corner while the pointer is
  // over the board (looked up once).
  CControlUI* FullScreenButton();
  void PlaceFullScreenButton();
  void FollowPointer(POINT pt, bool inWindow);
  // The board's rectangle within its parent, the part that is seen.
  RECT SeenRect() const;

  std::string m_pageKey;
  // Decoded page pictures are large: the cache keeps only the page shown and the one
  // fetched ahead.
  std::wstring m_shownPicture;
  std::wstring m_prefetchedPicture;
  std::set<std::string> m_refetched;  // pages whose damaged cache file was fetched again
  std::string m_source;
  RECT m_imageRect;
  bool m_fitMode = true;
  int m_lastScroll = 0;
  CWaitLoading* m_loading = nullptr;       // owned by the parent container
  CControlUI* m_laser = nullptr;           // owned by the parent container
  std::pair<float, float> m_laserAt{0, 0}; // the teacher's position, fractions of the board
  CControlUI* m_fullScreen = nullptr;      // the window's
  bool m_fullScreenLooked = false;
  COfficePreviewHost* m_preview = nullptr; // owned by the parent container
  std::function<void()> m_onLocalFailure;
  std::function<void(int)> m_onLocalPages;
  std::function<void(const std::wstring&)> m_messageBox;
  bool m_toldStoreFailure = false;
  CPaintLayer m_shapeLayer;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // for pictures decoded after the board went
};
