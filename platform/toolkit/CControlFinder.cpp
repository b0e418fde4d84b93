#include "CControlFinder.h"

#include "CControlUI.h"
#include "TextConv.h"
#include "UILog.h"

void CControlFinder::Adopt(std::unique_ptr<CControlUI> standIn, const wchar_t* name) {
  UILog(2, m_owner, "control %s missing from the skin", WideToUtf8(name).c_str());
  standIn->SetName(name);
  standIn->SetVisible(false);
  m_standIns.push_back(std::move(standIn));
}
