#include "CClassControls.h"

#include "CButtonUI.h"
#include "CPlayerWdg.h"
#include "ChatListCtrl.h"
#include "CEditUI.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CRichEditUI.h"
#include "CSliderUI.h"
#include "CTabLayoutUI.h"
#include "CTextUI.h"
#include "CLogFile.h"
#include "TextConv.h"

template <class T>
void CClassControls::Bind(CPaintManagerUI& manager, const wchar_t* name, T*& slot, int& missing) {
  slot = dynamic_cast<T*>(manager.FindControl(name));
  if (slot)
    return;
  ++missing;
  TheLog().Write(2, "ClassStudentDlg::InitWindow", "control %s missing from the skin", WideToUtf8(name).c_str());
  auto standIn = std::make_unique<T>();
  standIn->SetName(name);
  standIn->SetVisible(false);
  slot = standIn.get();
  m_standIns.push_back(std::move(standIn));
}

int CClassControls::Find(CPaintManagerUI& manager) {
  int missing = 0;
  Bind(manager, L"lblClassTitle", lblClassTitle, missing);
  Bind(manager, L"btnMin", btnMin, missing);
  Bind(manager, L"btnMax", btnMax, missing);
  Bind(manager, L"btnClose", btnClose, missing);
  Bind(manager, L"btnHelp", btnHelp, missing);
  Bind(manager, L"btnSoftwareUpdate", btnSoftwareUpdate, missing);
  Bind(manager, L"btnNetworkSwitch", btnNetworkSwitch, missing);
  Bind(manager, L"labWelcome", labWelcome, missing);
  Bind(manager, L"lblClassPrompt", lblClassPrompt, missing);
  Bind(manager, L"ctrlClassState", ctrlClassState, missing);
  Bind(manager, L"titleLayout", titleLayout, missing);
  Bind(manager, L"featureLayout", featureLayout, missing);
  Bind(manager, L"teacherLayout", teacherLayout, missing);
  Bind(manager, L"playerTea", playerTea, missing);
  Bind(manager, L"ctrlTeacherStateImg", ctrlTeacherStateImg, missing);
  Bind(manager, L"lblTeacherStateTxt", lblTeacherStateTxt, missing);
  Bind(manager, L"lblTeacherUpCount", lblTeacherUpCount, missing);
  Bind(manager, L"btnTeacherInfo", btnTeacherInfo, missing);
  Bind(manager, L"btnPraise", btnPraise, missing);
  Bind(manager, L"teacherAudioInteractLayout", teacherAudioInteractLayout, missing);
  Bind(manager, L"teacherVideoInteractLayout", teacherVideoInteractLayout, missing);
  Bind(manager, L"playerStudent", playerStudent, missing);
  Bind(manager, L"lblInteractStudentName", lblInteractStudentName, missing);
  Bind(manager, L"teacherCallOutLayout", teacherCallOutLayout, missing);
  Bind(manager, L"lblCallStudentName", lblCallStudentName, missing);
  Bind(manager, L"lblCalloutState", lblCalloutState, missing);
  Bind(manager, L"btnHangUp", btnHangUp, missing);
  Bind(manager, L"btnPubAVDev", btnPubAVDev, missing);
  Bind(manager, L"micStateCtrl", micStateCtrl, missing);
  Bind(manager, L"audioGraphCtrl", audioGraphCtrl, missing);
  Bind(manager, L"btnMicNoVolume", btnMicNoVolume, missing);
  Bind(manager, L"SliderMicVolume", SliderMicVolume, missing);
  Bind(manager, L"wbParLayout", wbParLayout, missing);
  Bind(manager, L"whiteBoardUI", whiteBoardUI, missing);
  Bind(manager, L"whiteBoardLayout", whiteBoardLayout, missing);
  Bind(manager, L"contentLayout", contentLayout, missing);
  Bind(manager, L"docLayout", docLayout, missing);
  Bind(manager, L"expandDocLayout", expandDocLayout, missing);
  Bind(manager, L"btnExpandDoc", btnExpandDoc, missing);
  Bind(manager, L"btnContractDoc", btnContractDoc, missing);
  Bind(manager, L"doclistCtrl", doclistCtrl, missing);
  Bind(manager, L"btnMyDoc", btnMyDoc, missing);
  Bind(manager, L"btnUploadDoc", btnUploadDoc, missing);
  Bind(manager, L"documentUploadLayout", documentUploadLayout, missing);
  Bind(manager, L"btnPrevPage", btnPrevPage, missing);
  Bind(manager, L"btnNextPage", btnNextPage, missing);
  Bind(manager, L"lblPageState", lblPageState, missing);
  Bind(manager, L"createWhiteBoardLayout", createWhiteBoardLayout, missing);
  Bind(manager, L"btnCreateWhiteBoard", btnCreateWhiteBoard, missing);
  Bind(manager, L"btnSwitchWhiteboard", btnSwitchWhiteboard, missing);
  Bind(manager, L"btnSwitchDesk", btnSwitchDesk, missing);
  Bind(manager, L"btnFullScreen", btnFullScreen, missing);
  Bind(manager, L"fullscreenPageCtrlLayout", fullscreenPageCtrlLayout, missing);
  Bind(manager, L"btnFullScreenPrevPage", btnFullScreenPrevPage, missing);
  Bind(manager, L"btnFullScreenNextPage", btnFullScreenNextPage, missing);
  Bind(manager, L"lblFullScreenPageState", lblFullScreenPageState, missing);
  Bind(manager, L"toolbarCtrl", toolbarCtrl, missing);
  Bind(manager, L"chatLayout", chatLayout, missing);
  Bind(manager, L"expandChatLayout", expandChatLayout, missing);
  Bind(manager, L"btnExpandChat", btnExpandChat, missing);
  Bind(manager, L"btnContractChat", btnContractChat, missing);
  Bind(manager, L"chatTab", chatTab, missing);
  Bind(manager, L"optChat", optChat, missing);
  Bind(manager, L"optQuestion", optQuestion, missing);
  Bind(manager, L"optUserList", optUserList, missing);
  Bind(manager, L"chatAllMsg", chatAllMsg, missing);
  Bind(manager, L"chatTeaMsg", chatTeaMsg, missing);
  Bind(manager, L"chatAskMsg", chatAskMsg, missing);
  Bind(manager, L"optSubtitle", optSubtitle, missing);
  Bind(manager, L"optTeaMsg", optTeaMsg, missing);
  Bind(manager, L"btnFace", btnFace, missing);
  Bind(manager, L"sendMsgEdt", sendMsgEdt, missing);
  Bind(manager, L"btnSendChat", btnSendChat, missing);
  Bind(manager, L"lblChatCount", lblChatCount, missing);
  Bind(manager, L"lblQustionCount", lblQustionCount, missing);
  Bind(manager, L"lblUserCount", lblUserCount, missing);
  Bind(manager, L"btnMsgTip", btnMsgTip, missing);
  Bind(manager, L"btnSwitchMp3", btnSwitchMp3, missing);
  Bind(manager, L"btnSendMp3", btnSendMp3, missing);
  Bind(manager, L"btnRecMic", btnRecMic, missing);
  Bind(manager, L"userList", userList, missing);
  Bind(manager, L"searchUserList", searchUserList, missing);
  Bind(manager, L"editSearchUser", editSearchUser, missing);
  Bind(manager, L"btnSearchUser", btnSearchUser, missing);
  Bind(manager, L"btnCloseSearch", btnCloseSearch, missing);
  Bind(manager, L"labOnlineNum", labOnlineNum, missing);
  Bind(manager, L"btnPlayMusic", btnPlayMusic, missing);
  Bind(manager, L"btnPlayVideo", btnPlayVideo, missing);
  Bind(manager, L"layoutPlayControl", layoutPlayControl, missing);
  Bind(manager, L"sliderPlayProgress", sliderPlayProgress, missing);
  Bind(manager, L"btnPlay", btnPlay, missing);
  Bind(manager, L"btnPause", btnPause, missing);
  Bind(manager, L"btnStop", btnStop, missing);
  Bind(manager, L"lblPlayedSec", lblPlayedSec, missing);
  Bind(manager, L"lblTotalSec", lblTotalSec, missing);
  Bind(manager, L"btnChooseTest", btnChooseTest, missing);
  Bind(manager, L"btnReturnSelect", btnReturnSelect, missing);
  Bind(manager, L"btnRecvPresent", btnRecvPresent, missing);
  Bind(manager, L"labPresentNum", labPresentNum, missing);
  Bind(manager, L"switchTip", switchTip, missing);
  Bind(manager, L"putTopMsg", putTopMsg, missing);
  Bind(manager, L"btnHideTopMsg", btnHideTopMsg, missing);
  return missing;
}
