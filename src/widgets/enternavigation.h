#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <initializer_list>

class QComboBox;
class QWidget;

namespace fv::widgets {

// Enter in a field moves to the next one, as the program's forms do (a
// check box or radio button included); on a push button it still presses it.
// Enter on the form's last field goes round to its first: the focus never
// leaves the form for the window around it. In a combo the Enter that takes
// the suggested completion moves on too.
class EnterNavigation : public QObject {
    Q_OBJECT
public:
    // Watches every field below `form` (installed once the fields exist)
    // but those that handle Enter themselves.
    static void install(QWidget *form, std::initializer_list<const QWidget *> except = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterNavigation(QWidget *form);
    void moveOn(QWidget *field) const;
    bool isField(const QWidget *widget, const QWidget *after) const;

    QWidget *m_form;
    QHash<const QObject *, QPointer<QComboBox>> m_suggestions; // a completer's list, by its combo
};

} // namespace fv::widgets
