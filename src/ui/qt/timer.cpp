/*
 * TTimer wraps a QTimer. SetInterval and SetEnabled store their value and call update(), which
 * stops or restarts the timer; each timeout calls OnTimer.
 */
#include <QTimer>

#include "ui/extctrls.h"

namespace ui {

struct TTimer::Impl {
    QTimer timer;
};

TTimer::TTimer() : impl_(std::make_unique<Impl>()) {
    impl_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] {
        if (OnTimer) OnTimer(this);
    });
    update();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int ms) {
    interval_ = ms;
    update();
}

void TTimer::SetEnabled(bool e) {
    enabled_ = e;
    update();
}

// Interval 0 stops the timer; intervals run at 10 ms at least.
void TTimer::update() {
    if (!enabled_ || interval_ <= 0) {
        impl_->timer.stop();
        return;
    }
    // start() restarts a running timer, so any change restarts the period. For example, 5 ms runs
    // as 10 ms.
    impl_->timer.start(std::max(interval_, 10));
}

}  // namespace ui
