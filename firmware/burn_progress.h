#pragma once
// The progress display of a burn: range, position, the address shown beside the
// percentage, the label; repainted after each change. Without a display nothing happens,
// so a burn runs the same with or without one.
#include <cstdint>

namespace tavix {

class IProgressDisplay;

class CBurnProgress {
 public:
  explicit CBurnProgress(IProgressDisplay* display) : display_(display) {}

  // Range 0 to total, position 0, no address, the label; shown.
  void Start(std::uint32_t total, int labelTextId);
  void SetLabel(int textId);
  // The address beside the percentage; 0 shows none.
  void SetValue(std::uint32_t address);
  // Position and address of one block.
  void SetBlock(std::uint32_t position, std::uint32_t address);
  void Hide();

 private:
  void Repaint();

  IProgressDisplay* display_;
};

}  // namespace tavix
