#pragma once
// What a list entry asks of the control that holds it (a list or a combo box).
#include "WinTypes.h"

class CControlUI;

class IListOwnerUI {
public:
  virtual ~IListOwnerUI() = default;
  virtual int GetCurSel() const = 0;
  virtual bool SelectItem(int index, bool notify = true) = 0;
  virtual int GetItemIndexOf(CControlUI* item) const = 0;
  virtual DWORD GetItemHotBkColor() const = 0;
  virtual DWORD GetItemSelectedBkColor() const = 0;
  virtual DWORD GetItemTextColor() const = 0;
  virtual int GetItemFont() const = 0;
};
