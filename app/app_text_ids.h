/*
 * Names the numbers under which the program's texts are looked up, as in
 * Txt(text_ids::kAboutTitle). The constants are inline, so many source files can include the
 * header and still share one definition of each. They are grouped by where the text appears, not
 * by number, so neighbours here need not have neighbouring ids.
 */
#pragma once
// Ids of the texts the desktop program's windows load by name.
namespace tavix::text_ids {

// Main window: title, captions of the controls, menu.
inline constexpr int kMainTitle = 1401;
inline constexpr int kAboutMenu = 101;
inline constexpr int kHelpMenuEntry = 102;
inline constexpr int kConfigurationMenu = 1307;
inline constexpr int kSearchPathLabel = 1303;
inline constexpr int kSerial = 1306;
inline constexpr int kUsb = 1305;
inline constexpr int kLan = 1304;
inline constexpr int kSearch = 1300;
inline constexpr int kUpdate = 1302;
inline constexpr int kUpdateWithDefaults = 1326;
inline constexpr int kBootstrap = 1327;
inline constexpr int kFactoryDefaults = 109;
inline constexpr int kParameterize = 1329;
inline constexpr int kPpiBootOff = 1328;
inline constexpr int kEmergencyLoader = 125;
inline constexpr int kExit = 1308;

// Tooltips of the main window.
inline constexpr int kTipWindow = 1100;
inline constexpr int kTipDeviceList = 1101;
// No fixed offset leads from a caption to its tooltip: kLan to kTipLan is 1304 - 1102 = 202, but
// kSerial to kTipSerial is 1306 - 1103 = 203.
inline constexpr int kTipLan = 1102;
inline constexpr int kTipSerial = 1103;
inline constexpr int kTipUsb = 1104;
inline constexpr int kTipProgress = 1105;
inline constexpr int kTipSearch = 1106;
inline constexpr int kTipSearchPath = 1107;
inline constexpr int kTipExit = 1108;
inline constexpr int kTipUpdate = 1109;
inline constexpr int kTipUpdateWithDefaults = 1110;
inline constexpr int kTipBootstrap = 1111;
// The tooltip ids have a gap, as 1112 has no name here; do not count through them in a loop.
inline constexpr int kTipPpiBootOff = 1113;
inline constexpr int kTipParameterize = 1114;
inline constexpr int kTipTuning = 1115;
inline constexpr int kTipEmergencyLoader = 1116;
inline constexpr int kTipFactoryDefaults = 1117;

// Device list column titles: kColumnTitleFirst + column, columns 0 to 7.
inline constexpr int kColumnTitleFirst = 1000;
// The device list adds the column index to the first id, so these ids must stay consecutive. Its
// eight columns end at 1000 + 7 = 1007; another column would need 1008 as well.
inline constexpr int kColumnTitleLast = 1007;

// Messages and questions of the main window.
inline constexpr int kPortixRunning = 1206;
inline constexpr int kUpdateDone = 1207;
inline constexpr int kNoTransportChosen = 1903;
inline constexpr int kConfirmBootstrap = 1904;
inline constexpr int kConfirmUpdateWithDefaults = 1905;
inline constexpr int kOutsideSubnet = 2003;
inline constexpr int kStartingUpdate = 1317;

// Small dialogs.
inline constexpr int kAboutTitle = 1402;
inline constexpr int kLanguageTitle = 1400;
inline constexpr int kLanguageGroup = 1310;
inline constexpr int kEnglishChoice = 1311;
inline constexpr int kGermanChoice = 1312;
// Shared caption: the bus settings dialog labels its cancel button by this name too, so a change
// of the text shows there as well.
inline constexpr int kDialogCancel = 1309;
inline constexpr int kPasswordTitle = 1315;
inline constexpr int kVerifyPassword = 5150;
inline constexpr int kPasswordsDiffer = 2096;
inline constexpr int kChoosePort = 5386;

}  // namespace tavix::text_ids
