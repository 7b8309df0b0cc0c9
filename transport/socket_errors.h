// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Socket error numbers. The sockets record and show errors in the numbering the
// service technicians know (10000 and up, the classic BSD socket numbering
// offset by 10000); errno values are mapped to it here and nowhere else.
namespace tavix::socket_error {

inline constexpr int kInterrupted = 10004;
inline constexpr int kAccessDenied = 10013;
inline constexpr int kFault = 10014;
inline constexpr int kInvalidArgument = 10022;
inline constexpr int kTooManySockets = 10024;
inline constexpr int kWouldBlock = 10035;
inline constexpr int kInProgress = 10036;
inline constexpr int kAlreadyInProgress = 10037;
inline constexpr int kNotSocket = 10038;
inline constexpr int kDestinationRequired = 10039;
inline constexpr int kMessageSize = 10040;
inline constexpr int kWrongProtocolType = 10041;
inline constexpr int kNoProtocolOption = 10042;
inline constexpr int kProtocolNotSupported = 10043;
inline constexpr int kSocketTypeNotSupported = 10044;
inline constexpr int kOperationNotSupported = 10045;
inline constexpr int kAddressFamilyNotSupported = 10047;
inline constexpr int kAddressInUse = 10048;
inline constexpr int kAddressNotAvailable = 10049;
inline constexpr int kNetworkDown = 10050;
inline constexpr int kNetworkUnreachable = 10051;
inline constexpr int kNetworkReset = 10052;
inline constexpr int kConnectionAborted = 10053;
inline constexpr int kConnectionReset = 10054;
inline constexpr int kNoBuffers = 10055;
inline constexpr int kAlreadyConnected = 10056;
inline constexpr int kNotConnected = 10057;
inline constexpr int kShutDown = 10058;
inline constexpr int kTimedOut = 10060;
inline constexpr int kConnectionRefused = 10061;
inline constexpr int kHostDown = 10064;
inline constexpr int kHostUnreachable = 10065;

// The socket error for an errno value. An errno without a counterpart is given
// back unchanged (it stays below 10000, so it is never mistaken for one).
int FromErrno(int errnoValue);

// The socket error of the calling thread's last failed call.
int Last();

// Errors that mean "this machine has no usable network": creating or binding a
// datagram socket that fails with one of them tells the user so.
bool MeansNoNetwork(int socketError);

}  // namespace tavix::socket_error
