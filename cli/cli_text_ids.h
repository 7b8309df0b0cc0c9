/*
 * Gives names to the numeric ids of texts, so that code can hand on an id and leave loading the
 * wording to the place that prints it. The terminal program's own texts lie between 6100 and 6181,
 * and the last group names ids from 105 to 1905. The groups follow use, not number, so a new id
 * must be compared with all of them to stay unique.
 */
#pragma once
// Ids of the texts the terminal program loads by name.
namespace tavix::cli::text_ids {

// Help: the program's and one per command.
inline constexpr int kHelpProgram = 6100;
// The help ids here run from 6100 to 6105, but the one for lan is 6150, among the LAN texts.
inline constexpr int kHelpPorts = 6101;
inline constexpr int kHelpSearch = 6102;
inline constexpr int kHelpIdentify = 6103;
inline constexpr int kHelpUpdate = 6104;
inline constexpr int kHelpHistory = 6105;

// Usage errors.
inline constexpr int kUnknownCommand = 6110;
// The parser names the option without its inline value.
inline constexpr int kUnknownOption = 6111;
inline constexpr int kOptionNeedsValue = 6112;
inline constexpr int kBadLanguage = 6113;
// The parser's argument for this error is the full command name, such as "bus get".
inline constexpr int kPortMissing = 6114;
inline constexpr int kBadPort = 6115;
inline constexpr int kBadMode = 6116;
inline constexpr int kPasswordFileWithoutBootstrap = 6117;
// The parser passes an empty argument with this error, as there is no word to name.
inline constexpr int kNoCommand = 6118;
inline constexpr int kUnexpectedArgument = 6119;
inline constexpr int kNotAFolder = 6120;
inline constexpr int kSettingsUnreadable = 6121;
inline constexpr int kPasswordFileUnreadable = 6122;

// Failures of the commands.
inline constexpr int kWrongServicePassword = 6123;
inline constexpr int kComLeadsNowhere = 6124;
inline constexpr int kCannotOpenPort = 6125;
inline constexpr int kPortInUse = 6126;
inline constexpr int kNotASerialPort = 6127;
// The bus commands fill this text with two strings, the COM name and then the path, so its wording
// must fit both in that order.
inline constexpr int kNoDeviceAnswers = 6128;
inline constexpr int kNothingFound = 6129;
inline constexpr int kUpdateCancelled = 6130;
inline constexpr int kAlreadyCurrent = 6131;
inline constexpr int kNoUsableFirmware = 6132;
inline constexpr int kNoFactoryDefaultsUpdate = 6133;
inline constexpr int kUpdateFailed = 6134;
inline constexpr int kNotUpdateableHere = 6135;
// The number jumps from 6135 because 6136 to 6139 belong to the labels further down.
inline constexpr int kNoFreeComNumber = 6140;

// Where and why an update stopped, after its failure line.
inline constexpr int kStoppedNoFirmware = 6170;
inline constexpr int kStoppedNotACableUpdate = 6171;
inline constexpr int kStoppedNoChannel = 6172;
inline constexpr int kStoppedBootLoader = 6173;
inline constexpr int kStoppedStub = 6174;
inline constexpr int kStoppedReopen = 6175;
inline constexpr int kStoppedSection = 6176;
inline constexpr int kStoppedBlock = 6177;
inline constexpr int kStoppedAtAddress = 6178;
// From here the ids name the cause of a stop; those before it name the place or step.
inline constexpr int kCauseNoAnswer = 6179;
inline constexpr int kCauseRefused = 6180;
inline constexpr int kCauseImageUnusable = 6181;

// The LAN commands and PORT IP:a.b.c.d.
inline constexpr int kHelpLan = 6150;
inline constexpr int kLanNeedsCommand = 6151;
inline constexpr int kBadMac = 6152;
inline constexpr int kBadIpv4 = 6153;
inline constexpr int kBadDhcp = 6154;
inline constexpr int kBadAdapterName = 6155;
inline constexpr int kMacMissing = 6156;
// The parser reports this when lan set has a MAC address but no field to change.
inline constexpr int kNothingToSet = 6157;
inline constexpr int kLanSetNotConfirmed = 6158;
inline constexpr int kLanAdapterNotFound = 6159;
inline constexpr int kLanSocketNotOpened = 6160;
inline constexpr int kLanResetDeclined = 6161;
inline constexpr int kLanResetNotSent = 6162;
inline constexpr int kNoAdapterAnswers = 6163;
inline constexpr int kNoUpdateOverLan = 6164;

// Labels of the device output.
inline constexpr int kPathLabel = 6136;
inline constexpr int kBootIdLabel = 6137;
inline constexpr int kUpdateAvailableLabel = 6138;
inline constexpr int kNoHistory = 6139;

// Texts of the program's own string table used here.
inline constexpr int kYes = 105;
inline constexpr int kNo = 106;
inline constexpr int kColumnType = 1001;
inline constexpr int kColumnName = 1002;
inline constexpr int kColumnAccess = 1003;
inline constexpr int kColumnSerial = 1004;
inline constexpr int kColumnVersion = 1005;
// The column ids skip 1006, so an id cannot be worked out from a column's position.
inline constexpr int kColumnAvailable = 1007;
inline constexpr int kUpdateDone = 1207;
inline constexpr int kSearchLabel = 1300;
inline constexpr int kPasswordPrompt = 1315;
inline constexpr int kStartingUpdate = 1317;
inline constexpr int kNoTransportChosen = 1903;
inline constexpr int kConfirmBootstrap = 1904;
inline constexpr int kConfirmUpdateWithDefaults = 1905;

}  // namespace tavix::cli::text_ids
