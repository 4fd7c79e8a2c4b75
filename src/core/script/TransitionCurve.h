// A number that runs from `from` to `to` over `duration` seconds: once
// (loop_type 0), repeating (1) or back and forth (2). Its users Reset it,
// set the four settings, and each frame, while it is not static, add the
// frame time with Update and read Value. Characters and props take their
// brightness from it.
#pragma once

namespace TesselFrameWork {

class TransitionCurve {
  public:
    float from = 0;
    float to = 0;
    float duration = 0;
    int loop_type = 0;
    float time = 0;

    // time = 0; unless only_time, the settings go back to 0 too.
    void Reset(bool only_time = false);
    void Update(float t) { time += t; }
    // from and to are equal, or duration ≤ 0.
    bool IsStatic() const;
    // Static: from; otherwise by loop type (another loop type gives from).
    float Value() const;
};

}  // namespace TesselFrameWork
