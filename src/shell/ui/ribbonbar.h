#pragma once

#include <QHash>
#include <QTabWidget>

class QAbstractButton;

namespace fv::shell::ui {

// Tabs of large buttons grouped under captions, built from the ribbon table.
class RibbonBar : public QTabWidget {
    Q_OBJECT
public:
    explicit RibbonBar(QWidget *parent = nullptr);

    QAbstractButton *button(const QString &command) const { return m_buttons.value(command); }
    void setCommandEnabled(const QString &command, bool enabled);
    void setChecked(const QString &command, bool checked);

Q_SIGNALS:
    void triggered(const QString &command);
    void skinChosen(const QString &skin);

private:
    QHash<QString, QAbstractButton *> m_buttons;
};

} // namespace fv::shell::ui
