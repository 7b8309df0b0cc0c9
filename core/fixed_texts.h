#pragma once

// Texts that are shown the same whatever language the user chose: diagnostic
// messages kept in the wording the service technicians know, fixed captions and
// list entries of the dialog layouts, and output formats. Every translatable text
// lives in resources/strings.tsv and is loaded with tavix::LoadText(id).

namespace tavix::fixed {

// ---- Diagnostic messages (message boxes, never translated) ----

// Message box when a datagram socket cannot be created for a reason other than a missing
// network; %d is the socket error.
inline constexpr char kUdpSocketOpenError[] = "Error CUDPSocket::Open socket:%d";

// Message box when the USB cable could not be switched off during its restart.
inline constexpr char kUsbRestartDisableFailed[] = "Fehler beim USBRestart() Disable";

// Message box when the USB cable could not be switched on again during its restart.
inline constexpr char kUsbRestartEnableFailed[] = "Fehler beim USBRestart() Enable";

// Message box when the Egret update cannot prepare its announcement datagram; %d is the socket
// error.
inline constexpr char kWinsockError[] = "Winsock Fehler: %d";

// Message box when the Tuning dialog asks for the error report without a selected device.
inline constexpr char kGetErrorCodeMalfunction[] = "GetErrorCode() malfunction";

// Message box when the Tuning dialog reads the options without a selected device.
inline constexpr char kTuningGetParametersMalfunction[] = "Tuning GetParameters malfunction";

// Message box on OK in the Tuning dialog when the options could not be requested from the
// cable.
inline constexpr char kTuningParameterSend1[] = "Tuning Parameter !send1";

// Message box on OK in the Tuning dialog when the cable did not return its options.
inline constexpr char kTuningParameterRecv1[] = "Tuning Parameter !recv1";

// Message box on OK in the Tuning dialog when the new options could not be sent.
inline constexpr char kTuningParameterSend[] = "Tuning Parameter !send";

// Message box on OK in the Tuning dialog when the cable did not confirm the new options.
inline constexpr char kTuningParameterRecv[] = "Tuning Parameter !recv";

// Message box when "Wren mode off" is pressed without a selected device.
inline constexpr char kTuningOnWrenMalfunction[] = "Tuning OnWren Fehlfunktion";

// Message box when "send reset to cable" is pressed without a selected device.
inline constexpr char kTuningSendResetMalfunction[] = "Tuning GetParameters Fehlfunktion";

// Message box after "Wren mode off" wrote the factory configuration and the firmware started
// again.
inline constexpr char kFactoryImageOk[] = "Werkseinstellung ok";

// Message box after "Wren mode off" wrote the factory configuration but the firmware did not
// start.
inline constexpr char kFactoryImageNotOk[] = "Werkseinstellung NICHT ok";

// Message box of PPI boot off on a COM port when the cable answered the probe.
inline constexpr char kPpiResetTriggered[] = "Reset ausgelöst";

// Message box of PPI boot off on a COM port when the cable refused the probe.
inline constexpr char kPpiNak[] = "NAK";

// Message box of PPI boot off on a COM port when the cable restarted and greeted.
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

// Name column of the device row added for an adapter waiting in its emergency loader.
inline constexpr char kEmergencyLoaderName[] = "Emergency-Loader";

// Serial number column for devices that are not LAN adapters; also the name column of a device
// without a name.
inline constexpr char kNoSerialNumber[] = "--------";

// A20 terminal check box of the Tuning dialog.
inline constexpr char kTuningA20Terminal[] = "A20-Terminal";

// Boot setting radio button "MPI" of the Tuning dialog.
inline constexpr char kTuningBootMpi[] = "MPI";

// Boot setting radio button for PPI multimaster of the Tuning dialog.
inline constexpr char kTuningBootPpiMultimaster[] = "PPIMultimaster (Modem)";

// Second button of "What do you want to parameterize?" for a Heron cable.
inline constexpr char kTeleServiceButton[] = "TELEService";

// Modem tab of the adapter parameter dialog.
inline constexpr char kTabModem[] = "Modem";

// GSM/ISDN/SMS tab of the adapter parameter dialog.
inline constexpr char kTabGsm[] = "GSM/ISDN/SMS";

// Internet/mail tab of the adapter parameter dialog.
inline constexpr char kTabInternetMail[] = "Internet/Mail";

// Column header of the administrator row on the access protection page.
inline constexpr char kAccessAdministratorHeader[] = "Administrator";

// Fixed administrator name on the access protection page.
inline constexpr char kAccessAdminName[] = "ADMIN";

// Mail account group of the internet/mail page.
inline constexpr char kMailGroup[] = "Mail";

// SMTP server label of the internet/mail page.
inline constexpr char kMailServerLabel[] = "Server";

// GSM group of the GSM/ISDN/SMS page.
inline constexpr char kGsmGroup[] = "GSM";

// SIM PIN label of the GSM/ISDN/SMS page.
inline constexpr char kGsmPinLabel[] = "PIN";

// Button of the GSM/ISDN/SMS page that lists the visible networks.
inline constexpr char kGsmProviderButton[] = "Provider";

// ISDN group of the GSM/ISDN/SMS page.
inline constexpr char kIsdnGroup[] = "ISDN";

// Analog modem group of the GSM/ISDN/SMS page.
inline constexpr char kAnalogModemGroup[] = "Analog Modem";

// GPRS group of the GSM/ISDN/SMS page.
inline constexpr char kGprsGroup[] = "GPRS";

// Access point host label of the GSM/ISDN/SMS page.
inline constexpr char kGprsApnServerLabel[] = "APN Server";

// SMS group of the GSM/ISDN/SMS page and the label of its mode list.
inline constexpr char kSmsGroup[] = "SMS";

// Buttons of the GSM/ISDN/SMS page that read the SMS centre number from the SIM card.
inline constexpr char kSmscButton[] = "< SMSC";

// Time server label of the GSM/ISDN/SMS page.
inline constexpr char kNtpServerLabel[] = "NTP-Server";

// Title of the network list dialog.
inline constexpr char kProviderDialogTitle[] = "Providerauswahl";

// Cancel button of the network list dialog.
inline constexpr char kProviderDialogCancel[] = "Abbrechen";

// First entry of the network list dialog.
inline constexpr char kProviderAutomatic[] = "Automatisch";

// Data bits shown on the serial parameters page.
inline constexpr char kDataBitsValue[] = "8";

// Stop bits shown on the serial parameters page.
inline constexpr char kStopBitsValue[] = "1";

// Labels of the eight bus parameter fields of the network page.
inline constexpr const char* const kBusParameterLabels[] = {
    "Tslot", "min Tsdr", "max Tsdr", "Tset",
    "Tqui", "GAP", "Retry Limit", "Ttr",
};

// ---- Fixed list entries (the index is what the device stores) ----

// Bus settings dialog, baud rate list after the translated "Automatic" and "From PC" entries
// (positions 2 to 12).
inline constexpr const char* const kBusBaudRates[] = {
    "9K6", "19K2", "187K5", "500K", "1M5", "45K45",
    "93K75", "750K", "3M", "6M", "12M",
};

// Highest station address lists of the bus settings dialog and the network page.
inline constexpr const char* const kHighestStationAddresses[] = {
    "15", "31", "63", "126",
};

// Profile list of the bus settings dialog.
inline constexpr const char* const kBusProfiles[] = {
    "MPI", "DP", "DP/FMS", "Standard",
};

// Protocol list of the bus settings dialog after the translated "Automatic" entry.
inline constexpr const char* const kBusProtocolVersions[] = {
    "V5.1", "V5.0",
};

// Boot setting list of the bus settings dialog after the translated "Automatic" entry.
inline constexpr const char* const kBusBootSettings[] = {
    "MPI/Profibus", "PPI MMaster",
};

// Network type list of the network page.
inline constexpr const char* const kNetTypes[] = {
    "MPI", "PROFIBUS",
};

// Profile list of the network page before the translated "Universal (DP/FMS)" entry.
inline constexpr const char* const kNetProfiles[] = {
    "MPI", "(Profibus) DP", "Standard",
};

// Transmission rate lists of the network page, rate index 0 to 11 (index 12 is the translated
// "Automatic").
inline constexpr const char* const kNetRates[] = {
    "9,6kBit", "19,2kBit", "187,5kBit", "500kBit", "1,5MBit", "45.45kBit",
    "93.75kBit", "NC Error", "750kBit", "3MBit", "6MBit", "12MBit",
};

// Transfer rate list of the serial parameters page.
inline constexpr const char* const kSerialRates[] = {
    "2400 Baud", "4800 Baud", "9600 Baud", "19,2kBaud",
    "38,4kBaud", "57,6kBaud", "115,2kBaud",
};

// Parity list of the serial parameters page.
inline constexpr const char* const kSerialParities[] = {
    "keine", "gerade", "???", "ungerade",
};

// ISDN switch type list of the GSM/ISDN/SMS page.
inline constexpr const char* const kIsdnTypes[] = {
    "AT&T 5ESS", "Northern Telecom DMS-100", "EuroISDN NET3 ", " ",
    "INS64", "US NI-1", "VN4",
};

// ISDN protocol list of the GSM/ISDN/SMS page (entry 1 is empty).
inline constexpr const char* const kIsdnProtocols[] = {
    "Modem Like", "", "V.120", "X.75",
    "ML-PPP", "SoftBonding", "HDLC", "CLEAR",
};

// Provider protocol lists of the GSM/ISDN/SMS page after the translated "NONE" entry (positions
// 1 to 4).
inline constexpr const char* const kProviderProtocols[] = {
    "TAP", "UCP", "GSM", "MAIL",
};

// Last entry of the provider character set lists of the GSM/ISDN/SMS page.
inline constexpr char kCharsetGsm7Bit[] = "GSM 7 Bit";

// Country list of the GSM/ISDN/SMS page; the stored value is the index (80 Germany, 222 United
// States).
inline constexpr const char* const kCountries[] = {
    "Afghanistan(AF)", "Albania(AL)", "Algeria(DZ)",
    "American Samoa(AS)", "Andorra(AD)", "Angola(AO)",
    "Anguilla(AI)", "Antarctica(AQ)", "Antigua and Barbuda(AG)",
    "Argentina(AR)", "Armenia(AM)", "Aruba(AW)",
    "Australia(AU)", "Austria(AT)", "Azerbaijan(AZ)",
    "Bahamas(BS)", "Bahrain(BH)", "Bangladesh(BD)",
    "Barbados(BB)", "Belarus(BY)", "Belgium(BE)",
    "Belize(BZ)", "Benin(BJ)", "Bermuda(BM)",
    "Bhutan(BT)", "Bolivia(BO)", "Bosnia and Herzegowina(BA)",
    "Botswana(BW)", "Bouvet Island(BV)", "Brazil(BR)",
    "British Indian Ocean Territory(IO)", "Brunei Darussalam(BN)", "Bulgaria(BG)",
    "Burkina Faso(BF)", "Burundi(BI)", "Cambodia(KH)",
    "Cameroon(CM)", "Canada(CA)", "Cape Verde(CV)",
    "Cayman Islands(KY)", "Central African Republic(CF)", "Chad(TD)",
    "Chile(CL)", "China(CN)", "Christmas Island(CX)",
    "Cocos (Keeling) Islands(CC)", "Colombia(CO)", "Comoros(KM)",
    "Congo(CG)", "Cook Islands(CK)", "Costa Rica(CR)",
    "Cote D'Ivoire(CI)", "Croatia(HR)", "Cuba(CU)",
    "Cyprus(CY)", "Czech Republic(CZ)", "Denmark(DK)",
    "Djibouti(DJ)", "Dominica(DM)", "Dominican Republic(DO)",
    "East Timor(TP)", "Ecuador(EC)", "Egypt(EG)",
    "El Salvador(SV)", "Equatorial Guinea(GQ)", "Eritrea(ER)",
    "Estonia(EE)", "Ethiopia(ET)", "Falkland Islands (Malvinas)(FK)",
    "Faroe Islands(FO)", "Fiji(FJ)", "Finland(FI)",
    "France(FR)", "France-Metropolitan(FX)", "French Guiana(GF)",
    "French Polynesia(PF)", "French Southern Territories(TF)", "Gabon(GA)",
    "Gambia(GM)", "Georgia(GE)", "Germany(DE)",
    "Ghana(GH)", "Gibraltar(GI)", "Greece(GR)",
    "Greenland(GL)", "Grenada(GD)", "Guadeloupe(GP)",
    "Guam(GU)", "Guatemala(GT)", "Guinea(GN)",
    "Guinea-Bissau(GW)", "Guyana(GY)", "Haiti(HT)",
    "Heard and Mc Donald Islands(HM)", "Honduras(HN)", "Hong Kong(HK)",
    "Hungary(HU)", "Iceland(IS)", "India(IN)",
    "Indonesia(ID)", "Iran(Islamic Republic of)(IR)", "Iraq(IQ)",
    "Ireland(IE)", "Israel(IL)", "Italy(IT)",
    "Jamaica(JM)", "Japan(JP)", "Jordan(JO)",
    "Kazakhstan(KZ)", "Kenya(KE)", "Kiribati(KI)",
    "Korea-Democratic People's Republic of(KP)", "Korea-Republic of(KR)", "Kuwait(KW)",
    "Kyrgyzstan(KG)", "Lao People's Democratic Republic(LA)", "Latvia(LV)",
    "Lebanon(LB)", "Lesotho(LS)", "Liberia(LR)",
    "Libyan Arab Jamahiriya(LY)", "Liechtenstein(LI)", "Lithuania(LT)",
    "Luxembourg(LU)", "Macau(MO)", "Macedonia-The Former Yugoslav Republic of(MK)",
    "Madagascar(MG)", "Malawi(MW)", "Malaysia(MY)",
    "Maldives(MV)", "Mali(ML)", "Malta(MT)",
    "Marshall Islands(MH)", "Martinique(MQ)", "Mauritania(MR)",
    "Mauritius(MU)", "Mayotte(YT)", "Mexico(MX)",
    "Micronesia(Federated States of)(FM)", "Moldova-Republic of(MD)", "Monaco(MC)",
    "Mongolia(MN)", "Montserrat(MS)", "Morocco(MA)",
    "Mozambique(MZ)", "Myanmar(MM)", "Namibia(NA)",
    "Nauru(NR)", "Nepal(NP)", "Netherlands(NL)",
    "Netherlands Antilles(AN)", "New Caledonia(NC)", "New Zealand(NZ)",
    "Nicaragua(NI)", "Niger(NE)", "Nigeria(NG)",
    "Niue(NU)", "Norfolk Island(NF)", "Northern Mariana Islands(MP)",
    "Norway(NO)", "Oman(OM)", "Pakistan(PK)",
    "Palau(PW)", "Panama(PA)", "Papua New Guinea(PG)",
    "Paraguay(PY)", "Peru(PE)", "Philippines(PH)",
    "Pitcairn(PN)", "Poland(PL)", "Portugal(PT)",
    "Puerto Rico(PR)", "Qatar(QA)", "Reunion(RE)",
    "Romania(RO)", "Russian Federation(RU)", "Rwanda(RW)",
    "St. Helena(SH)", "Saint Kitts and Nevis(KN)", "Saint Lucia(LC)",
    "St. Pierre and Miquelon(PM)", "Saint Vincent and the Grenadines(VC)", "Samoa(WS)",
    "San Marino(SM)", "Sao Tome and Principe(ST)", "Saudi Arabia(SA)",
    "Senegal(SN)", "Seychelles(SC)", "Sierra Leone(SL)",
    "Singapore(SG)", "Slovakia(SK)", "Slovenia(SI)",
    "Solomon Islands(SB)", "Somalia(SO)", "South Africa(ZA)",
    "South Georgia and the South Sandwich Islands(GS)", "Spain(ES)", "Sri Lanka(LK)",
    "Sudan(SD)", "Suriname(SR)", "Svalbard and Jan Mayen Islands(SJ)",
    "Swaziland(SZ)", "Sweden(SE)", "Switzerland(CH)",
    "Syrian Arab Republic(SY)", "Taiwan-Province of China(TW)", "Tajikistan(TJ)",
    "Tanzania-United Republic of(TZ)", "Thailand(TH)", "Togo(TG)",
    "Tokelau(TK)", "Tonga(TO)", "Trinidad and Tobago(TT)",
    "Tunisia(TN)", "Turkey(TR)", "Turkmenistan(TM)",
    "Turks and Caicos Islands(TC)", "Tuvalu(TV)", "Uganda(UG)",
    "Ukraine(UA)", "United Arab Emirates(AE)", "United Kingdom(UK)",
    "United States(US)", "United States Minor Outlying Islands(UM)", "Uruguay(UY)",
    "Uzbekistan(UZ)", "Vanuatu(VU)", "Vatican City State (Holy See)(VA)",
    "Venezuela(VE)", "Vietnam(VN)", "Virgin Islands (British)(VG)",
    "Virgin Islands (U.S.)(VI)", "Wallis and Futuna Islands(WF)", "Western Sahara(EH)",
    "Yemen(YE)", "Yugoslavia(YU)", "Zaire(ZR)",
    "Zambia(ZW)", "Zimbabwe(ZW)",
};

// ---- Output formats ----

// Firmware versions in the device list, e.g. 1.14.
inline constexpr char kVersionFormat[] = "%1d.%1d%1d";

// Progress bar text: percentage and label.
inline constexpr char kProgressFormat[] = "%5.1f %% %s ";

// Progress bar text while firmware is sent: percentage, label and address.
inline constexpr char kProgressAddressFormat[] = "%5.1f %% %s %06lXh ";

// Serial number column of LAN adapters.
inline constexpr char kLanSerialFormat[] = "%08ld";

// Short text entries of the error report.
inline constexpr char kErrorEntryFormat[] = "%8.8s";

// Error report line for an error code without a known text.
inline constexpr char kErrorCodeFormat[] = "%02Xh: ";

// Error report line for a raw error detail.
inline constexpr char kErrorDetailFormat[] = "%02Xh: %02X %02X %02X %02X";

// Appended to the signal quality when the modem reports bit errors.
inline constexpr char kSignalQualityMark[] = " ! ";

// Signal text of the GSM/ISDN/SMS page: quality, signal level and bit error rate.
inline constexpr char kSignalFormat[] = "%s (%02d BER %02d)";

// Operator text of the GSM/ISDN/SMS page: selection mode and operator name.
inline constexpr char kOperatorFormat[] = "%s (%s)";

// Entries of the network list dialog: numeric operator code and name.
inline constexpr char kProviderEntryFormat[] = "%08ld:\t\t%s";

// Start of a version section in the version history viewer, before the version.
inline constexpr char kHistoryHeadFormat[] = "\n \nV ";

// Between version and date in the version history viewer.
inline constexpr char kHistoryDateSeparator[] = " - ";

// After the date of a version section in the version history viewer.
inline constexpr char kHistoryHeadEnd[] = "\n \n";

}  // namespace tavix::fixed
