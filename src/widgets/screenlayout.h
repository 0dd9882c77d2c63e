#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class QHeaderView;
class QTableView;
class QWidget;

namespace fv::store {
class FormSettings;
}

namespace fv::widgets {

// A screen's window as it was left: a top-level window through Qt's own
// geometry state, an MDI child through its rectangle and its
// minimised/maximised state. Nothing is restored when nothing was saved.
void saveWindowLayout(const QWidget &window, store::FormSettings &settings);
bool restoreWindowLayout(QWidget &window, const store::FormSettings &settings);

// A screen's window: its MDI frame, or the screen itself when it has none.
QWidget &screenWindow(QWidget &screen);
// "Fechar": the window closes, and an MDI frame closes the screen with it.
void closeScreen(QWidget &screen);
// When first shown: the window as it was left, or the first time the
// screen at `firstSize` inside its frame.
void restoreScreenLayout(QWidget &screen, const store::FormSettings &settings, QSize firstSize);
// At close: the window's normal size and place are the ones remembered.
void saveScreenLayout(QWidget &screen, store::FormSettings &settings);

// Puts the given logical sections first, in this order (a grid's default column order).
void arrangeSections(QHeaderView &header, const QList<int> &logicalOrder);

// A grid's column order, visibility and width and its row height. A new
// search resets the model, which would reset the columns: the keeper puts
// the layout back after every reset. The remembered layout waits for the
// first result that has columns; until then `arrangeDefault` is what a
// result without one gets.
class GridLayoutKeeper : public QObject {
    Q_OBJECT
public:
    using Arrange = std::function<void(QHeaderView &)>;

    GridLayoutKeeper(QTableView *grid, QString name, Arrange arrangeDefault = {});

    void restore(const store::FormSettings &settings);
    void save(store::FormSettings &settings) const;

Q_SIGNALS:
    void applied(); // the columns were laid out again after a reset

private:
    void apply();

    QTableView *m_grid;
    QString m_name;
    Arrange m_arrangeDefault;
    QByteArray m_state; // the header's state to apply after the next reset
};

} // namespace fv::widgets
