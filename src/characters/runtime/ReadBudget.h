// The values a skeleton reader may make beyond what its input spells out
// (deform keys that repeat a mesh's setup vertices, a draw order of every slot
// per key): bounded in proportion to the input, so a short document cannot ask
// for gigabytes.
#pragma once

#include <cstddef>

#include "characters/runtime/SpineException.h"

namespace Spine {

class ReadBudget {
  public:
    static constexpr size_t kBaseValues = size_t{16} << 20;
    static constexpr size_t kValuesPerInputByte = 256;

    explicit ReadBudget(size_t inputBytes) : left_(kBaseValues + kValuesPerInputByte * inputBytes) {}

    void Spend(size_t values) {
        if (values > left_)
            throw SpineException("Skeleton data expands far beyond its own size");
        left_ -= values;
    }

  private:
    size_t left_;
};

}  // namespace Spine
