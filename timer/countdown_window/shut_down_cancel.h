// What the countdown window needs of the window that starts the count: to be
// told that the user cancelled the power-off.
#pragma once

namespace timer {

class ShutDownCancelTarget {
  public:
    virtual void SetShutDownCancelFlag(bool CancelFlag) = 0;

  protected:
    ~ShutDownCancelTarget() = default;
};

}  // namespace timer
