/*
 * Builds one list item per class and keeps its state label and enter button in step with the
 * clock. AddClass creates the controls and appends to m_records and m_parts, which share one
 * index: record k describes the controls in part k. A timer then calls RefreshStates, which asks
 * StateAt for the text and button state of each record. An item marked as entering keeps its
 * button disabled through these refreshes until ClearEntering.
 */
#include "ClassListCtrl.h"

#include "CButtonUI.h"
#include "CHorizontalLayoutUI.h"
#include "CLabelUI.h"
#include "CListContainerElementUI.h"
#include "CPaintManagerUI.h"
#include "CVerticalLayoutUI.h"
#include "TextConv.h"

#include <ctime>

namespace {

constexpr std::int64_t kEndedAfter = 10800;      // 3 hours after the end
constexpr std::int64_t kEnterableBefore = 259200;  // 3 days before the start
constexpr std::int64_t kCountdownFrom = 3600;      // the last hour
constexpr DWORD kGrey = 0xFF999999;
constexpr DWORD kCourseColor = 0xFF668AAE;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr SIZE kPicture{80, 50};
constexpr SIZE kTimeBlock{90, 40};
constexpr long kTextColumnMin = 80;
constexpr long kCourseHeight = 32;
constexpr SIZE kStateLabel{110, 25};
constexpr SIZE kEnterButton{100, 30};
constexpr long kEnterGap = 4;  // between the state and the button below it
constexpr long kGap = 10;
constexpr long kScrollBarRoom = 12;
// The narrowest list that shows the pictures and still gives the course texts their least
// width: the item's inset and gaps, picture, time, texts, state column, and a scroll bar.
constexpr long kPicturesFrom = 2 * kGap + kPicture.cx + kGap + kTimeBlock.cx + kGap + kTextColumnMin + kGap +
                               kStateLabel.cx + kScrollBarRoom;

CLabelUI* Label(const std::wstring& text, DWORD color, int font = 0) {
  auto* label = new CLabelUI;
  label->SetText(text);
  label->SetTextColor(color);
  label->SetFont(font);
  label->SetTextStyle(DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  // The tooltip carries the full text, because the label may cut it with an ellipsis.
  label->SetToolTip(text);
  return label;
}

// Centres a control of `height` vertically in an item row.
void CentreInRow(CControlUI* control, long height) {
  // The row has 85 - 20 = 65 inside its insets, so a picture 50 high gets a top padding of 15 / 2
  // = 7.
  long top = (ClassListCtrl::kItemHeight - 2 * kGap - height) / 2;
  control->SetPadding(RECT{0, top, 0, 0});
  control->SetFixedHeight(height);
}

// The limit adds up to 422, so a list 421 wide drops the pictures. A width of 0 or less counts as
// wide enough, since the list has no size yet; SetPos decides again once it has one.
bool PicturesFit(long listWidth) { return listWidth <= 0 || listWidth >= kPicturesFrom; }

}  // namespace

// The tests run from ended to live, and each relies on the ones before it. With start 1000000 and
// end 1007200, the button is hidden up to 740800, and the countdown runs from 996401 to 1000000.
// The class then counts as live up to 1018000, three hours past its end, and as ended from
// 1018001.
ClassListCtrl::LiveState ClassListCtrl::StateAt(std::int64_t now, std::int64_t start, std::int64_t end) {
  if (now > end + kEndedAfter)
    return {L"<i daytip4.png>已结束", false, false};
  // The three-hour constant serves here as a distance before the start. Only this far ahead can a
  // class still be too early to enter.
  if (now <= start - kEndedAfter) {
    bool soon = now > start - kEnterableBefore;
    return {L"<i daytip6.png>未开始", soon, soon};
  }
  if (now <= start - kCountdownFrom)
    return {L"<i daytip6.png>未开始", true, true};
  if (now <= start) {
    wchar_t text[64];
    // Between 0 and 3599 here, so the minutes need no more than two digits: 125 seconds left show
    // as 02:05.
    std::int64_t left = start - now;
    std::swprintf(text, 64, L"<i daytip6.png>倒计时 %02d:%02d", static_cast<int>(left / 60), static_cast<int>(left % 60));
    return {text, true, true};
  }
  return {L"<i daytip5.png>直播中", true, true};
}

void ClassListCtrl::AddClass(const ClassRecord& record, const std::wstring& picture) {
  ItemParts parts;
  // The item spans the list at any window width; the course column takes what the fixed
  // parts leave and cuts its texts with an ellipsis.
  auto* item = new CListContainerElementUI;
  item->SetFixedHeight(kItemHeight);
  auto* row = new CHorizontalLayoutUI;
  row->SetInset(RECT{kGap, kGap, kGap, kGap});
  row->SetChildPadding(kGap);
  item->Add(row);

  parts.picture = new CControlUI;
  parts.picture->SetFixedWidth(kPicture.cx);
  CentreInRow(parts.picture, kPicture.cy);
  parts.picture->SetBkImage(picture);
  parts.picture->SetVisible(PicturesFit(GetWidth()));
  row->Add(parts.picture);

  auto* timeColumn = new CVerticalLayoutUI;
  timeColumn->SetFixedWidth(kTimeBlock.cx);
  CLabelUI* time = Label(Utf8ToWide(record.timeText), kWhite, 0);
  time->SetFixedHeight(kTimeBlock.cy);
  time->SetBkImage(L"timebk.png");
  time->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  timeColumn->Add(time);
  // Any source other than the main brand gets the second text.
  CLabelUI* brand = Label(record.source == ClassRecord::kSourceMainBrand ? L"来自mirova" : L"来自tavo", kGrey, 2);
  brand->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  timeColumn->Add(brand);
  row->Add(timeColumn);

  auto* textColumn = new CVerticalLayoutUI;
  textColumn->SetMinWidth(kTextColumnMin);
  CLabelUI* course = Label(Utf8ToWide(record.courseName), kCourseColor, 1);
  course->SetFixedHeight(kCourseHeight);
  textColumn->Add(course);
  auto* details = new CHorizontalLayoutUI;
  details->SetChildPadding(6);
  details->Add(Label(Utf8ToWide(record.lessonTitle), kGrey, 2));
  details->Add(Label(L"主讲:" + Utf8ToWide(record.teacher), kGrey, 2));
  details->Add(Label(L"报名人数:" + std::to_wstring(record.signUps), kGrey, 2));
  textColumn->Add(details);
  row->Add(textColumn);

  // The state stands above the button, so that a narrow list still has room for the texts.
  auto* stateColumn = new CVerticalLayoutUI;
  stateColumn->SetFixedWidth(kStateLabel.cx);
  parts.state = Label(L"", kGrey, 2);
  parts.state->SetShowHtml(true);
  parts.state->SetFixedWidth(kStateLabel.cx);
  CentreInRow(parts.state, kStateLabel.cy + kEnterGap + kEnterButton.cy);  // the pair centred
  // CentreInRow has just set the height of the whole pair, 25 + 4 + 30 = 59, to work out the top
  // padding of 3. The label needs its own height back, or it would push the button down.
  parts.state->SetFixedHeight(kStateLabel.cy);
  stateColumn->Add(parts.state);

  parts.enter = new CButtonUI;
  // The button carries the url and start time itself, so a click handler can read them from the
  // sender without knowing the item's index.
  parts.enter->SetName(Utf8ToWide(record.url));
  parts.enter->SetTag(static_cast<std::uintptr_t>(record.start));
  parts.enter->SetUserData(kEnterButtonMark);
  parts.enter->SetText(L"进入直播");
  parts.enter->SetTextColor(kWhite);
  parts.enter->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  parts.enter->SetNormalImage(L"bluebutton.png");
  parts.enter->SetHotImage(L"bluebutton2.png");
  parts.enter->SetPushedImage(L"bluebutton3.png");
  parts.enter->SetDisabledImage(L"bluebutton4.png");
  parts.enter->SetFixedWidth(kEnterButton.cx);
  parts.enter->SetFixedHeight(kEnterButton.cy);
  parts.enter->SetPadding(RECT{(kStateLabel.cx - kEnterButton.cx) / 2, kEnterGap, 0, 0});
  stateColumn->Add(parts.enter);
  row->Add(stateColumn);

  // The item, its record and its parts are appended together, which keeps the three in the same
  // order.
  Add(item);
  m_records.push_back(record);
  m_parts.push_back(parts);
  // Without a paint manager no timer is started, and the state changes only when RefreshStates is
  // called.
  if (m_pManager)
    m_pManager->SetTimer(this, kStateTimer, kStateTimerMs);
  // The state label was created empty, so it is filled now instead of at the next tick.
  RefreshStates(static_cast<std::int64_t>(std::time(nullptr)));
}

void ClassListCtrl::SetPos(RECT rc, bool needInvalidate) {
  // On a narrow window the pictures give their room to the course texts.
  bool pictures = PicturesFit(rc.right - rc.left);
  // The visibility is set before the base class lays out the items, so that this pass already uses
  // the right widths.
  for (ItemParts& parts : m_parts)
    if (parts.picture->IsOwnVisible() != pictures)
      parts.picture->SetVisible(pictures);
  CListUI::SetPos(rc, needInvalidate);
}

void ClassListCtrl::RemoveAll() {
  CListUI::RemoveAll();
  // The parts point at controls of the removed items, so they have to go with them. A later timer
  // tick then finds nothing to refresh.
  m_records.clear();
  m_parts.clear();
}

void ClassListCtrl::SetPicture(const std::string& pictureUrl, const std::wstring& picture) {
  // Several classes can share a picture url, so the loop does not stop at the first match.
  for (size_t k = 0; k < m_records.size(); ++k)
    if (m_records[k].pictureUrl == pictureUrl)
      m_parts[k].picture->SetBkImage(picture);
}

void ClassListCtrl::RefreshStates(std::int64_t now) {
  for (size_t k = 0; k < m_records.size(); ++k) {
    LiveState state = StateAt(now, m_records[k].start, m_records[k].end);
    m_parts[k].state->SetText(state.text);
    m_parts[k].enter->SetVisible(state.buttonVisible);
    // The entering flag is checked here because this runs every second and would otherwise enable
    // the button again while the answer is still awaited.
    m_parts[k].enter->SetEnabled(state.buttonEnabled && !m_parts[k].entering);
  }
}

void ClassListCtrl::SetEntering(CControlUI* enterButton) {
  for (ItemParts& parts : m_parts)
    if (parts.enter == enterButton) {
      parts.entering = true;
      // Disabled at once instead of at the next tick, which leaves no time for a second click.
      parts.enter->SetEnabled(false);
    }
}

void ClassListCtrl::ClearEntering() {
  for (ItemParts& parts : m_parts)
    parts.entering = false;
  // Recomputes the states instead of enabling every button, since a class may have ended in the
  // meantime.
  RefreshStates(static_cast<std::int64_t>(std::time(nullptr)));
}

CButtonUI* ClassListCtrl::EnterButton(int item) const { return m_parts.at(item).enter; }
CLabelUI* ClassListCtrl::StateLabel(int item) const { return m_parts.at(item).state; }
CControlUI* ClassListCtrl::Picture(int item) const { return m_parts.at(item).picture; }

void ClassListCtrl::DoEvent(TEventUI& event) {
  // Only the list's own timer is handled here; other events, timers with another id included, go
  // on to the base class.
  if (event.Type == UIEVENT_TIMER && event.wParam == kStateTimer) {
    RefreshStates(static_cast<std::int64_t>(std::time(nullptr)));
    return;
  }
  CListUI::DoEvent(event);
}
