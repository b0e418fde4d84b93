#pragma once
// Qt side of a paint manager: picture and font caches, the timer and async-notify object.
#include "CPaintManagerUI.h"
#include "detail/CRecentMap.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QObject>

#include <deque>
#include <functional>
#include <future>
#include <map>
#include <unordered_map>
#include <vector>

// Font style bits layered over a font of the table (markup <b>, <u>).
constexpr unsigned kFontBold = 1;
constexpr unsigned kFontUnderline = 2;
constexpr unsigned kFontItalic = 4;

struct TQtFont {
  QFont font;
  QFontMetrics metrics;
  explicit TQtFont(const QFont& f) : font(f), metrics(f) {}
  // metrics.horizontalAdvance, remembered: layouts measure the same words and lines again
  // (each relayout, every entry of a list) and Qt shapes the text anew each time. Bounded:
  // long texts are measured afresh, and a full table starts over.
  int Advance(const QString& text) const;

private:
  mutable QHash<QString, int> m_advances;
  mutable int m_rememberedCharacters = 0;
};

class CManagerObject : public QObject {
public:
  explicit CManagerObject(CPaintManagerUI& owner) : m_owner(owner) {}

  struct TTimer {
    CControlUI* control;
    UINT id;
  };
  std::map<int, TTimer> timers;  // Qt timer id -> control timer
  std::deque<TNotifyUI> pendingNotify;
  bool notifyPosted = false;

protected:
  void timerEvent(QTimerEvent* event) override;
  void customEvent(QEvent* event) override;

private:
  CPaintManagerUI& m_owner;
};

// What a failed picture file looked like when it failed: a retry is worth it only once
// the file has appeared or changed (a thumbnail assigned before its download finished).
struct TFileStamp {
  bool exists = false;
  long long size = 0;
  long long modified = 0;  // nanoseconds
  bool operator==(const TFileStamp& o) const { return exists == o.exists && size == o.size && modified == o.modified; }
  static TFileStamp Of(const std::wstring& path);
};

struct TCachedImage {
  QImage image;
  TImageInfo info;  // logical size: the picture's pixels divided by `scale`
  int scale = 1;    // 2 for a double-resolution variant ("name@2x.png")
};

// A picture decoded on a worker thread at the size it is shown at.
struct TFittedImage {
  QSize fit;               // device pixels
  bool inFlight = false;
  int generation = 0;      // a decode of an older generation is dropped on arrival
  std::vector<std::function<void(bool)>> waiting;
  bool Idle() const { return !inFlight && waiting.empty(); }
};

struct CPaintManagerUI::Impl {
  explicit Impl(CPaintManagerUI& owner) : object(owner), owner(owner) {}

  const TQtFont& Font(const CPaintManagerUI& pm, int index, unsigned extraStyle);
  // Null for a fitted picture that is not decoded yet: that starts its decode instead.
  const TCachedImage* Image(const std::wstring& name);
  // The "name@2x" variant when a screen scales above 1; null when there is none.
  const TCachedImage* DoubleResolutionImage(const std::wstring& name);
  // Whether the name failed before and its file has not changed since.
  bool StillFailed(const std::wstring& name, const TFileStamp& stamp);
  void DecodeFitted(const std::wstring& name);
  // Starts decoding, on worker threads, the pictures the visible controls under `root` paint
  // at rest: the first paint then finds them decoded, or waits only for what is left.
  void PrefetchRestingImages(CControlUI* root);
  void DecodeAhead(const std::wstring& name);
  void FittedArrived(const std::wstring& name, int generation, const QImage& image, QSize natural);
  // Every way into the caches below, each followed by letting the least recently used go
  // beyond the bounds: a room names pictures without end (pages, thumbnails, people).
  TCachedImage& KeepImage(const std::wstring& name, TCachedImage image);
  std::size_t ImageBytes();  // of the pictures kept
  void KeepFailure(const std::wstring& name, const TFileStamp& stamp);
  TFittedImage& Fitted(const std::wstring& name);

  CManagerObject object;
  CPaintManagerUI& owner;
  CRecentMap<TFittedImage> fitted;
  std::unordered_map<std::wstring, std::shared_future<QImage>> prefetched;  // decodes under way
  CRecentMap<TCachedImage> images;
  CRecentMap<TFileStamp> failedImages;
  int lastGeneration = 0;  // of fitted decodes, across names: an entry let go and made again
                           // must not take a decode started for the old one
  std::map<int, std::unique_ptr<TQtFont>> fonts;  // key: (index + 1) * 8 + style
  std::map<int, std::vector<unsigned>> glyphsAhead;  // by font: characters still to be drawn ahead
  // Interfaces handed to assistive technology, by control; removed with the control.
  std::unordered_map<const CControlUI*, unsigned> accessibleIds;
};
