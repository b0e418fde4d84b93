#pragma once
// Qt side of a paint manager: picture and font caches, the timer and async-notify object.
#include "CPaintManagerUI.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QObject>

#include <deque>
#include <map>
#include <unordered_map>

// Font style bits layered over a font of the table (markup <b>, <u>).
constexpr unsigned kFontBold = 1;
constexpr unsigned kFontUnderline = 2;
constexpr unsigned kFontItalic = 4;

struct TQtFont {
  QFont font;
  QFontMetrics metrics;
  explicit TQtFont(const QFont& f) : font(f), metrics(f) {}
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

struct CPaintManagerUI::Impl {
  explicit Impl(CPaintManagerUI& owner) : object(owner) {}

  const TQtFont& Font(const CPaintManagerUI& pm, int index, unsigned extraStyle);
  const TCachedImage* Image(const std::wstring& name);
  // The "name@2x" variant when a screen scales above 1; null when there is none.
  const TCachedImage* DoubleResolutionImage(const std::wstring& name);

  CManagerObject object;
  std::unordered_map<std::wstring, TCachedImage> images;
  std::unordered_map<std::wstring, TFileStamp> failedImages;
  std::map<int, std::unique_ptr<TQtFont>> fonts;  // key: (index + 1) * 8 + style
  // Interfaces handed to assistive technology, by control; removed with the control.
  std::unordered_map<const CControlUI*, unsigned> accessibleIds;
};
