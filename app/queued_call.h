// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A call handed from a worker thread to the object's thread through Qt's event queue.
// Qt locks its queue in code the thread sanitizer cannot see (Debian's Qt is not
// instrumented), so it would report the call's captures as raced; the hand-over lock
// makes the hand-over visible to it, so that a real race inside the call still shows.
#include <QObject>
#include <mutex>
#include <utility>

namespace tavix {

inline std::mutex& QueuedCallHandOver() {
  static std::mutex handOver;
  return handOver;
}

template <typename F>
void PostQueuedCall(QObject* target, F call) {
  std::lock_guard posting(QueuedCallHandOver());
  QMetaObject::invokeMethod(
      target,
      [call = std::move(call)]() mutable {
        { std::lock_guard taken(QueuedCallHandOver()); }
        call();
      },
      Qt::QueuedConnection);
}

}  // namespace tavix
