// Message boxes (Windows flags and button identifiers) and message dialogs (bit set of
// buttons, modal results), as real modal dialogs.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <vector>

#include "ui/application.h"
#include "ui/qt/drive.h"
#include "ui/qt/text_codec.h"

namespace ui {

namespace {

struct ButtonSpec {
    const char* caption;
    int result;
};

enum class Icon { None, Warning, Error, Information, Question };

// One modal dialog with a text, an icon and a row of buttons; returns the result of the
// button pressed, or `closeResult` when the window is closed.
int runDialog(const std::string& text, const std::string& caption, Icon icon, const std::vector<ButtonSpec>& buttons,
              int defaultIndex, int closeResult) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(fromCodePage(caption));
    dialog.setModal(true);
    auto* outer = new QVBoxLayout(&dialog);
    auto* top = new QHBoxLayout;
    if (icon != Icon::None) {
        QStyle::StandardPixmap sp = icon == Icon::Warning ? QStyle::SP_MessageBoxWarning
                                    : icon == Icon::Error ? QStyle::SP_MessageBoxCritical
                                    : icon == Icon::Information ? QStyle::SP_MessageBoxInformation
                                                                : QStyle::SP_MessageBoxQuestion;
        auto* iconLabel = new QLabel;
        iconLabel->setPixmap(dialog.style()->standardIcon(sp).pixmap(32, 32));
        top->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    auto* label = new QLabel(fromCodePage(text));
    label->setTextFormat(Qt::PlainText);
    top->addWidget(label, 1);
    outer->addLayout(top);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    int result = closeResult;
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto* b = new QPushButton(QString::fromLatin1(buttons[i].caption));
        b->setObjectName(QString::fromLatin1(buttons[i].caption).remove('&'));
        const int r = buttons[i].result;
        QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &result, r] {
            result = r;
            dialog.accept();
        });
        if (static_cast<int>(i) == defaultIndex) {
            b->setDefault(true);
            b->setFocus();
        }
        row->addWidget(b);
    }
    row->addStretch(1);
    outer->addLayout(row);
    drive::dialogShown(&dialog);
    dialog.exec();
    return result;
}

}  // namespace

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    static const std::vector<ButtonSpec> kSets[] = {
        {{"OK", 1}},
        {{"OK", 1}, {"Cancel", 2}},
        {{"&Abort", 3}, {"&Retry", 4}, {"&Ignore", 5}},
        {{"&Yes", 6}, {"&No", 7}, {"Cancel", 2}},
        {{"&Yes", 6}, {"&No", 7}},
        {{"&Retry", 4}, {"Cancel", 2}},
    };
    const unsigned set = flags & 0xF;
    const std::vector<ButtonSpec>& buttons = set < 6 ? kSets[set] : kSets[0];
    const unsigned iconBits = flags & 0xF0;
    const Icon icon = iconBits == 0x10 ? Icon::Error
                      : iconBits == 0x20 ? Icon::Question
                      : iconBits == 0x30 ? Icon::Warning
                      : iconBits == 0x40 ? Icon::Information
                                         : Icon::None;
    int def = static_cast<int>((flags >> 8) & 0xF);
    if (def >= static_cast<int>(buttons.size())) def = 0;
    // Closing the window answers Cancel where there is one, else the only button (OK).
    int closeResult = 2;
    if (set == 2 || set == 4) closeResult = buttons.back().result;
    if (set == 0 || set >= 6) closeResult = 1;
    return runDialog(text, caption, icon, buttons, def, closeResult);
}

int MessageDlg(const std::string& text, int type, int buttonBits, const std::string& applicationTitle) {
    static const ButtonSpec kButtons[] = {{"&Yes", 6},    {"&No", 7},     {"OK", 1},       {"Cancel", 2}, {"&Help", 0},
                                          {"&Abort", 3},  {"&Retry", 4},  {"&Ignore", 5},  {"&All", 8}};
    std::vector<ButtonSpec> buttons;
    for (int i = 0; i < 9; ++i)
        if (buttonBits & (1 << i)) buttons.push_back(kButtons[i]);
    if (buttons.empty()) buttons.push_back(kButtons[2]);
    static const char* kCaptions[] = {"Warning", "Error", "Information", "Confirm"};
    static const Icon kIcons[] = {Icon::Warning, Icon::Error, Icon::Information, Icon::Question};
    const bool known = type >= 0 && type < 4;
    const std::string caption = known ? kCaptions[type] : applicationTitle;
    // The default is OK, else Yes, else the first button; closing gives Cancel (2).
    int def = 0;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].result == 1) def = static_cast<int>(i);
    return runDialog(text, caption, known ? kIcons[type] : Icon::None, buttons, def, 2);
}

}  // namespace ui
