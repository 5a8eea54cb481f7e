// Message boxes and message dialogs as real modal dialogs.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/application.h"
#include "ui/qt/drive.h"
#include "ui/qt/text_codec.h"

namespace ui {

namespace {

// Esc and the window's close button give the escape result, or nothing when it is 0.
class MessageDialog : public QDialog {
public:
    // The dialog keeps a reference to the caller's result, so it must not outlive that variable.
    // ShowMessageDialog passes its own local `result`, which lives for the whole exec().
    MessageDialog(QWidget* parent, int escapeResult, int& result) : QDialog(parent), escape_(escapeResult), result_(result) {}

protected:
    // Esc and the window's close button both end up here. With an escape result of 0 the early
    // return keeps the dialog open, so the user has to pick a button.
    void reject() override {
        if (escape_ == 0) return;
        result_ = escape_;
        QDialog::reject();
    }

private:
    int escape_;
    int& result_;
};

}  // namespace

int ShowMessageDialog(const std::string& text, const std::string& caption, DialogIcon icon,
                      const std::vector<DialogChoice>& buttons, size_t defaultButton, int escapeResult) {
    // The result starts as escapeResult, so the function returns it whenever no button with a
    // non-zero result was clicked.
    int result = escapeResult;
    MessageDialog dialog(QApplication::activeWindow(), escapeResult, result);
    dialog.setWindowTitle(fromCodePage(caption));
    dialog.setModal(true);
    auto* outer = new QVBoxLayout(&dialog);
    auto* top = new QHBoxLayout;
    if (icon != DialogIcon::None) {
        const QStyle::StandardPixmap sp = icon == DialogIcon::Warning ? QStyle::SP_MessageBoxWarning
                                          : icon == DialogIcon::Error ? QStyle::SP_MessageBoxCritical
                                          : icon == DialogIcon::Information ? QStyle::SP_MessageBoxInformation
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
    for (size_t i = 0; i < buttons.size(); ++i) {
        const QString c = fromCodePage(buttons[i].caption);
        auto* b = new QPushButton(c);
        // The object name is the caption without its '&' accelerator markers; for example "&Yes"
        // becomes "Yes".
        b->setObjectName(QString(c).remove('&'));
        const int r = buttons[i].result;
        // The lambda captures `r` by value, so each button keeps its own result after the loop has
        // moved on.
        QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &result, r] {
            if (r == 0) return;  // Help: there is no help file to open
            result = r;
            dialog.accept();
        });
        // If defaultButton is not a valid index, no button is made the default.
        if (i == defaultButton) {
            b->setDefault(true);
            b->setFocus();
        }
        row->addWidget(b);
    }
    row->addStretch(1);
    outer->addLayout(row);
    drive::dialogShown(&dialog);
    dialog.exec();
    // This is the clicked button's result, or the escape result after Esc or the close button.
    return result;
}

}  // namespace ui
