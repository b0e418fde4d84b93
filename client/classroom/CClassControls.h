/*
 * Gathers the window's controls in one struct of typed public pointers, so that handlers reach a
 * control through a member instead of searching by name each time. The pointers start out null and
 * are filled together by a single call to Find, which has to come after the skin is loaded and
 * before any handler uses a member. The private finder does the lookups and supplies the count
 * that Find returns.
 */
#pragma once
// The controls of "ClassStudentDlg.xml" that the classroom window works with, found by
// their skin names once the skin is loaded. A name the skin lacks is logged and bound to
// a hidden stand-in of the right class, so no handler ever meets a null control.
#include "CControlFinder.h"

// Forward declarations are enough because the struct holds only pointers. Code that calls a method
// on one of these controls has to include that control's own header.
class CButtonUI;
class CPlayerWdg;
class ChatListCtrl;
class CContainerUI;
class CControlUI;
class CDocListCtrl;
class CEditUI;
class CLabelUI;
class COptionUI;
class CPaintManagerUI;
class CRichEditUI;
class CSliderUI;
class CTabLayoutUI;
class CTextUI;
class CWhiteBoardUI;
class CUserListCtrl;

// The struct declares no destructor, and raw pointers do not free what they point to. A member
// must not be used once its control has been destroyed. A pointer added without a matching Bind
// line still compiles but stays null after Find.
struct CClassControls {
  // title bar
  CLabelUI* lblClassTitle = nullptr;
  CButtonUI* btnMin = nullptr;
  CButtonUI* btnMax = nullptr;
  CButtonUI* btnClose = nullptr;
  CButtonUI* btnHelp = nullptr;
  CButtonUI* btnSoftwareUpdate = nullptr;
  CButtonUI* btnNetworkSwitch = nullptr;
  CLabelUI* labWelcome = nullptr;
  CLabelUI* lblClassPrompt = nullptr;
  // Held as the base class, so only what CControlUI offers can be called on it without a cast.
  CControlUI* ctrlClassState = nullptr;
  CContainerUI* titleLayout = nullptr;
  CContainerUI* featureLayout = nullptr;
  // teacher
  CContainerUI* rightLayout = nullptr;  // the column of the teacher, the interaction and the chat
  CContainerUI* teacherLayout = nullptr;
  CPlayerWdg* playerTea = nullptr;
  CControlUI* ctrlTeacherStateImg = nullptr;
  CLabelUI* lblTeacherStateTxt = nullptr;
  CLabelUI* lblTeacherUpCount = nullptr;
  COptionUI* btnTeacherInfo = nullptr;
  CButtonUI* btnPraise = nullptr;
  // interaction
  CContainerUI* teacherAudioInteractLayout = nullptr;
  CContainerUI* teacherVideoInteractLayout = nullptr;
  CPlayerWdg* playerStudent = nullptr;
  CLabelUI* lblInteractStudentName = nullptr;
  CContainerUI* teacherCallOutLayout = nullptr;
  CLabelUI* lblCallStudentName = nullptr;
  CLabelUI* lblCalloutState = nullptr;
  CButtonUI* btnHangUp = nullptr;
  CButtonUI* btnPubAVDev = nullptr;
  CLabelUI* lblStageState = nullptr;  // in teacherAudioInteractLayout: the student on stage
  CControlUI* micStateCtrl = nullptr;
  CControlUI* audioGraphCtrl = nullptr;
  CButtonUI* btnMicNoVolume = nullptr;
  CSliderUI* SliderMicVolume = nullptr;
  // whiteboard and documents
  CContainerUI* wbParLayout = nullptr;
  // This is one of the custom classes that CClassControlFactory creates by name while the skin
  // loads, which is why Find cannot run before that.
  CWhiteBoardUI* whiteBoardUI = nullptr;
  CContainerUI* whiteBoardLayout = nullptr;
  CContainerUI* contentLayout = nullptr;
  CContainerUI* docLayout = nullptr;
  CContainerUI* expandDocLayout = nullptr;
  CButtonUI* btnExpandDoc = nullptr;
  CButtonUI* btnContractDoc = nullptr;
  CDocListCtrl* doclistCtrl = nullptr;
  CButtonUI* btnMyDoc = nullptr;
  CButtonUI* btnUploadDoc = nullptr;
  CContainerUI* documentUploadLayout = nullptr;
  CButtonUI* btnPrevPage = nullptr;
  CButtonUI* btnNextPage = nullptr;
  CLabelUI* lblPageState = nullptr;
  CContainerUI* createWhiteBoardLayout = nullptr;
  CButtonUI* btnCreateWhiteBoard = nullptr;
  CButtonUI* btnSwitchWhiteboard = nullptr;
  CButtonUI* btnSwitchDesk = nullptr;
  // An option rather than a plain button, as are btnTeacherInfo and btnSwitchMp3.
  COptionUI* btnFullScreen = nullptr;
  CContainerUI* fullscreenPageCtrlLayout = nullptr;
  CButtonUI* btnFullScreenPrevPage = nullptr;
  CButtonUI* btnFullScreenNextPage = nullptr;
  // A separate control from lblPageState: text set on one does not appear in the other, so a page
  // change has to be written to both if both are to show it.
  CLabelUI* lblFullScreenPageState = nullptr;
  // A base pointer is all there is to use here: the factory answers L"CToolbarCtrl" with a plain
  // hidden container, not with a toolbar class of its own.
  CControlUI* toolbarCtrl = nullptr;
  // chat
  CContainerUI* chatLayout = nullptr;
  CContainerUI* expandChatLayout = nullptr;
  CButtonUI* btnExpandChat = nullptr;
  CButtonUI* btnContractChat = nullptr;
  CTabLayoutUI* chatTab = nullptr;
  COptionUI* optChat = nullptr;
  COptionUI* optQuestion = nullptr;
  COptionUI* optUserList = nullptr;
  ChatListCtrl* chatAllMsg = nullptr;
  ChatListCtrl* chatTeaMsg = nullptr;
  ChatListCtrl* chatAskMsg = nullptr;
  COptionUI* optSubtitle = nullptr;
  COptionUI* optTeaMsg = nullptr;
  CButtonUI* btnFace = nullptr;
  CRichEditUI* sendMsgEdt = nullptr;
  CButtonUI* btnSendChat = nullptr;
  CLabelUI* lblChatCount = nullptr;
  CLabelUI* lblQustionCount = nullptr;
  CLabelUI* lblUserCount = nullptr;
  CButtonUI* btnMsgTip = nullptr;
  // voice messages
  COptionUI* btnSwitchMp3 = nullptr;
  CButtonUI* btnSendMp3 = nullptr;
  CButtonUI* btnRecMic = nullptr;
  // members
  CUserListCtrl* userList = nullptr;
  // A second list object next to userList, with its own contents, so filling or clearing one
  // leaves the other as it was.
  CUserListCtrl* searchUserList = nullptr;
  CEditUI* editSearchUser = nullptr;
  CButtonUI* btnSearchUser = nullptr;
  CButtonUI* btnCloseSearch = nullptr;
  CLabelUI* labOnlineNum = nullptr;
  // media
  CButtonUI* btnPlayMusic = nullptr;
  CButtonUI* btnPlayVideo = nullptr;
  CContainerUI* layoutPlayControl = nullptr;
  CSliderUI* sliderPlayProgress = nullptr;
  CButtonUI* btnPlay = nullptr;
  CButtonUI* btnPause = nullptr;
  CButtonUI* btnStop = nullptr;
  CLabelUI* lblPlayedSec = nullptr;
  CLabelUI* lblTotalSec = nullptr;
  // other
  CButtonUI* btnChooseTest = nullptr;
  CButtonUI* btnReturnSelect = nullptr;
  CButtonUI* btnRecvPresent = nullptr;
  CLabelUI* labPresentNum = nullptr;
  CLabelUI* switchTip = nullptr;
  CTextUI* putTopMsg = nullptr;
  CButtonUI* btnHideTopMsg = nullptr;

  // Binds every member; returns how many names the skin lacked.
  int Find(CPaintManagerUI& manager);

private:
  // One finder serves all the Bind calls, which lets its count cover the whole list. As a member
  // it lives as long as the pointers it has filled.
  CControlFinder m_finder{"ClassStudentDlg::InitWindow"};
};
