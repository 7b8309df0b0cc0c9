// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/socket_errors.h"

#include <cerrno>

namespace tavix::socket_error {

int FromErrno(int errnoValue) {
  switch (errnoValue) {
    case EINTR: return kInterrupted;
    case EACCES: case EPERM: return kAccessDenied;
    case EFAULT: return kFault;
    case EINVAL: return kInvalidArgument;
    case EMFILE: case ENFILE: return kTooManySockets;
#if EWOULDBLOCK != EAGAIN
    // Linux gives both names the same value, and a duplicate case label would not compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN: return kWouldBlock;
    case EINPROGRESS: return kInProgress;
    case EALREADY: return kAlreadyInProgress;
    case ENOTSOCK: case EBADF: return kNotSocket;
    case EDESTADDRREQ: return kDestinationRequired;
    case EMSGSIZE: return kMessageSize;
    case EPROTOTYPE: return kWrongProtocolType;
    case ENOPROTOOPT: return kNoProtocolOption;
    case EPROTONOSUPPORT: return kProtocolNotSupported;
    case ESOCKTNOSUPPORT: return kSocketTypeNotSupported;
    case EOPNOTSUPP: return kOperationNotSupported;
    case EAFNOSUPPORT: return kAddressFamilyNotSupported;
    case EADDRINUSE: return kAddressInUse;
    case EADDRNOTAVAIL: return kAddressNotAvailable;
    case ENETDOWN: return kNetworkDown;
    case ENETUNREACH: return kNetworkUnreachable;
    case ENETRESET: return kNetworkReset;
    case ECONNABORTED: return kConnectionAborted;
    case ECONNRESET: return kConnectionReset;
    case ENOBUFS: case ENOMEM: return kNoBuffers;
    case EISCONN: return kAlreadyConnected;
    case ENOTCONN: return kNotConnected;
    case EPIPE: case ESHUTDOWN: return kShutDown;
    case ETIMEDOUT: return kTimedOut;
    case ECONNREFUSED: return kConnectionRefused;
    case EHOSTDOWN: return kHostDown;
    case EHOSTUNREACH: return kHostUnreachable;
    default: return errnoValue;
  }
}

// Call it straight after the failing call, since further library or system calls may overwrite
// errno.
int Last() { return FromErrno(errno); }

// EADDRNOTAVAIL maps to 10049 and answers true, while EADDRINUSE maps to 10048 and answers false:
// a taken port says nothing about the network.
bool MeansNoNetwork(int socketError) {
  switch (socketError) {
    case kInvalidArgument:
    case kNotSocket:
    case kSocketTypeNotSupported:
    case kAddressFamilyNotSupported:
    case kAddressNotAvailable:
    case kNetworkDown:
      return true;
    default:
      return false;
  }
}

}  // namespace tavix::socket_error
