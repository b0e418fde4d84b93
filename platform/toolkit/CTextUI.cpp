/*
 * Sets markup on and word breaking as the whole text style.
 */
#include "CTextUI.h"

CTextUI::CTextUI() {
  m_bShowHtml = true;
  m_uTextStyle = DT_WORDBREAK;
}
