/*
 * Shows message boxes for the service's four calls, which differ in icon, buttons and default and
 * share one helper. That helper builds and runs the box inside onUiThread, cleans up the text's
 * line ends and widens the box to fit its title. The pressed button comes back as the result,
 * which the question alone uses.
 */
#include "widgets/qtmessageservice.h"

#include "common/versiontext.h"
#include "widgets/uithread.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>

namespace fv::widgets {

namespace {

QString displayed(QString text)
{
    // "a\r\nb" becomes "a\nb"; a lone \r is removed without leaving a line break, so "a\rb"
    // becomes "ab".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).remove(u'\r');
}

// A short text makes a box narrower than its title, which the title bar
// then cuts: the box is kept as wide as the title and the bar's buttons.
void keepTitleWhole(QMessageBox &message)
{
    auto *grid = qobject_cast<QGridLayout *>(message.layout());
    if (!grid)
        return;
    constexpr int kTitleBarButtons = 140;
    const int width =
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(message.windowTitle()) +
        kTitleBarButtons;
    // The spacer has no height and spans all columns in a new last row, so it forces a minimum
    // width without adding a visible gap.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

int box(QMessageBox::Icon icon, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton)
{
    return onUiThread([&] {
        QMessageBox message(icon, title, displayed(text), buttons, QApplication::activeWindow());
        message.setDefaultButton(defaultButton);
        keepTitleWhole(message);
        return message.exec();
    });
}

} // namespace

void QtMessageService::information(const QString &text)
{
    box(QMessageBox::Information, kApplicationTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessageService::warning(const QString &text)
{
    box(QMessageBox::Warning, kApplicationTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessageService::error(const QString &text)
{
    box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessageService::confirm(const QString &text, DefaultButton defaultButton)
{
    // Anything but Yes counts as a refusal.
    return box(QMessageBox::Question, kApplicationTitle, text, QMessageBox::Yes | QMessageBox::No,
               defaultButton == DefaultButton::Yes ? QMessageBox::Yes : QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace fv::widgets
