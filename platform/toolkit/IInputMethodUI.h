#pragma once
// What an input method asks of a text box and what it shows there: the host window answers
// the desktop's input method (fcitx5, IBus) from the focused control when it has this face.
#include "UIDefs.h"

#include <string>

struct TInputMethodState {
  bool enabled = false;  // typing would change the text
  RECT cursor{};         // the caret, in the window's client coordinates
  std::wstring text;     // the text around the caret; empty where it must stay hidden
  int cursorPos = 0;     // caret and selection anchor, as characters into `text`
  int anchorPos = 0;
  bool hidden = false;  // a password: no prediction, no learning, nothing shown
  bool multiLine = false;
};

class IInputMethodUI {
public:
  virtual ~IInputMethodUI() = default;
  virtual TInputMethodState GetInputMethodState() = 0;
  // The text being composed, drawn underlined at the caret until it is committed (as
  // characters) or given up; `cursor` counts characters into it, and the input method may
  // hide the caret while it composes.
  virtual void SetPreedit(const std::wstring& text, int cursor, bool caretShown) = 0;
};
