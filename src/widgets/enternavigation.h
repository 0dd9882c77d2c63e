#pragma once

#include <QObject>

#include <initializer_list>

class QWidget;

namespace fv::widgets {

// Enter in a field moves to the next one, as the program's forms do (a
// check box or radio button included); on a push button it still presses it.
class EnterNavigation : public QObject {
    Q_OBJECT
public:
    // Watches every field below `form` (installed once the fields exist)
    // but those that handle Enter themselves.
    static void install(QWidget *form, std::initializer_list<const QWidget *> except = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace fv::widgets
