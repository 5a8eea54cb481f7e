// Creating the application and the loops that every desktop statement shares.
#include "ui/application.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <clocale>

#include "ui/qt/drive.h"
#include "ui/raster/colors.h"

namespace ui {

namespace {

void dropToolkitMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

QColor systemQColor(int number) {
    const uint32_t rgb = colorToRgb(systemColor(number));
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The look of every window: Fusion with the palette of the system-colour table, so pictures
// are the same on every machine.
void applyLook(QApplication& app) {
    app.setStyle(QStyleFactory::create("Fusion"));
    QPalette p;
    p.setColor(QPalette::Window, systemQColor(15));
    p.setColor(QPalette::Button, systemQColor(15));
    p.setColor(QPalette::Base, systemQColor(5));
    p.setColor(QPalette::WindowText, systemQColor(8));
    p.setColor(QPalette::Text, systemQColor(8));
    p.setColor(QPalette::ButtonText, systemQColor(18));
    p.setColor(QPalette::Highlight, systemQColor(13));
    p.setColor(QPalette::HighlightedText, systemQColor(14));
    p.setColor(QPalette::Light, systemQColor(20));
    p.setColor(QPalette::Midlight, systemQColor(22));
    p.setColor(QPalette::Mid, systemQColor(16));
    p.setColor(QPalette::Dark, systemQColor(16));
    p.setColor(QPalette::Shadow, systemQColor(21));
    p.setColor(QPalette::ToolTipBase, systemQColor(24));
    p.setColor(QPalette::ToolTipText, systemQColor(23));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, systemQColor(17));  // grey text
    app.setPalette(p);
    // The classic dialog fonts map to metric-compatible free fonts.
    for (const char* family : {"MS Sans Serif", "Tahoma", "Verdana", "Microsoft Sans Serif"})
        QFont::insertSubstitution(family, "Liberation Sans");
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    app.setFont(font);
}

}  // namespace

void ensureApplication(const ApplicationOptions& options) {
    if (QApplication::instance()) return;
    qInstallMessageHandler(dropToolkitMessages);
    // A private argument list: the program's own arguments never reach the toolkit.
    static int argc = 1;
    static char name[] = "ferry";
    static char platformFlag[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* argv[] = {name, nullptr, nullptr, nullptr};
    if (options.headless) {
        argv[1] = platformFlag;
        argv[2] = offscreen;
        argc = 3;
    }
    QApplication::setDesktopSettingsAware(false);
    auto* app = new QApplication(argc, argv);  // lives until the process ends
    // The toolkit sets the C locale from the environment; numbers are always read and
    // written with '.' here.
    std::setlocale(LC_NUMERIC, "C");
    app->setQuitOnLastWindowClosed(false);
    applyLook(*app);
    if (!options.script.empty()) drive::start(options.script);
}

bool applicationExists() { return QApplication::instance() != nullptr; }

void ProcessMessages() {
    if (!QApplication::instance()) return;
    QApplication::processEvents(QEventLoop::AllEvents);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ScreenSize(int& width, int& height) {
    const QScreen* s = QApplication::primaryScreen();
    width = s ? s->geometry().width() : 0;
    height = s ? s->geometry().height() : 0;
}

void CursorPos(int& x, int& y) {
    const QPoint p = QCursor::pos();
    x = p.x();
    y = p.y();
}

}  // namespace ui
