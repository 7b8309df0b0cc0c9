// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Texts that are shown the same whatever language the user chose: diagnostic
// messages kept in the wording the service technicians know, fixed captions of the
// dialogs, and output formats. Every translatable text lives in resources/strings.tsv
// and is loaded with tavix::LoadText(id).

namespace tavix::fixed {

// ---- Diagnostic messages (message boxes, never translated) ----

// Message box when a datagram socket cannot be created for a reason other than a missing
// network; %d is the socket error.
inline constexpr char kUdpSocketOpenError[] = "Error CUDPSocket::Open socket:%d";

// Message box when the preparation datagram of a LAN adapter's update cannot be sent;
// %d is the socket error.
inline constexpr char kWinsockError[] = "Winsock Fehler: %d";
// Message boxes when the restart of the USB cable fails (both, one after the other).
inline constexpr char kUsbRestartDisableError[] = "Fehler beim USBRestart() Disable";
inline constexpr char kUsbRestartEnableError[] = "Fehler beim USBRestart() Enable";
// The service commands' diagnostics: the Tuning dialog's exchanges, the error report
// without a device, the factory configuration of the Wren mode switch, and PPI boot off
// on a serial port.
inline constexpr char kTuningNoDeviceParameters[] = "Tuning GetParameters malfunction";
inline constexpr char kTuningNoDeviceReset[] = "Tuning GetParameters Fehlfunktion";
inline constexpr char kTuningNoDeviceWren[] = "Tuning OnWren Fehlfunktion";
inline constexpr char kTuningSendQueryFailed[] = "Tuning Parameter !send1";
inline constexpr char kTuningReceiveQueryFailed[] = "Tuning Parameter !recv1";
inline constexpr char kTuningSendWriteFailed[] = "Tuning Parameter !send";
inline constexpr char kTuningReceiveWriteFailed[] = "Tuning Parameter !recv";
inline constexpr char kErrorReportNoDevice[] = "GetErrorCode() malfunction";
inline constexpr char kFactoryConfigurationOk[] = "Werkseinstellung ok";
inline constexpr char kFactoryConfigurationNotOk[] = "Werkseinstellung NICHT ok";
inline constexpr char kPpiResetTriggered[] = "Reset ausgelöst";
inline constexpr char kPpiNak[] = "NAK";
inline constexpr char kPpiResetDone[] = "Reset ausgeführt";

// ---- Fixed captions, titles and labels ----

// OK buttons of the dialogs (the message boxes use the translated OK text).
inline constexpr char kOk[] = "OK";

// Help pop-up of the main window menu bar.
inline constexpr char kHelpMenu[] = "?";

// Tuning button of the main window and title of the Tuning dialog.
inline constexpr char kTuning[] = "Tuning";

// Program name and version in the about box.
inline constexpr char kAboutVersion[] = "Tavix V 1.14";

// About box button that shows the version history.
inline constexpr char kAboutInfoButton[] = "Info";

// Title of the version history viewer.
inline constexpr char kVersionTextTitle[] = "Versionstext";

// Cancel button of the Bootstrap password dialog, in both languages.
inline constexpr char kPasswordCancel[] = "Abbruch";

// First entry of the port chooser of PPI boot off.
inline constexpr char kPortChooserUsb[] = "USB";

// Entries COM1 to COM256 of the port chooser of PPI boot off; %d is the port number.
inline constexpr char kPortChooserComFormat[] = "COM%d";

// Serial number column for devices that are not LAN adapters; also the name column of a device
// without a name.
inline constexpr char kNoSerialNumber[] = "--------";

// Access-protection page: the header over the administrator's row, and the
// administrator's name, which the page shows and never changes.
inline constexpr char kAccessAdministrator[] = "Administrator";
inline constexpr char kAccessAdminName[] = "ADMIN";
// Internet/mail page: the mail group and the label of the SMTP server.
inline constexpr char kMailGroup[] = "Mail";
inline constexpr char kMailServer[] = "Server";
// ---- Output formats ----

// Firmware versions in the device list, e.g. 1.14.
inline constexpr char kVersionFormat[] = "%1d.%1d%1d";

// Progress bar text: percentage and label.
inline constexpr char kProgressFormat[] = "%5.1f %% %s ";

// Progress bar text while firmware is sent: percentage, label and address.
inline constexpr char kProgressAddressFormat[] = "%5.1f %% %s %06lXh ";

// Start of a version section in the version history viewer, before the version.
inline constexpr char kHistoryHeadFormat[] = "\n \nV ";

// Between version and date in the version history viewer.
inline constexpr char kHistoryDateSeparator[] = " - ";

// After the date of a version section in the version history viewer.
inline constexpr char kHistoryHeadEnd[] = "\n \n";

}  // namespace tavix::fixed
