// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The namespace lab of the LAN benchmarks: a PC namespace and N device namespaces on a
// private segment, made with scripts/netns.sh, so nothing a benchmark sends leaves this
// machine. The lab is removed when the object goes, and also when the benchmark is
// interrupted (SIGINT, SIGTERM). One lab at a time; making it needs root.
#include <string>

namespace tavix::bench {

class CNamespaceLab {
 public:
  // program names the benchmark in messages and in the lab's namespace names.
  CNamespaceLab(std::string program, int devices);
  ~CNamespaceLab();
  CNamespaceLab(const CNamespaceLab&) = delete;
  CNamespaceLab& operator=(const CNamespaceLab&) = delete;

  bool Ready() const { return ready_; }
  std::string Pc() const { return name_ + "-pc"; }
  std::string Device(int k) const { return name_ + "-dev" + std::to_string(k); }  // k from 1
  // Steps back into the namespace the benchmark started in and removes the lab's.
  void Remove();

  // Moves the calling thread into the named namespace.
  static bool Enter(const std::string& netns);
  static std::string Script();

 private:
  std::string program_;
  std::string name_;
  int home_ = -1;
  bool ready_ = false;
  bool removed_ = false;
};

}  // namespace tavix::bench
