/*
 * Shows quiz results as up to four rows, each with an option label, a percentage and a bar. Show
 * resets the rows and fits them to the question type; Update then replaces the counts as they come
 * in. Each row keeps its last count and whole, so ApplyBar can redraw the bar when the track
 * changes size without new counts.
 */
#include "CAnswerStatDlg.h"

#include "CButtonUI.h"
#include "CLabelUI.h"
#include "CQuizType.h"

#include <algorithm>
#include <cstdio>

namespace {

// Joined into control names in InitWindow, such as "lblFirstAns" and "ctlFirstProgress"; the order
// must match kRowNames, since one index serves both.
const wchar_t* const kOrdinals[] = {L"First", L"Second", L"Third", L"Fourth"};
const wchar_t* const kRowNames[] = {L"firstLayout", L"secondLayout", L"thirdLayout", L"fourthLayout"};
constexpr long kNumberLabelWidth = 20;
constexpr long kRightWrongLabelWidth = 60;
constexpr long kUnderstoodLabelWidth = 80;

// Counts that do not add up to the total (a late total, a lost answer) still give shares
// of at most 100%: the larger of the total and the counts' sum is the whole.
int Whole(const CAnswerStatDlg::Counts& counts) {
  // With a total of 5 and options 3, 4, 0, 0 the whole is 7, so the rows show 42.86% and 57.14%.
  // Negative counts are taken as 0.
  int sum = 0;
  for (int count : counts.options)
    sum += std::max(count, 0);
  return std::max(counts.total, sum);
}

}  // namespace

void CAnswerStatDlg::InitWindow() {
  m_count = Bind<CLabelUI>(L"lblAnsCount");
  for (int k = 0; k < 4; ++k) {
    std::wstring ordinal = kOrdinals[k];
    m_rows[k].layout = Bind<CControlUI>(kRowNames[k]);
    m_rows[k].answer = Bind<CLabelUI>((L"lbl" + ordinal + L"Ans").c_str());
    m_rows[k].bar = Bind<CControlUI>((L"ctl" + ordinal + L"Progress").c_str());
    m_rows[k].percent = Bind<CLabelUI>((L"lbl" + ordinal + L"Percent").c_str());
    // Answers may arrive before the dialog was laid out: the bar follows its track's width.
    if (CControlUI* track = m_rows[k].bar->GetParent())
      track->OnSize += [this, k](CControlUI&) {
        ApplyBar(m_rows[k]);
        return true;
      };
  }
  Bind<CButtonUI>(L"btnClose")->SetVisible(false);
}

void CAnswerStatDlg::Show(HWND parent, int value, int type, int offered) {
  if (!EnsureCreated(parent))
    return;
  m_value = value;
  m_type = type;
  m_count->SetText(L"0");
  // The window is reused between quizzes. Clearing the stored counts as well as the texts keeps a
  // later resize of the track from bringing back the previous quiz's bars.
  for (Row& row : m_rows) {
    row.percent->SetText(PercentText(0, 0));
    row.count = 0;
    row.whole = 0;
    ApplyBar(row);
  }
  m_rows[0].layout->SetVisible(true);
  m_rows[1].layout->SetVisible(true);
  ApplyType(offered);
  ShowAt(CentreOnClient(m_parent, kSize), kSize);
}

void CAnswerStatDlg::ApplyType(int offered) {
  // A type without options leaves the labels, widths and row visibility as they are; Show has
  // already made the first two rows visible.
  if (CQuizType::OptionCount(m_type) == 0)
    return;
  int shown = CQuizType::ShownOptions(m_type, offered);
  // Two-way questions have words as answers and need wider labels: 60 for type 3, 80 for the
  // others. The rest get 20.
  long labelWidth = !CQuizType::IsTwoWay(m_type) ? kNumberLabelWidth
                    : m_type == 3              ? kRightWrongLabelWidth
                                               : kUnderstoodLabelWidth;
  for (int k = 0; k < 4; ++k) {
    m_rows[k].answer->SetText(CQuizType::OptionText(m_type, k));
    m_rows[k].answer->SetFixedWidth(labelWidth);
    m_rows[k].layout->SetVisible(k < shown);
  }
}

void CAnswerStatDlg::Update(const Counts& counts) {
  if (counts.total <= 0)
    return;
  m_count->SetText(std::to_wstring(counts.total));
  // The count label shows the reported total, while the shares use this whole, so the two can
  // differ.
  int whole = Whole(counts);
  for (int k = 0; k < 4; ++k) {
    int count = std::max(counts.options[k], 0);
    m_rows[k].percent->SetText(PercentText(count, whole));
    m_rows[k].count = count;
    m_rows[k].whole = whole;
    ApplyBar(m_rows[k]);
  }
}

void CAnswerStatDlg::ApplyBar(Row& row) { row.bar->SetFixedWidth(BarWidth(row.count, row.whole, TrackWidth(row))); }

long CAnswerStatDlg::TrackWidth(const Row& row) const {
  CControlUI* track = row.bar->GetParent();
  if (!track)
    return 1;
  // A fixed width is known before any layout, so it is preferred; otherwise the laid-out width is
  // used, which the track's OnSize handler follows.
  return track->GetFixedWidth() > 0 ? track->GetFixedWidth() : track->GetWidth();
}

std::wstring CAnswerStatDlg::PercentText(int count, int total) {
  // A total of 0 gives "0.00%(0人)" rather than a division by zero; this is the text Show starts
  // with.
  float share = total > 0 ? static_cast<float>(count) / static_cast<float>(total) * 100.0f : 0.0f;
  wchar_t text[64];
  std::swprintf(text, sizeof text / sizeof *text, L"%0.2f%%(%d人)", static_cast<double>(share), count);
  return text;
}

long CAnswerStatDlg::BarWidth(int count, int total, long available) {
  // Besides covering a track without width, this keeps the clamp below valid, as its lower bound
  // of 1 must not exceed the upper.
  if (available < 1)
    return 1;
  float share = total > 0 ? static_cast<float>(count) / static_cast<float>(total) : 0.0f;
  // The fraction is cut off: 1 of 3 in a track of 200 gives 66. A count of 0 still leaves a bar 1
  // wide.
  return std::clamp(static_cast<long>(static_cast<float>(available) * share), 1L, available);
}

void CAnswerStatDlg::OnClick(TNotifyUI& msg) {
  const std::wstring& name = msg.pSender->GetName();
  if (name == L"btnClose" || name == L"btnHide" || name == L"btnExpire")
    CloseDialog();
}
