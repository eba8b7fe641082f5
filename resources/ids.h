/*
 * Gives names to the numbers by which the code addresses the resource bundle, the toolkit, Windows
 * and the client. The other side uses the same numbers, so a value cannot be changed here alone.
 * The prefix tells which key space a number belongs to, and equal numbers in two spaces are
 * unrelated keys. Several groups run in sequence and allow arithmetic, while others have gaps or a
 * different order; the notes below say which. The constants are inline, so any number of source
 * files can include them.
 */
#pragma once

// Named numbers of the module's resources and of the messages and commands the
// code exchanges with the toolkit and the client. Layout objects (the number in
// a bundle element's name) and control ids (its ID attribute) are different
// keys, so an object that carries both has one constant of each kind.

namespace res {

// ---------------------------------------------------------------------------
// Layout roots ("manage" objects of the bundle's wnd section)
inline constexpr int kLayoutTabHost = 50088;
// A layout and its root object are numbered apart: the panel is layout 50091 and object 50101, the
// row layout 50107 and object 50108.
inline constexpr int kLayoutPanel = 50091;
inline constexpr int kLayoutListHost = 50105;
inline constexpr int kLayoutRow = 50107;
inline constexpr int kLayoutListBox = 53337;  // kept in the bundle, never created
inline constexpr int kLayoutKindDropDown = 53436;
inline constexpr int kLayoutLineDropDown = 53454;
inline constexpr int kLayoutDetailView = 53476;

// ---------------------------------------------------------------------------
// Frames
inline constexpr int kFrameListScrollBox = 50134;
// Three neighbouring numbers belong to the list box in different roles: frame 53335, layout 53337
// and object 53338.
inline constexpr int kFrameListBox = 53335;
inline constexpr int kFrameWideScrollBar = 53336;  // no layout refers to it
inline constexpr int kFrameDropDown = 53432;

// ---------------------------------------------------------------------------
// Layout objects
// Tab host
inline constexpr int kObjTabRoot = 50089;
inline constexpr int kObjPanelHost = 53345;

// Panel
inline constexpr int kObjPanel = 50101;
inline constexpr int kObjFilterBar = 53023;
inline constexpr int kObjKindFilterButton = 53449;
inline constexpr int kObjLineFilterButton = 53451;
inline constexpr int kObjDialpadButton = 53350;
// This object and its control id share the number 53195, and so do the empty title, the empty
// subtitle and the row's line indicator. Their boxes do not: the title box is object 53212 but
// control 53217. Always pick the constant by its kind.
inline constexpr int kObjEmptyView = 53195;
inline constexpr int kObjEmptyPictureBand = 53215;
inline constexpr int kObjEmptyPicture = 53203;
inline constexpr int kObjEmptyTitleBox = 53212;
inline constexpr int kObjEmptyTitle = 53213;
inline constexpr int kObjEmptySubtitleBox = 53216;
inline constexpr int kObjEmptySubtitle = 53211;
inline constexpr int kObjListContainer = 50099;
inline constexpr int kObjScrollBox = 50140;
inline constexpr int kObjScrollContent = 50141;

// Dial pad (inside the panel)
inline constexpr int kObjDialpadContainer = 53354;
inline constexpr int kObjDialpadClose = 53374;
inline constexpr int kObjKeypadArea = 53431;
inline constexpr int kObjNumberField = 53380;
inline constexpr int kObjBackspaceKey = 53359;
// The key objects are not in digit order: 1, 4, 7 and star have 53378, 53379, 53381 and 53382, and
// the number field sits between them at 53380. Neither a range test nor subtraction works on
// these; the control ids below allow both.
inline constexpr int kObjKey1 = 53378;
inline constexpr int kObjKey2 = 53383;
inline constexpr int kObjKey3 = 53384;
inline constexpr int kObjKey4 = 53379;
inline constexpr int kObjKey5 = 53385;
inline constexpr int kObjKey6 = 53386;
inline constexpr int kObjKey7 = 53381;
inline constexpr int kObjKey8 = 53387;
inline constexpr int kObjKey9 = 53388;
inline constexpr int kObjKeyStar = 53382;
inline constexpr int kObjKeyZero = 53389;
inline constexpr int kObjKeyPound = 53390;
inline constexpr int kObjDialpadCallButton = 53391;

// List host
inline constexpr int kObjListTemplate = 50106;

// Row
inline constexpr int kObjRow = 50108;
inline constexpr int kObjRowKindIndicator = 50115;
inline constexpr int kObjRowAvatarBox = 53071;
inline constexpr int kObjRowAvatar = 53072;
// Here the name box comes just before the second-line box (52024, 52025), but their control ids
// run the other way (40003, 40002).
inline constexpr int kObjRowNameBox = 52024;
inline constexpr int kObjRowName = 50112;
inline constexpr int kObjRowSecondLineBox = 52025;
inline constexpr int kObjRowSecondLine = 50158;
inline constexpr int kObjRowTimeBox = 53251;
inline constexpr int kObjRowTime = 50114;
inline constexpr int kObjRowLineIndicator = 53307;
inline constexpr int kObjRowAlertBox = 53249;
inline constexpr int kObjRowAlert = 53245;
inline constexpr int kObjRowCallButton = 50156;
inline constexpr int kObjRowButton = 50145;

// Kind drop-down
inline constexpr int kObjKindArrow = 53438;
// There is a gap before the last item: missed is 53443, so subtracting 53439 gives 4 instead of
// position 3. The control ids have no gap.
inline constexpr int kObjKindItemAll = 53439;
inline constexpr int kObjKindItemOutgoing = 53440;
inline constexpr int kObjKindItemIncoming = 53441;
inline constexpr int kObjKindItemMissed = 53443;

// Line drop-down; 53459 is also the template for slots beyond the eighth
inline constexpr int kObjLineArrow = 53456;
inline constexpr int kObjLineItemAll = 53458;
inline constexpr int kObjLineItem1 = 53459;
inline constexpr int kObjLineItem2 = 53460;
inline constexpr int kObjLineItem3 = 53461;
inline constexpr int kObjLineItem4 = 53462;
inline constexpr int kObjLineItem5 = 53463;
inline constexpr int kObjLineItem6 = 53464;
inline constexpr int kObjLineItem7 = 53465;
inline constexpr int kObjLineItem8 = 53466;
// Inclusive bounds of the fixed slots: 53466 - 53459 + 1 = 8, the same as kLineSlotCount. The
// three have to change together.
inline constexpr int kObjLineItemFirst = kObjLineItem1;
inline constexpr int kObjLineItemLast = kObjLineItem8;

// Detail view
inline constexpr int kObjDetailView = 53477;
inline constexpr int kObjDetailContent = 53514;
inline constexpr int kObjDetailAvatar = 53478;
inline constexpr int kObjDetailName = 53479;
inline constexpr int kObjDetailPresence = 53481;
inline constexpr int kObjDetailDate = 53512;
inline constexpr int kObjDetailTextRow = 53482;
// Time, kind and duration are numbered 53485, 53483 and 53484 here, but 53501, 53500 and 53499 as
// controls, so no fixed offset links the two sets.
inline constexpr int kObjDetailTime = 53485;
inline constexpr int kObjDetailCallKind = 53483;
inline constexpr int kObjDetailDuration = 53484;
inline constexpr int kObjDetailButtonRow = 53486;
inline constexpr int kObjDetailAddContact = 53487;
inline constexpr int kObjDetailChat = 53488;
inline constexpr int kObjDetailCall = 53489;
inline constexpr int kObjDetailSplitCall = 53509;
inline constexpr int kObjDetailVistrel = 54010;
inline constexpr int kObjDetailBlankPane = 53515;
inline constexpr int kObjDetailBlankPicture = 53516;
inline constexpr int kObjDetailBlankText = 53518;

// List box layout
inline constexpr int kObjListBox = 53338;

// ---------------------------------------------------------------------------
// Control ids (also the command ids the controls report)
inline constexpr int kIdTabRoot = 50090;

// Panel
inline constexpr int kIdKindFilterButton = 53452;
inline constexpr int kIdLineFilterButton = 53453;
inline constexpr int kIdDialpadButton = 53405;
inline constexpr int kIdEmptyView = 53195;
inline constexpr int kIdEmptyTitleBox = 53217;
inline constexpr int kIdEmptyTitle = 53213;
inline constexpr int kIdEmptySubtitleBox = 53219;
inline constexpr int kIdEmptySubtitle = 53211;
inline constexpr int kIdListContainer = 50100;
inline constexpr int kIdScrollBox = 53181;

// Dial pad; "0" is 53401 and "*" 53402, out of keypad order
inline constexpr int kIdDialpadContainer = 53406;
inline constexpr int kIdDialpadClose = 53423;
inline constexpr int kIdNumberField = 53404;
inline constexpr int kIdBackspaceKey = 53424;
// Digits 1 to 9 are consecutive, so id - kIdKey1 + 1 gives the digit: 53396 - 53392 + 1 = 5. For
// zero the same sum gives 10, so zero, star and pound need cases of their own.
inline constexpr int kIdKey1 = 53392;
inline constexpr int kIdKey2 = 53393;
inline constexpr int kIdKey3 = 53394;
inline constexpr int kIdKey4 = 53395;
inline constexpr int kIdKey5 = 53396;
inline constexpr int kIdKey6 = 53397;
inline constexpr int kIdKey7 = 53398;
inline constexpr int kIdKey8 = 53399;
inline constexpr int kIdKey9 = 53400;
inline constexpr int kIdKeyZero = 53401;
inline constexpr int kIdKeyStar = 53402;
inline constexpr int kIdKeyPound = 53403;
// Inclusive bounds that cover the twelve keys, 53392 to 53403. The number field follows at 53404,
// so a bound that is off by one would take it for a key.
inline constexpr int kIdKeypadFirst = kIdKey1;
inline constexpr int kIdKeypadLast = kIdKeyPound;
inline constexpr int kIdDialpadCallButton = 53427;

// Row
inline constexpr int kIdRow = 50109;
inline constexpr int kIdRowKindIndicator = 50116;
inline constexpr int kIdRowAvatarBox = 53091;
inline constexpr int kIdRowAvatar = 53073;
// The two row boxes sit right after kCmdDelete (40001). Controls report their ids as commands, so
// these numbers must stay distinct from the command ids.
inline constexpr int kIdRowNameBox = 40003;
inline constexpr int kIdRowName = 50113;
inline constexpr int kIdRowSecondLineBox = 40002;
inline constexpr int kIdRowSecondLine = 50159;
inline constexpr int kIdRowTimeBox = 53252;
inline constexpr int kIdRowTime = 50120;
inline constexpr int kIdRowLineIndicator = 53307;
inline constexpr int kIdRowAlertBox = 53250;
inline constexpr int kIdRowAlert = 53246;
inline constexpr int kIdRowCallButton = 50155;
inline constexpr int kIdRowButton = 50149;

// Kind drop-down items
inline constexpr int kIdKindItemAll = 53444;
// The items run without a gap in the order all, outgoing, incoming, missed, so id - kIdKindItemAll
// is the position: 53447 - 53444 = 3 for missed.
inline constexpr int kIdKindItemOutgoing = 53445;
inline constexpr int kIdKindItemIncoming = 53446;
inline constexpr int kIdKindItemMissed = 53447;

// Line drop-down items; item k (0 = all lines) reports kIdLineItemAll + k,
// up to kIdLineCommandLast for lines created beyond the eighth slot
inline constexpr int kIdLineItemAll = 53467;
inline constexpr int kIdLineItem1 = 53468;
inline constexpr int kIdLineItem2 = 53469;
inline constexpr int kIdLineItem3 = 53470;
inline constexpr int kIdLineItem4 = 53471;
inline constexpr int kIdLineItem5 = 53472;
inline constexpr int kIdLineItem6 = 53473;
inline constexpr int kIdLineItem7 = 53474;
inline constexpr int kIdLineItem8 = 53475;
// The last id is kIdLineItemAll + 100, so the range has room for 100 lines. Above the eighth slot
// it also spans the detail view's control ids: 53467 + 26 = 53493 is kIdDetailAddContact too. The
// number alone does not tell such controls apart.
inline constexpr int kIdLineCommandLast = 53567;

// Detail view
inline constexpr int kIdDetailContent = 53519;
inline constexpr int kIdDetailAvatar = 53496;
inline constexpr int kIdDetailName = 53497;
inline constexpr int kIdDetailPresence = 53498;
inline constexpr int kIdDetailDate = 53513;
inline constexpr int kIdDetailTime = 53501;
inline constexpr int kIdDetailCallKind = 53500;
inline constexpr int kIdDetailDuration = 53499;
inline constexpr int kIdDetailAddContact = 53493;
inline constexpr int kIdDetailChat = 53494;
inline constexpr int kIdDetailCall = 53495;
inline constexpr int kIdDetailSplitCall = 53511;
inline constexpr int kIdDetailVistrel = 54013;
inline constexpr int kIdDetailBlankPane = 53520;

// ---------------------------------------------------------------------------
// Pictures and colours (entries of the bundle's pic section)
// Colours
inline constexpr int kPicColorWhite = 20034;
// Colours share one number space with the pictures, so a new colour needs a number no picture
// uses.
inline constexpr int kPicColorLightGray = 53205;
inline constexpr int kPicColorYellow = 53210;
inline constexpr int kPicColorRed = 53214;
inline constexpr int kPicColorPaleGray = 53306;

// Tab icons
inline constexpr int kPicTabIcon = 53226;
inline constexpr int kPicDockedIcon = 53305;
inline constexpr int kPicDockedIconSpare = 53189;
inline constexpr int kPicDockedIconDark = 54009;
inline constexpr int kPicTabIconLight = 55000;

// Rows
inline constexpr int kPicAvatarPlaceholder = 20072;
inline constexpr int kPicRowCallButton = 53182;
inline constexpr int kPicRowCallButtonNoArrow = 53186;
inline constexpr int kPicCallDisabledError = 53190;
inline constexpr int kPicRowNormalBackground = 50151;
inline constexpr int kPicRowSelectedBackground = 50152;
inline constexpr int kPicCallMissed = 53220;
inline constexpr int kPicCallIncoming = 53238;
inline constexpr int kPicCallOutgoing = 53240;
// The number block does not reveal the variant: dark pictures are found among both 54xxx and
// 56xxx, and 56024 to 56027 are high-contrast ones.
inline constexpr int kPicCallOutgoingDark = 56023;
inline constexpr int kPicAlertMarker = 53248;

// Line indicators (there is no entry 53320)
inline constexpr int kPicLine1Normal = 53308;
inline constexpr int kPicLine2Normal = 53310;
inline constexpr int kPicLine3Normal = 53312;
inline constexpr int kPicLine4Normal = 53314;
inline constexpr int kPicLine5Normal = 53316;
inline constexpr int kPicLine6Normal = 53318;
inline constexpr int kPicLine7Normal = 53321;
inline constexpr int kPicLine8Normal = 53323;
inline constexpr int kPicLine1Highlight = 53309;
inline constexpr int kPicLine2Highlight = 53311;
inline constexpr int kPicLine3Highlight = 53313;
inline constexpr int kPicLine4Highlight = 53315;
inline constexpr int kPicLine5Highlight = 53317;
inline constexpr int kPicLine6Highlight = 53319;
inline constexpr int kPicLine7Highlight = 53322;
inline constexpr int kPicLine8Highlight = 53324;
inline constexpr int kPicLineUnknown = 53326;

// Presence; the skins switch the first four
inline constexpr int kPicPresenceAvailable = 53233;
// The order available, away, busy, offline is not kept by every set. The kPicAccess pictures start
// with offline and end with available, so an offset that fits one state there fails for another:
// 53256 - 53233 = 23, but 53253 - 53236 = 17.
inline constexpr int kPicPresenceAway = 53234;
inline constexpr int kPicPresenceBusy = 53235;
inline constexpr int kPicPresenceOffline = 53236;
inline constexpr int kPicAccessOffline = 53253;
inline constexpr int kPicAccessIdle = 53254;
inline constexpr int kPicAccessDnd = 53255;
inline constexpr int kPicAccessAvailable = 53256;
inline constexpr int kPicDistinctAvailable = 53522;
inline constexpr int kPicDistinctAway = 53523;
inline constexpr int kPicDistinctDnd = 53524;
inline constexpr int kPicDistinctOffline = 53525;
inline constexpr int kPicSprellOnACall = 53346;
inline constexpr int kPicSprellInAMeeting = 53347;
inline constexpr int kPicAvatarInitialActiveBg = 53348;
inline constexpr int kPicSprellAvailable = 54000;
inline constexpr int kPicSprellAway = 54001;
inline constexpr int kPicSprellDnd = 54002;
inline constexpr int kPicSprellOffline = 54003;
inline constexpr int kPicAvatarSpace32 = 54004;
inline constexpr int kPicSprellPresenting = 54005;
inline constexpr int kPicSprellOutOfOffice = 54006;

// Buttons not tied to one view
inline constexpr int kPicHistoryPushButton = 20296;
inline constexpr int kPicHistoryUpArrow = 20315;
inline constexpr int kPicHistoryDownArrow = 20316;
inline constexpr int kPicCommonPushButton = 40044;

// Panel and drop-downs
inline constexpr int kPicFilterArrow = 53448;
inline constexpr int kPicDialpadButton = 53426;
inline constexpr int kPicEmptyTab = 53242;
inline constexpr int kPicDropDownListBg = 53343;
inline constexpr int kPicScrollBar = 53344;
inline constexpr int kPicScrollBarDark = 54007;
inline constexpr int kPicDropDownBox = 53349;
inline constexpr int kPicPopupFrame = 53433;
inline constexpr int kPicPopoverArrow = 53434;
inline constexpr int kPicListItemBg = 53435;
inline constexpr int kPicListItemBgHighContrast = 54015;
inline constexpr int kPicDropDownBoxDark = 56012;
inline constexpr int kPicPopupFrameDark = 56017;
inline constexpr int kPicPopoverArrowDark = 56018;
inline constexpr int kPicListItemBgDark = 56019;

// Dial pad
inline constexpr int kPicKey1 = 53407;
// Key pictures follow the order of the control ids, zero before star, so each is its control id
// plus 15: key 2 is 53393 + 15 = 53408.
inline constexpr int kPicKey2 = 53408;
inline constexpr int kPicKey3 = 53409;
inline constexpr int kPicKey4 = 53410;
inline constexpr int kPicKey5 = 53411;
inline constexpr int kPicKey6 = 53412;
inline constexpr int kPicKey7 = 53413;
inline constexpr int kPicKey8 = 53414;
inline constexpr int kPicKey9 = 53415;
inline constexpr int kPicKeyZero = 53416;
inline constexpr int kPicKeyStar = 53417;
inline constexpr int kPicKeyPound = 53418;
inline constexpr int kPicDialpadCall = 53419;
inline constexpr int kPicBackspace = 53420;
inline constexpr int kPicDialpadClose = 53421;
// The twelve high-contrast keys keep the normal order at a distance of 1594: 53407 + 1594 = 55001
// and 53418 + 1594 = 55012. Backspace is 1593 away, so the sum stops at the pound key.
inline constexpr int kPicKey1HighContrast = 55001;
inline constexpr int kPicKey2HighContrast = 55002;
inline constexpr int kPicKey3HighContrast = 55003;
inline constexpr int kPicKey4HighContrast = 55004;
inline constexpr int kPicKey5HighContrast = 55005;
inline constexpr int kPicKey6HighContrast = 55006;
inline constexpr int kPicKey7HighContrast = 55007;
inline constexpr int kPicKey8HighContrast = 55008;
inline constexpr int kPicKey9HighContrast = 55009;
inline constexpr int kPicKeyZeroHighContrast = 55010;
inline constexpr int kPicKeyStarHighContrast = 55011;
inline constexpr int kPicKeyPoundHighContrast = 55012;
inline constexpr int kPicBackspaceHighContrast = 55013;
inline constexpr int kPicDialpadCloseHighContrast = 55014;
inline constexpr int kPicDialpadButtonHighContrast = 55015;
// The dark keys lie 2593 above the normal ones, up to pound at 53418 + 2593 = 56011. The call,
// close, dial pad and backspace pictures follow no common offset.
inline constexpr int kPicKey1Dark = 56000;
inline constexpr int kPicKey2Dark = 56001;
inline constexpr int kPicKey3Dark = 56002;
inline constexpr int kPicKey4Dark = 56003;
inline constexpr int kPicKey5Dark = 56004;
inline constexpr int kPicKey6Dark = 56005;
inline constexpr int kPicKey7Dark = 56006;
inline constexpr int kPicKey8Dark = 56007;
inline constexpr int kPicKey9Dark = 56008;
inline constexpr int kPicKeyZeroDark = 56009;
inline constexpr int kPicKeyStarDark = 56010;
inline constexpr int kPicKeyPoundDark = 56011;
inline constexpr int kPicDialpadCallDark = 56013;
inline constexpr int kPicDialpadCloseDark = 56014;
inline constexpr int kPicDialpadButtonDark = 56015;
inline constexpr int kPicBackspaceDark = 56016;

// Detail view
inline constexpr int kPicDetailChat = 53490;
// Pictures run chat, call, add contact, whereas the matching controls run add contact, chat, call;
// map them one by one.
inline constexpr int kPicDetailCall = 53491;
inline constexpr int kPicDetailAddContact = 53492;
inline constexpr int kPicDetailSplitCall = 53510;
inline constexpr int kPicVistrel = 54011;
inline constexpr int kPicVistrelDark = 54012;
inline constexpr int kPicSelfAvatarOutline100 = 53502;
inline constexpr int kPicPresenceInAMeeting100 = 53503;
inline constexpr int kPicPresenceOnACall100 = 53504;
inline constexpr int kPicAvatarSpace100 = 53505;
inline constexpr int kPicPresencePresenting100 = 53506;
inline constexpr int kPicPresenceDoNotDisturb100 = 53507;
inline constexpr int kPicPresenceOutOfOffice100 = 53508;
inline constexpr int kPicSelfAvatar100 = 53521;
inline constexpr int kPicAvatar100 = 54016;
inline constexpr int kPicBlankView = 53517;
inline constexpr int kPicBlankViewDark = 54008;
inline constexpr int kPicDetailChatDark = 56020;
inline constexpr int kPicDetailSplitCallDark = 56021;
inline constexpr int kPicDetailAddContactDark = 56022;
inline constexpr int kPicDetailCallHighContrast = 56024;
inline constexpr int kPicDetailAddContactHighContrast = 56025;
inline constexpr int kPicDetailChatHighContrast = 56026;
inline constexpr int kPicDetailSplitCallHighContrast = 56027;

// ---------------------------------------------------------------------------
// Strings (string table and overlay message ids)
inline constexpr int kStrOrlimCall = 103;
inline constexpr int kStrCalls = 104;
// Each confirmation has two texts, a question and a warning: 105 and 106 for several entries, 347
// and 348 for one.
inline constexpr int kStrConfirmDeleteMany = 105;
inline constexpr int kStrDeleteManyNotRecoverable = 106;
inline constexpr int kStrUnknownLine = 107;
inline constexpr int kStrDoNotShowAgain = 108;
inline constexpr int kStrFor = 109;
// The days are consecutive from Sunday, so a weekday counted from Sunday as 0, as in tm_wday, can
// be added directly: Wednesday is 110 + 3 = 113.
inline constexpr int kStrSunday = 110;
inline constexpr int kStrMonday = 111;
inline constexpr int kStrTuesday = 112;
inline constexpr int kStrWednesday = 113;
inline constexpr int kStrThursday = 114;
inline constexpr int kStrFriday = 115;
inline constexpr int kStrSaturday = 116;
inline constexpr int kStrIncomingUnused = 117;  // the code reads 358
inline constexpr int kStrOutgoingUnused = 118;  // the code reads 357
inline constexpr int kStrCallBackOnCurrentLine = 119;
inline constexpr int kStrNoRecentCalls = 120;
inline constexpr int kStrLineNotAvailable = 121;
inline constexpr int kStrAllLines = 122;
inline constexpr int kStrConference = 123;
inline constexpr int kStrUnknown = 124;
inline constexpr int kStrAddToContacts = 125;
inline constexpr int kStrMissedCallsBadge = 126;
inline constexpr int kStrYesterday = 344;
inline constexpr int kStrCannotDeleteSingleVoiceMessage = 345;
inline constexpr int kStrConfirmDeleteOne = 347;
inline constexpr int kStrDeleteOneNotRecoverable = 348;
// MenuEventsManager loads this text as the label of the menu item it adds.
inline constexpr int kStrDelete = 355;
// The four kind texts have the same order as the drop-down's control ids, so incoming is 356 +
// (53446 - 53444) = 358.
inline constexpr int kStrAll = 356;
inline constexpr int kStrOutgoing = 357;
inline constexpr int kStrIncoming = 358;
inline constexpr int kStrMissed = 359;
// The format takes an integer and then a string; a translation that swaps them would break plain
// printf-style formatting.
inline constexpr int kStrLineLabel = 360;  // "Line%d: %s"
inline constexpr int kStrLineShort = 361;  // "Line%d"
inline constexpr int kStrToday = 362;

// ---------------------------------------------------------------------------
// Command ids
inline constexpr int kCmdPlaceCall = 32780;
// Command ids have to fit in 16 bits, as they travel in one word of the Windows command message
// and in the trace functions' controlId.
inline constexpr int kCmdPlaceVideoCall = 32781;
inline constexpr int kCmdSendInstantMessage = 32782;
inline constexpr int kCmdViewContactInfo = 32783;
inline constexpr int kCmdMenuDelete = 32784;  // sent by the panel's Delete key; deletion runs on kCmdDelete
inline constexpr int kCmdStartConference = 32785;
inline constexpr int kCmdConferenceWith = 32786;
inline constexpr int kCmdEditNumber = 32805;
inline constexpr int kCmdAddVideo = 32810;
inline constexpr int kCmdConversationConferenceWith = 32815;
inline constexpr int kCmdParticipantCall = 32826;
inline constexpr int kCmdParticipantJoin = 32831;
inline constexpr int kCmdParticipantRemove = 32832;
inline constexpr int kCmdTransfer = 32906;
// MenuEventsManager sends this to the tab manager when its item is chosen.
inline constexpr int kCmdDelete = 40001;

// ---------------------------------------------------------------------------
// Window messages and notification codes
inline constexpr unsigned kMsgCreate = 0x0001;
// The values from create to mouse leave are those of Windows itself and are fixed.
inline constexpr unsigned kMsgDestroy = 0x0002;
inline constexpr unsigned kMsgSize = 0x0005;
inline constexpr unsigned kMsgContextMenu = 0x007B;
inline constexpr unsigned kMsgKeyDown = 0x0100;
inline constexpr unsigned kMsgMouseLeave = 0x02A3;
// A notification code, not a message: it arrives inside a command message, and as a message number
// 0x0300 would mean something else.
inline constexpr unsigned kNotifyEditChange = 0x0300;
inline constexpr unsigned kMsgToolkitPaint = 0x0318;
inline constexpr unsigned kMsgListSelectionChanged = 0x0727;
// From here on the numbers lie above 0x8000, where Windows leaves messages to applications, so
// they cannot clash with system ones.
inline constexpr unsigned kMsgSetAccessibleText = 0x8133;
inline constexpr unsigned kMsgSetTooltip = 0x8134;
inline constexpr unsigned kMsgSetTextColor = 0x8139;
inline constexpr unsigned kMsgGetScrollState = 0x8140;
inline constexpr unsigned kMsgScrollPositionChanged = 0x8145;
inline constexpr unsigned kMsgDpiChanged = 0x8150;
inline constexpr unsigned kMsgDropDownClosed = 0x820B;
// Toolkit notifications the panel swallows without acting on them
inline constexpr unsigned kMsgPanelSwallowedA = 0x8BC2;
inline constexpr unsigned kMsgPanelSwallowedB = 0x8BC5;
inline constexpr unsigned kMsgPanelSwallowedC = 0x8BC6;
// Private to the panel: lay out the empty-state text once pending layout is done
inline constexpr unsigned kMsgRefreshEmptyState = 0x2E2F;

// Message numbers of UI-action trace records
inline constexpr int kTraceKindFilterSelected = 35781;
inline constexpr int kTraceLineFilterSelected = 35782;

// Keys and characters
inline constexpr unsigned kCharReturn = 13;
inline constexpr unsigned kCharSpace = 32;
// Virtual-key codes, not characters: 38 as a character is an ampersand, and 0x2E is a full stop.
// Compare them with key-down messages, and the kChar values with character messages.
inline constexpr unsigned kVkUp = 38;
inline constexpr unsigned kVkDown = 40;
inline constexpr unsigned kVkDelete = 0x2E;

// ---------------------------------------------------------------------------
// Style bits and text formats used by the layouts
inline constexpr unsigned kStyleVisible = 0x10000000;
inline constexpr unsigned kStyleTabStop = 0x00010000;
inline constexpr unsigned kStyleEditAutoHScroll = 0x00000080;
// An extended style, kept in a separate word from the three above. In the ordinary style word the
// same bit has another meaning.
inline constexpr unsigned kExStyleLayoutRtl = 0x00400000;

inline constexpr unsigned kTextFormatTopLeft = 0x0;
// As DrawText flags this is 0x800 (ampersands drawn literally) + 0x20 (single line) + 0x4
// (vertically centred). The ellipsis form adds 0x8000, which shortens text that is too long.
inline constexpr unsigned kTextFormatSingleLine = 0x824;
inline constexpr unsigned kTextFormatSingleLineEllipsis = 0x8824;
// Combines 0x8000 end ellipsis, 0x800, 0x10 word break and 0x1 horizontal centring, so the text
// may wrap over several lines.
inline constexpr unsigned kTextFormatWordBreakCentered = 0x8811;
inline constexpr unsigned kTextFormatRightMultiLine = 0x806;
inline constexpr unsigned kTextFormatCentered = 0x805;
inline constexpr unsigned kTextFormatCenteredWordEllipsis = 0x40805;
// kTextFormatCentered plus the single-line bit: 0x805 + 0x20 = 0x825.
inline constexpr unsigned kTextFormatCenteredSingleLine = 0x825;

// ---------------------------------------------------------------------------
// Design geometry at 100 % scale
inline constexpr int kRowHeight = 56;
// Like the row height, this is unscaled: at 150 % an item is 45 pixels high and a row 84. Scale
// before comparing with window coordinates.
inline constexpr int kDropDownItemHeight = 30;
inline constexpr int kDropDownTopInset = 14;
inline constexpr int kDropDownBottomInset = 16;
// Also the number of normal and of highlighted line pictures, so a ninth fixed slot would need a
// picture of each kind as well.
inline constexpr int kLineSlotCount = 8;

}  // namespace res
