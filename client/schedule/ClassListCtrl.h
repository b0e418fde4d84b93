#pragma once
// The class items of the selected day: picture, time block and brand, course and lesson
// with teacher and sign-ups, a live state that follows the clock above the enter button
// (named after the class url, tagged with its start time); a list too narrow for the
// pictures leaves them out. Keeps a copy of the record
// behind each item, in item order.
#include "CListUI.h"
#include "ClassRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class CButtonUI;
class CLabelUI;

class ClassListCtrl : public CListUI {
public:
  static constexpr UINT kStateTimer = 1;
  static constexpr UINT kStateTimerMs = 1000;
  static constexpr long kItemHeight = 85;
  // Marks the enter buttons (user data), so the window tells them from other buttons.
  static constexpr wchar_t kEnterButtonMark[] = L"enterClass";

  // What an item shows at a moment: its state text (markup) and its enter button.
  struct LiveState {
    std::wstring text;
    bool buttonVisible = false;
    bool buttonEnabled = false;
  };
  // The state of a class starting at `start` and ending at `end` at time `now` (seconds).
  static LiveState StateAt(std::int64_t now, std::int64_t start, std::int64_t end);

  std::wstring GetClass() const override { return L"ClassListCtrl"; }

  // Adds an item with `picture` (a file or a skin picture) and starts the state timer.
  void AddClass(const ClassRecord& record, const std::wstring& picture);
  void RemoveAll() override;
  // Puts `picture` on every item whose record has this picture url.
  void SetPicture(const std::string& pictureUrl, const std::wstring& picture);
  // Recomputes every item's state for time `now`.
  void RefreshStates(std::int64_t now);
  // An entered item keeps its button disabled until the answer came back.
  void SetEntering(CControlUI* enterButton);
  void ClearEntering();

  CButtonUI* EnterButton(int item) const;
  CLabelUI* StateLabel(int item) const;
  CControlUI* Picture(int item) const;

  void DoEvent(TEventUI& event) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;

private:
  struct ItemParts {
    CControlUI* picture = nullptr;
    CLabelUI* state = nullptr;
    CButtonUI* enter = nullptr;
    bool entering = false;
  };

  std::vector<ClassRecord> m_records;
  std::vector<ItemParts> m_parts;
};
