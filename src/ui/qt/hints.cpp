// The application's hint: whenever the mouse moves over another control, the hint becomes
// that control's, and the hint event runs when the text changed.
#include <QApplication>
#include <QMouseEvent>

#include "ui/application.h"
#include "ui/qt/control_impl.h"

namespace ui {

namespace {

std::string g_hint;
std::function<void(const std::string&)> g_hintEvent;

std::string hintOf(const QWidget* w) {
    for (TControl* c = controlOf(w); c; c = c->Parent())
        if (!c->Hint().empty()) return c->Hint();
    return {};
}

class HintTracker : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* e) override {
        if ((e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress) && target->isWidgetType()) {
            const std::string hint = hintOf(static_cast<QWidget*>(target));
            if (hint != g_hint) {
                g_hint = hint;
                const size_t bar = hint.find('|');
                if (g_hintEvent) g_hintEvent(bar == std::string::npos ? hint : hint.substr(bar + 1));
            }
        }
        return false;
    }
};

}  // namespace

void SetHintEvent(std::function<void(const std::string& longHint)> handler) {
    static HintTracker* tracker = nullptr;
    if (!tracker) {
        tracker = new HintTracker;
        qApp->installEventFilter(tracker);
    }
    g_hintEvent = std::move(handler);
}

std::string ApplicationHint() { return g_hint; }

}  // namespace ui
