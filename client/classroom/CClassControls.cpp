/*
 * Fills the struct's control pointers from a loaded skin and reports how many names were not
 * found. The work is a flat list of calls on one shared finder: each call pairs a skin name with
 * the member of the same spelling, and the finder keeps the tally that is read at the end. The
 * list covers all 104 control pointers declared in the header, so a pointer added there needs a
 * line here as well.
 */
#include "CClassControls.h"

#include "CButtonUI.h"
#include "CDocListCtrl.h"
#include "CPlayerWdg.h"
#include "ChatListCtrl.h"
#include "CEditUI.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CRichEditUI.h"
#include "CSliderUI.h"
#include "CTabLayoutUI.h"
#include "CTextUI.h"
#include "CWhiteBoardUI.h"
#include "CUserListCtrl.h"

int CClassControls::Find(CPaintManagerUI& manager) {
  // The call names no class, so the class wanted can only come from the declared type of the
  // member passed last. Changing that type in the header changes what this line asks for, with no
  // edit here.
  m_finder.Bind(manager, L"lblClassTitle", lblClassTitle);
  m_finder.Bind(manager, L"btnMin", btnMin);
  m_finder.Bind(manager, L"btnMax", btnMax);
  m_finder.Bind(manager, L"btnClose", btnClose);
  m_finder.Bind(manager, L"btnHelp", btnHelp);
  m_finder.Bind(manager, L"btnSoftwareUpdate", btnSoftwareUpdate);
  m_finder.Bind(manager, L"btnNetworkSwitch", btnNetworkSwitch);
  m_finder.Bind(manager, L"labWelcome", labWelcome);
  m_finder.Bind(manager, L"lblClassPrompt", lblClassPrompt);
  m_finder.Bind(manager, L"ctrlClassState", ctrlClassState);
  m_finder.Bind(manager, L"titleLayout", titleLayout);
  m_finder.Bind(manager, L"featureLayout", featureLayout);
  m_finder.Bind(manager, L"rightLayout", rightLayout);
  m_finder.Bind(manager, L"teacherLayout", teacherLayout);
  m_finder.Bind(manager, L"playerTea", playerTea);
  m_finder.Bind(manager, L"ctrlTeacherStateImg", ctrlTeacherStateImg);
  m_finder.Bind(manager, L"lblTeacherStateTxt", lblTeacherStateTxt);
  m_finder.Bind(manager, L"lblTeacherUpCount", lblTeacherUpCount);
  // The member is a COptionUI although its name starts like those of the plain buttons. The
  // declared type decides the class, not the prefix, so the skin element has to be an option.
  m_finder.Bind(manager, L"btnTeacherInfo", btnTeacherInfo);
  m_finder.Bind(manager, L"btnPraise", btnPraise);
  m_finder.Bind(manager, L"teacherAudioInteractLayout", teacherAudioInteractLayout);
  m_finder.Bind(manager, L"teacherVideoInteractLayout", teacherVideoInteractLayout);
  // The header declares this label further down, after btnPubAVDev. The order of these lines may
  // differ from the declarations because each one finds its control by name and fills only its own
  // member.
  m_finder.Bind(manager, L"lblStageState", lblStageState);
  m_finder.Bind(manager, L"playerStudent", playerStudent);
  m_finder.Bind(manager, L"lblInteractStudentName", lblInteractStudentName);
  m_finder.Bind(manager, L"teacherCallOutLayout", teacherCallOutLayout);
  m_finder.Bind(manager, L"lblCallStudentName", lblCallStudentName);
  m_finder.Bind(manager, L"lblCalloutState", lblCalloutState);
  m_finder.Bind(manager, L"btnHangUp", btnHangUp);
  m_finder.Bind(manager, L"btnPubAVDev", btnPubAVDev);
  m_finder.Bind(manager, L"micStateCtrl", micStateCtrl);
  m_finder.Bind(manager, L"audioGraphCtrl", audioGraphCtrl);
  m_finder.Bind(manager, L"btnMicNoVolume", btnMicNoVolume);
  m_finder.Bind(manager, L"SliderMicVolume", SliderMicVolume);
  m_finder.Bind(manager, L"wbParLayout", wbParLayout);
  m_finder.Bind(manager, L"whiteBoardUI", whiteBoardUI);
  m_finder.Bind(manager, L"whiteBoardLayout", whiteBoardLayout);
  m_finder.Bind(manager, L"contentLayout", contentLayout);
  m_finder.Bind(manager, L"docLayout", docLayout);
  m_finder.Bind(manager, L"expandDocLayout", expandDocLayout);
  m_finder.Bind(manager, L"btnExpandDoc", btnExpandDoc);
  m_finder.Bind(manager, L"btnContractDoc", btnContractDoc);
  m_finder.Bind(manager, L"doclistCtrl", doclistCtrl);
  m_finder.Bind(manager, L"btnMyDoc", btnMyDoc);
  m_finder.Bind(manager, L"btnUploadDoc", btnUploadDoc);
  m_finder.Bind(manager, L"documentUploadLayout", documentUploadLayout);
  m_finder.Bind(manager, L"btnPrevPage", btnPrevPage);
  m_finder.Bind(manager, L"btnNextPage", btnNextPage);
  m_finder.Bind(manager, L"lblPageState", lblPageState);
  m_finder.Bind(manager, L"createWhiteBoardLayout", createWhiteBoardLayout);
  m_finder.Bind(manager, L"btnCreateWhiteBoard", btnCreateWhiteBoard);
  m_finder.Bind(manager, L"btnSwitchWhiteboard", btnSwitchWhiteboard);
  m_finder.Bind(manager, L"btnSwitchDesk", btnSwitchDesk);
  m_finder.Bind(manager, L"btnFullScreen", btnFullScreen);
  m_finder.Bind(manager, L"fullscreenPageCtrlLayout", fullscreenPageCtrlLayout);
  m_finder.Bind(manager, L"btnFullScreenPrevPage", btnFullScreenPrevPage);
  m_finder.Bind(manager, L"btnFullScreenNextPage", btnFullScreenNextPage);
  m_finder.Bind(manager, L"lblFullScreenPageState", lblFullScreenPageState);
  m_finder.Bind(manager, L"toolbarCtrl", toolbarCtrl);
  m_finder.Bind(manager, L"chatLayout", chatLayout);
  m_finder.Bind(manager, L"expandChatLayout", expandChatLayout);
  m_finder.Bind(manager, L"btnExpandChat", btnExpandChat);
  m_finder.Bind(manager, L"btnContractChat", btnContractChat);
  m_finder.Bind(manager, L"chatTab", chatTab);
  m_finder.Bind(manager, L"optChat", optChat);
  m_finder.Bind(manager, L"optQuestion", optQuestion);
  m_finder.Bind(manager, L"optUserList", optUserList);
  // The three message lists share one class, so only the strings tell them apart. Swapping two of
  // them would still compile and leave each pointer on the other's list.
  m_finder.Bind(manager, L"chatAllMsg", chatAllMsg);
  m_finder.Bind(manager, L"chatTeaMsg", chatTeaMsg);
  m_finder.Bind(manager, L"chatAskMsg", chatAskMsg);
  m_finder.Bind(manager, L"optSubtitle", optSubtitle);
  m_finder.Bind(manager, L"optTeaMsg", optTeaMsg);
  m_finder.Bind(manager, L"btnFace", btnFace);
  m_finder.Bind(manager, L"sendMsgEdt", sendMsgEdt);
  m_finder.Bind(manager, L"btnSendChat", btnSendChat);
  m_finder.Bind(manager, L"lblChatCount", lblChatCount);
  // The string has to match the name in the skin letter for letter, so renaming it here calls for
  // the same rename there.
  m_finder.Bind(manager, L"lblQustionCount", lblQustionCount);
  m_finder.Bind(manager, L"lblUserCount", lblUserCount);
  m_finder.Bind(manager, L"btnMsgTip", btnMsgTip);
  m_finder.Bind(manager, L"btnSwitchMp3", btnSwitchMp3);
  m_finder.Bind(manager, L"btnSendMp3", btnSendMp3);
  m_finder.Bind(manager, L"btnRecMic", btnRecMic);
  m_finder.Bind(manager, L"userList", userList);
  m_finder.Bind(manager, L"searchUserList", searchUserList);
  m_finder.Bind(manager, L"editSearchUser", editSearchUser);
  m_finder.Bind(manager, L"btnSearchUser", btnSearchUser);
  m_finder.Bind(manager, L"btnCloseSearch", btnCloseSearch);
  m_finder.Bind(manager, L"labOnlineNum", labOnlineNum);
  m_finder.Bind(manager, L"btnPlayMusic", btnPlayMusic);
  m_finder.Bind(manager, L"btnPlayVideo", btnPlayVideo);
  m_finder.Bind(manager, L"layoutPlayControl", layoutPlayControl);
  m_finder.Bind(manager, L"sliderPlayProgress", sliderPlayProgress);
  m_finder.Bind(manager, L"btnPlay", btnPlay);
  m_finder.Bind(manager, L"btnPause", btnPause);
  m_finder.Bind(manager, L"btnStop", btnStop);
  m_finder.Bind(manager, L"lblPlayedSec", lblPlayedSec);
  m_finder.Bind(manager, L"lblTotalSec", lblTotalSec);
  m_finder.Bind(manager, L"btnChooseTest", btnChooseTest);
  m_finder.Bind(manager, L"btnReturnSelect", btnReturnSelect);
  m_finder.Bind(manager, L"btnRecvPresent", btnRecvPresent);
  m_finder.Bind(manager, L"labPresentNum", labPresentNum);
  m_finder.Bind(manager, L"switchTip", switchTip);
  m_finder.Bind(manager, L"putTopMsg", putTopMsg);
  m_finder.Bind(manager, L"btnHideTopMsg", btnHideTopMsg);
  // Read after the last Bind, because a name looked up later would not be in the count. Zero means
  // that every member points at a control of the skin itself.
  return m_finder.Missing();
}
