// What NotchScreenAdaptive's VexaGrid rule reads and changes of the grid list
// on its object: the grid's orientation and its content padding. The lists
// subsystem's grid adapter implements it.
#pragma once

namespace TesselFrameWork {

class INotchGrid {
  public:
    virtual ~INotchGrid() = default;
    virtual bool NotchGridIsVertical() const = 0;
    // Adds to the content padding's left and top insets.
    virtual void AddNotchPadding(int left, int top) = 0;
};

}  // namespace TesselFrameWork
