// The timer.
#pragma once

#include <functional>

#include "ui/controls.h"

namespace ui {

// Interval 0 means stopped; shorter intervals than 10 ms run at 10 ms.
class TTimer {
public:
    TTimer();
    ~TTimer();
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    std::function<void(TTimer*)> OnTimer;
    int ObjectIndex = -1;

private:
    void update();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int interval_ = 1000;
    bool enabled_ = true;
};

}  // namespace ui
