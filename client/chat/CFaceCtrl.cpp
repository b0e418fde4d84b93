/*
 * A grid of face pictures that reports the chosen one as a "click" notification carrying its
 * index. LoadConfig reads a list of file names and adds one label per name; m_faces keeps the
 * paths in the same order, so one index serves for the cell, the path and the notification. Mouse
 * presses find the index through HitTest, keys move m_current, and PaintBkColor draws the grid and
 * the keyboard frame.
 */
#include "CFaceCtrl.h"

#include "CLabelUI.h"
#include "CLogFile.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "CResourceStore.h"
#include "TextConv.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

CFaceCtrl::CFaceCtrl() {
  SetColumns(kColumns);
  SetItemSize(SIZE{kCell, kCell});
  // The extra pixel leaves room for the grid line that closes the last column; the height does the
  // same for the last row.
  SetFixedWidth(kCell * kColumns + 1);
  SetFixedHeight(kCell * kRows + 1);
}

bool CFaceCtrl::ReadList(const std::wstring& folder, const std::wstring& name, std::string& text) {
  std::string path = WideToUtf8(CPaintManagerUI::GetResourcePath() + folder + name);
  std::error_code error;
  // A file on disk wins over the archive. With the error code, a failed check does not throw but
  // counts as a missing file.
  if (!std::filesystem::exists(path, error)) {
    if (CResourceStore::ReadFromArchive(folder + name, text))
      return true;
    TheLog().Write(1, "CFaceCtrl::LoadConfig", "load face config LoadZipFile failed: %s",
                   WideToUtf8(folder + name).c_str());
    return false;
  }
  // Binary mode leaves line breaks untouched, as ReadFaceList tells the two kinds apart.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    TheLog().Write(3, "CFaceCtrl::LoadConfig", "fopen failed: %s", path.c_str());
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::vector<std::wstring> CFaceCtrl::ReadFaceList(const std::wstring& folder, const std::wstring& name) {
  std::string text;
  std::vector<std::wstring> faces;
  if (!ReadList(folder, name, text))
    return faces;
  // Even a list of one name needs a line break, or it is refused as invalid.
  if (text.find('\n') == std::string::npos) {
    TheLog().Write(1, "CFaceCtrl::LoadConfig", "face config data invalid:%s", text.c_str());
    return faces;
  }
  // One "\r\n" decides for the whole text; a lone "\n" would then stay inside a name.
  std::string separator = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(separator, start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + separator.size();
    if (!line.empty())  // the line break after the last name leaves an empty line
      faces.push_back(folder + Utf8ToWide(line));
  }
  return faces;
}

void CFaceCtrl::LoadConfig(const std::wstring& folder, const std::wstring& name) {
  for (const std::wstring& path : ReadFaceList(folder, name)) {
    m_faces.push_back(path);
    auto* cell = new CLabelUI;
    cell->SetFixedWidth(kCell);
    cell->SetFixedHeight(kCell);
    // The labels take no mouse input, since the control works out the cell from the position
    // itself.
    cell->SetMouseEnabled(false);
    cell->SetBkImage(L"file='" + path + L"' dest='4,4,32,32'");
    // The path is already in m_faces, so the spoken numbers start at 1.
    cell->SetAccName(L"表情 " + std::to_wstring(m_faces.size()));
    cell->SetAttribute(L"accrole", L"picture");
    Add(cell);
  }
}

std::wstring CFaceCtrl::GetFacePath(int index) const {
  return index >= 0 && index < GetFaceCount() ? m_faces[static_cast<size_t>(index)] : std::wstring();
}

int CFaceCtrl::HitTest(POINT pt) const {
  long x = pt.x - m_rcItem.left, y = pt.y - m_rcItem.top;
  // Checked before dividing, because -1 / kCell rounds to 0 and would hit the first cell.
  if (x < 0 || y < 0 || x >= kCell * kColumns)
    return -1;
  long row = y / kCell, column = x / kCell;
  if (row >= kMaxPickRows)
    return -1;
  int index = static_cast<int>(row * kColumns + column);
  return index < GetFaceCount() && !m_faces[static_cast<size_t>(index)].empty() ? index : -1;
}

void CFaceCtrl::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_BUTTONDOWN) {
    int index = HitTest(event.ptMouse);
    if (index >= 0)
      SendNotify(L"click", static_cast<WPARAM>(index));
    return;
  }
  if (event.Type == UIEVENT_KEYDOWN) {
    OnKeyDown(event.wParam);
    return;
  }
  // The frame is drawn only with focus, so losing it needs a repaint.
  if (event.Type == UIEVENT_KILLFOCUS)
    Invalidate();
  CTileLayoutUI::DoEvent(event);
}

void CFaceCtrl::OnKeyDown(WPARAM key) {
  if (GetFaceCount() == 0)
    return;
  // A mouse pick does not move m_current, so these keys choose the cell the arrows last reached.
  if (key == VK_RETURN || key == VK_SPACE) {
    SendNotify(L"click", static_cast<WPARAM>(m_current));
    return;
  }
  int step = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : key == VK_UP ? -kColumns : key == VK_DOWN ? kColumns : 0;
  // Left from the first cell of a row goes to the last of the row above; a step outside the list
  // does nothing.
  int next = m_current + step;
  if (step == 0 || next < 0 || next >= GetFaceCount())
    return;
  m_current = next;
  m_keyboard = true;
  Invalidate();
}

void CFaceCtrl::PaintBkColor(CRenderContext& rc) {
  rc.FillRect(m_rcItem, kBackColor);
  rc.SetPen(1, kGridColor);
  const RECT& r = m_rcItem;
  for (int row = 0; row <= kRows; ++row)
    rc.DrawLine(r.left, r.top + row * kCell, r.right, r.top + row * kCell);
  for (int column = 0; column <= kColumns; ++column)
    rc.DrawLine(r.left + column * kCell, r.top, r.left + column * kCell, r.bottom);
  // Drawn after the grid so that the frame lies on top, and only once an arrow key has moved the
  // choice.
  if (m_keyboard && IsFocused()) {
    long left = r.left + (m_current % kColumns) * kCell, top = r.top + (m_current / kColumns) * kCell;
    rc.SetPen(2, kCurrentColor);
    rc.DrawRect(RECT{left, top, left + kCell + 1, top + kCell + 1});
  }
}
